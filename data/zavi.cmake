# The demonstration host plot that the installer copies and that
# `hostlink demoplot` plots: data/demo.tbx installed as dist/demoplot.tbx.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/demo.tbx ${TB_DIST_DIR}/demoplot.tbx COPYONLY)
