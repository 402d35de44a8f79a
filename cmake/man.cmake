# Man pages: man/NAME.S (roff, @PROJECT_VERSION@ filled in) become
# dist/man/manS/NAME.S, so that `man -M dist/man NAME` finds them.
file(GLOB tb_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
foreach(page IN LISTS tb_man_pages)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${name})
  configure_file(${page} ${TB_DIST_DIR}/man/man${section}/${name} @ONLY)
endforeach()
