# What Windows shows as each DLL's description in its Properties.
set(PLUGIN_DESCRIPTION_textsearch "String search for BASIC programs: byte and Shift_JIS character positions")
set(PLUGIN_DESCRIPTION_folderpicker "Folder chooser for BASIC programs: the shell's folder browser")

# add_version_resource(TARGET FILE_NAME DESCRIPTION FILE_TYPE): a VERSIONINFO
# resource with the project's version, compiled by windres into TARGET.
function(add_version_resource target file_name description file_type)
  set(RC_FILE_NAME ${file_name})
  set(RC_INTERNAL_NAME ${target})
  set(RC_DESCRIPTION ${description})
  set(RC_FILE_TYPE ${file_type})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# add_plugin(NAME SOURCES...): a host plugin whose only export is REALPluginMain.
function(add_plugin name)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE project_options)
  set_target_properties(${name} PROPERTIES PREFIX "")
  if(WIN32)
    # Nothing is exported but what is marked for export (the toolchain links
    # the runtime in statically).
    target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols)
    add_version_resource(${name} ${name}.dll "${PLUGIN_DESCRIPTION_${name}}" VFT_DLL)
  else()
    set_target_properties(${name} PROPERTIES SUFFIX ".so")
    target_link_options(${name} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/host/exports.map -Wl,--no-undefined)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/host/exports.map)
  endif()
endfunction()
