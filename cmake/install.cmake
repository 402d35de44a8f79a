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

# The user's programs, one a line, for the tests that check each of them.
list(JOIN tb_programs "\n" tb_program_lines)
file(WRITE ${CMAKE_BINARY_DIR}/programs.txt "${tb_program_lines}\n")
