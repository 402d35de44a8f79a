# make package: a Debian package of the installation below /usr, made by
# CPack from the install rules (programs in /usr/bin, data in
# /usr/share/tb-plot, man pages, bash completion), with the copyright file
# and changelog in /usr/share/doc/tb-plot. Depends is computed by
# dpkg-shlibdeps; Recommends names what is loaded at run time.
# example.org: a domain reserved for examples, until the project has an address.
set(TB_MAINTAINER "TB-PLOT developers <tb-plot@example.org>")
set(tb_package_doc ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${tb_package_doc})
configure_file(${PROJECT_SOURCE_DIR}/data/package/changelog.in ${tb_package_doc}/changelog @ONLY)
# Debian keeps changelogs compressed, without a time stamp in the gzip header.
execute_process(COMMAND gzip -9nf ${tb_package_doc}/changelog RESULT_VARIABLE tb_gzip_status)
if(NOT tb_gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip failed on the changelog")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/package/copyright ${tb_package_doc}/changelog.gz
        DESTINATION share/doc/tb-plot)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tb-plot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TB_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries loaded by name when first needed are not seen by dpkg-shlibdeps:
# SDL2 for the preview window. Without it the preview still writes pictures.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0, libcups2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "plotting system for the plot files of a planning host
TB-PLOT turns the plot files of a planning host system (bar charts along
calendar scales, network charts, framed drawings with texts and symbols)
into paper and pictures: a screen preview, HP-GL, CalComp and ZETA pen
plotters on parallel or serial ports or in files, raster printers, and
PDF, SVG or PNG documents. It converts host plot files into its binary
plot format, scales, places, turns and tiles plots, and moves plot files
through text-only channels.")
include(CPack)
