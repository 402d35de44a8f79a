# Bash completion: one script for every program of the list TB_PROGRAMS,
# installed under each program's name (bash-completion loads a command's
# file when the command is first completed) into
# share/bash-completion/completions.
get_property(tb_completed GLOBAL PROPERTY TB_PROGRAMS)
list(JOIN tb_completed " " TB_COMPLETED_PROGRAMS)
set(tb_completion_dir ${CMAKE_BINARY_DIR}/completion)
configure_file(${PROJECT_SOURCE_DIR}/data/completion/tb-plot.bash.in ${tb_completion_dir}/tb-plot @ONLY)
set(tb_completion_files ${tb_completion_dir}/tb-plot)
foreach(p IN LISTS tb_completed)
  if(NOT p STREQUAL "tb-plot")
    file(CREATE_LINK tb-plot ${tb_completion_dir}/${p} SYMBOLIC)
    list(APPEND tb_completion_files ${tb_completion_dir}/${p})
  endif()
endforeach()
install(FILES ${tb_completion_files} DESTINATION share/bash-completion/completions)
