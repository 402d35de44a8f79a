# cmake --install BUILD --prefix P: the programs into P/bin, the data files
# of dist/ into P/share/tb-plot (where the programs look for them last), the
# man pages (compressed) into P/share/man. The default plotter table tb-plot.cfg (plotter
# 1 the screen preview, 2 a PDF document) goes with the data, where it is
# found last: a TB-PLOT.CFG of the user's own comes first.
get_property(tb_programs GLOBAL PROPERTY TB_PROGRAMS)
install(TARGETS ${tb_programs} RUNTIME DESTINATION bin)

set(tb_not_data man ${tb_programs} ${TB_BUILDERS})
set(tb_exclusions)
foreach(p IN LISTS tb_not_data)
  list(APPEND tb_exclusions PATTERN ${p} EXCLUDE)
endforeach()
install(DIRECTORY ${TB_DIST_DIR}/ DESTINATION share/tb-plot ${tb_exclusions})
install(DIRECTORY ${CMAKE_BINARY_DIR}/man/ DESTINATION share/man)

# The print server's part, in CUPS's own layout below the prefix (with
# PREFIX=/usr where CUPS looks): the plot file types and their conversion in
# share/cups/mime, and the filter in lib/cups/filter as a link to the
# program in bin, which finds its data files in share/tb-plot from there.
install(FILES ${PROJECT_SOURCE_DIR}/data/cups/tb-plot.types ${PROJECT_SOURCE_DIR}/data/cups/tb-plot.convs
        DESTINATION share/cups/mime)
install(CODE [[
  set(filter_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/cups/filter")
  file(MAKE_DIRECTORY "${filter_dir}")
  message(STATUS "Installing: ${filter_dir}/tb-cupsfilter -> ../../../bin/tb-cupsfilter")
  file(CREATE_LINK ../../../bin/tb-cupsfilter "${filter_dir}/tb-cupsfilter" SYMBOLIC)
]])

# The user's programs, one a line, for the tests that check each of them.
list(JOIN tb_programs "\n" tb_program_lines)
file(WRITE ${CMAKE_BINARY_DIR}/programs.txt "${tb_program_lines}\n")
