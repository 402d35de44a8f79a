# The rendering services' installation data, built into dist/:
#   tb-plot.fnt  stroke fonts from the Hershey font files (data/fonts/fonts.txt), code page 437
#   tb-plot.nor  the same with the Danish/Norwegian letters (installed as tb-plot.fnt)
#   tb-plot.dat  circle table and symbols
#   tb-plot.lib  subroutine library; tb-plot.882 its variant for host 8.8.2 and later
set(tb_render_data ${CMAKE_CURRENT_SOURCE_DIR})
set(tb_render_gen ${CMAKE_BINARY_DIR}/generated/data)
file(MAKE_DIRECTORY ${tb_render_gen})

# The fonts are built from the Hershey font files of hershey-fonts-data;
# nothing of that data is kept in this repository.
set(TB_HERSHEY_DIR /usr/share/hershey-fonts CACHE PATH "Directory of the Hershey font files (.jhf)")
if(NOT EXISTS ${TB_HERSHEY_DIR}/futural.jhf)
  message(FATAL_ERROR "The Hershey font files are missing (no ${TB_HERSHEY_DIR}/futural.jhf). "
    "Install the Debian package hershey-fonts-data (scripts/install-deps.sh installs it), "
    "or name their directory with -DTB_HERSHEY_DIR=DIR.")
endif()
if(TARGET fontbuild)
  file(GLOB hershey_files ${TB_HERSHEY_DIR}/*.jhf)
  set(font_list ${tb_render_data}/fonts/fonts.txt)
  set(cp437 ${tb_render_data}/fonts/cp437.txt)
  set(nordic ${tb_render_data}/fonts/nordic.txt)
  add_custom_command(OUTPUT ${TB_DIST_DIR}/tb-plot.fnt
    COMMAND fontbuild ${TB_HERSHEY_DIR} ${font_list} ${TB_DIST_DIR}/tb-plot.fnt ${cp437}
    DEPENDS fontbuild ${font_list} ${cp437} ${hershey_files}
    COMMENT "Building the stroke fonts dist/tb-plot.fnt" VERBATIM)
  add_custom_command(OUTPUT ${TB_DIST_DIR}/tb-plot.nor
    COMMAND fontbuild ${TB_HERSHEY_DIR} ${font_list} ${TB_DIST_DIR}/tb-plot.nor ${cp437} ${nordic}
    DEPENDS fontbuild ${font_list} ${cp437} ${nordic} ${hershey_files}
    COMMENT "Building the Danish/Norwegian stroke fonts dist/tb-plot.nor" VERBATIM)
  list(APPEND tb_render_outputs ${TB_DIST_DIR}/tb-plot.fnt ${TB_DIST_DIR}/tb-plot.nor)
endif()

if(TARGET symbuild)
  set(symbols ${tb_render_data}/symbols/symbols.txt)
  add_custom_command(OUTPUT ${TB_DIST_DIR}/tb-plot.dat
    COMMAND symbuild ${symbols} ${TB_DIST_DIR}/tb-plot.dat
    DEPENDS symbuild ${symbols}
    COMMENT "Building the symbol file dist/tb-plot.dat" VERBATIM)
  list(APPEND tb_render_outputs ${TB_DIST_DIR}/tb-plot.dat)
endif()

# Each library is its own header followed by the common subroutines.
if(TARGET dadtool)
  set(body ${tb_render_data}/lib/subroutines.txt)
  foreach(lib IN ITEMS lib 882)
    if(lib STREQUAL "lib")
      set(header ${tb_render_data}/lib/tb-plot-header.txt)
    else()
      set(header ${tb_render_data}/lib/tb-plot-882-header.txt)
    endif()
    set(source ${tb_render_gen}/tb-plot-${lib}.txt)
    add_custom_command(OUTPUT ${TB_DIST_DIR}/tb-plot.${lib}
      COMMAND ${CMAKE_COMMAND} -E cat ${header} ${body} > ${source}
      COMMAND dadtool asm ${source} ${TB_DIST_DIR}/tb-plot.${lib}
      DEPENDS dadtool ${header} ${body}
      COMMENT "Assembling the library dist/tb-plot.${lib}")
    list(APPEND tb_render_outputs ${TB_DIST_DIR}/tb-plot.${lib})
  endforeach()
endif()

if(tb_render_outputs)
  add_custom_target(render_data ALL DEPENDS ${tb_render_outputs})
endif()
