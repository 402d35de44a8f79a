# cmake --install BUILD --prefix P: the programs into P/bin, the data files
# of dist/ into P/share/tb-plot (where the programs look for them last), the
# man pages into P/share/man. The sample plotter table tb-plot.cfg stays out:
# each user keeps a TB-PLOT.CFG of their own (tb-rude makes one).
get_property(tb_programs GLOBAL PROPERTY TB_PROGRAMS)
install(TARGETS ${tb_programs} RUNTIME DESTINATION bin)

set(tb_not_data man tb-plot.cfg ${tb_programs} ${TB_BUILDERS})
set(tb_exclusions)
foreach(p IN LISTS tb_not_data)
  list(APPEND tb_exclusions PATTERN ${p} EXCLUDE)
endforeach()
install(DIRECTORY ${TB_DIST_DIR}/ DESTINATION share/tb-plot ${tb_exclusions})
install(DIRECTORY ${TB_DIST_DIR}/man/ DESTINATION share/man)

# The user's programs, one a line, for the tests that check each of them.
list(JOIN tb_programs "\n" tb_program_lines)
file(WRITE ${CMAKE_BINARY_DIR}/programs.txt "${tb_program_lines}\n")
