# add_plugin(NAME SOURCES...): a host plugin whose only export is REALPluginMain.
function(add_plugin name)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE project_options)
  set_target_properties(${name} PROPERTIES PREFIX "")
  if(WIN32)
    # Nothing is exported but what is marked for export (the toolchain links
    # the runtime in statically).
    target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols)
  else()
    set_target_properties(${name} PROPERTIES SUFFIX ".so")
    target_link_options(${name} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/host/exports.map -Wl,--no-undefined)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/host/exports.map)
  endif()
endfunction()
