# Helpers shared by the subsystem directories.

# tb_subsystem(NAME [DEPS lib...] [LIBS extra...])
# Builds every .cpp below the current source directory into the static
# library tb_NAME. Sources are globbed so that adding a file needs no edit here.
function(tb_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(tb_${name} STATIC ${srcs})
    target_include_directories(tb_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    foreach(d IN LISTS ARG_DEPS)
      target_link_libraries(tb_${name} PUBLIC tb_${d})
    endforeach()
    if(ARG_LIBS)
      target_link_libraries(tb_${name} PUBLIC ${ARG_LIBS})
    endif()
  else()
    add_library(tb_${name} INTERFACE)
    target_include_directories(tb_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    foreach(d IN LISTS ARG_DEPS)
      target_link_libraries(tb_${name} INTERFACE tb_${d})
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY TB_LIBRARIES tb_${name})
endfunction()

# Programs that only build the installation data or the demo's specimen
# pictures: in dist/, never installed.
set(TB_BUILDERS fontbuild symbuild rasterpng)

# tb_program(NAME SOURCE [LIBS lib...]): a program in dist/. Every program
# but the builders is a user's program: installed, with --help, --version
# and a man page (the list TB_PROGRAMS).
function(tb_program name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  if(NOT name IN_LIST TB_BUILDERS)
    set_property(GLOBAL APPEND PROPERTY TB_PROGRAMS ${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TB_DIST_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
