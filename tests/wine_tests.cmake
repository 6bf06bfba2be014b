# The Windows build, run under Wine from the linux test tree. The Windows
# artifacts come from the windows preset's folder beside this one.
set(WINDOWS_BUILD_DIR "${PROJECT_SOURCE_DIR}/build/windows" CACHE PATH "Folder of the windows preset's artifacts")
find_program(WINE_PROGRAM wine)
option(WINE_TESTS "Run the Windows build under Wine" ON)
if(NOT WINE_TESTS OR NOT WINE_PROGRAM)
  message(STATUS "Wine tests off (WINE_TESTS=${WINE_TESTS}, wine: ${WINE_PROGRAM})")
  return()
endif()

set(WINE_RUN ${CMAKE_CURRENT_SOURCE_DIR}/wine_run.sh ${CMAKE_BINARY_DIR}/wineprefix)
set(WINDOWS_HOSTSIM ${WINDOWS_BUILD_DIR}/hostsim.exe)

add_test(NAME wine_prefix COMMAND ${WINE_RUN} --init)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)

add_test(NAME windows_plugin_exports
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_plugin_binary.sh windows ${WINDOWS_BUILD_DIR}/textsearch.dll)
foreach(cases ${CASE_FILES})
  add_test(NAME wine_cases_${cases}
    COMMAND ${WINE_RUN} ${WINDOWS_HOSTSIM} --check ${CMAKE_CURRENT_SOURCE_DIR}/cases/${cases}.cases
            ${WINDOWS_BUILD_DIR}/textsearch.dll)
  set_tests_properties(wine_cases_${cases} PROPERTIES FIXTURES_REQUIRED wine)
endforeach()
foreach(test ${WINDOWS_UNIT_TESTS})
  add_test(NAME wine_unit_${test} COMMAND ${WINE_RUN} ${WINDOWS_BUILD_DIR}/${test}.exe --gtest_brief=1)
  set_tests_properties(wine_unit_${test} PROPERTIES FIXTURES_REQUIRED wine)
endforeach()
add_test(NAME wine_hostsim_cli
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/hostsim_cli_test.sh "${CMAKE_CURRENT_SOURCE_DIR}/wine_run.sh ${CMAKE_BINARY_DIR}/wineprefix ${WINDOWS_HOSTSIM}" ${WINDOWS_BUILD_DIR}/textsearch.dll)
set_tests_properties(wine_hostsim_cli PROPERTIES FIXTURES_REQUIRED wine)
