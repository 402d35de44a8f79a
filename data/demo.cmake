# The demo plot: data/demo.txt assembled by dadtool into dist/demo.dad.
if(TARGET dadtool)
  set(demo_src ${CMAKE_CURRENT_SOURCE_DIR}/demo.txt)
  set(demo_out ${TB_DIST_DIR}/demo.dad)
  add_custom_command(OUTPUT ${demo_out}
    COMMAND $<TARGET_FILE:dadtool> asm ${demo_src} ${demo_out}
    DEPENDS dadtool ${demo_src}
    COMMENT "Assembling the demo plot dist/demo.dad"
    VERBATIM)
  add_custom_target(demo_plot ALL DEPENDS ${demo_out})
endif()
