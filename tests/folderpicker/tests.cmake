# folderpicker's tests: unit tests over the scripted stand-in shell, the
# runner over the stand-in's line-based dialog, the binaries' exports and
# imports, and under Wine the registration and the real shell dialog.
set(FOLDERPICKER_TESTS ${CMAKE_CURRENT_LIST_DIR})

add_unit_test(select_folder_test ${FOLDERPICKER_TESTS}/select_folder_test.cpp LINK standin_shell)
target_compile_definitions(select_folder_test PRIVATE FOLDERPICKER_PLUGIN="$<TARGET_FILE:folderpicker>")
add_dependencies(select_folder_test folderpicker)

add_test(NAME linux_folderpicker_exports
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_plugin_binary.sh linux $<TARGET_FILE:folderpicker>)
add_test(NAME linux_folderpicker_imports
  COMMAND ${FOLDERPICKER_TESTS}/check_platform_imports.sh linux $<TARGET_FILE:folderpicker>)
add_test(NAME linux_folderpicker_registration
  COMMAND ${FOLDERPICKER_TESTS}/registration_test.sh $<TARGET_FILE:hostsim> $<TARGET_FILE:folderpicker>)
add_test(NAME linux_folderpicker_dialog
  COMMAND ${FOLDERPICKER_TESTS}/hostsim_dialog_test.sh $<TARGET_FILE:hostsim> $<TARGET_FILE:folderpicker>)

if(WINE_TESTS AND WINE_PROGRAM)
  set(FOLDERPICKER_DLL ${WINDOWS_BUILD_DIR}/folderpicker.dll)
  add_test(NAME windows_folderpicker_exports
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_plugin_binary.sh windows ${FOLDERPICKER_DLL})
  add_test(NAME windows_folderpicker_imports
    COMMAND ${FOLDERPICKER_TESTS}/check_platform_imports.sh windows ${FOLDERPICKER_DLL})
  add_test(NAME wine_folderpicker_registration
    COMMAND ${FOLDERPICKER_TESTS}/registration_test.sh "${CMAKE_CURRENT_SOURCE_DIR}/wine_run.sh ${CMAKE_BINARY_DIR}/wineprefix ${WINDOWS_HOSTSIM}" ${FOLDERPICKER_DLL})
  # The real dialog needs an X server and a prefix of its own: its Wine
  # processes are stopped with that prefix's server, touching no other test's.
  add_test(NAME wine_folderpicker_dialog
    COMMAND ${FOLDERPICKER_TESTS}/wine_dialog_test.sh ${CMAKE_CURRENT_SOURCE_DIR}/wine_run.sh
            ${CMAKE_BINARY_DIR}/folderpicker_wineprefix ${WINDOWS_HOSTSIM} ${FOLDERPICKER_DLL}
            ${CMAKE_BINARY_DIR}/folderpicker_e2e ${CMAKE_BINARY_DIR}/select_folder_dialog.png)
  set_tests_properties(wine_folderpicker_registration wine_folderpicker_dialog PROPERTIES FIXTURES_REQUIRED wine)
  set_tests_properties(wine_folderpicker_dialog PROPERTIES TIMEOUT 300)
endif()
