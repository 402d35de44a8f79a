# Man pages: man/NAME.S (roff, @PROJECT_VERSION@ and @TB_RELEASE_DATE@ filled
# in) become dist/man/manS/NAME.S, so that `man -M dist/man NAME` finds them,
# and man/manS/NAME.S.gz in the build directory, compressed as Debian keeps
# them (gzip -9n), for the installation.
file(GLOB tb_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
set(tb_man_gz_dir ${CMAKE_BINARY_DIR}/man)
foreach(page IN LISTS tb_man_pages)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${name})
  set(filled ${TB_DIST_DIR}/man/man${section}/${name})
  configure_file(${page} ${filled} @ONLY)
  file(MAKE_DIRECTORY ${tb_man_gz_dir}/man${section})
  execute_process(COMMAND gzip -9nc ${filled} OUTPUT_FILE ${tb_man_gz_dir}/man${section}/${name}.gz
                  RESULT_VARIABLE tb_gzip_status)
  if(NOT tb_gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${filled}")
  endif()
endforeach()
