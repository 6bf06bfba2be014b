# The Windows build under Wine, for every test tree that tests it (tests/,
# bench/). Where it is expected (WINE_TESTS, on in the linux preset) a missing
# Wine stops the configure instead of leaving the DLL untested, and every Wine
# test first brings the Windows build up to date and makes the Wine prefix.
#
#   WINDOWS_BUILD_DIR  the windows preset's build folder
#   WINE_RUN           the command that runs a Windows program in the prefix
#   WINDOWS_HOSTSIM    the Windows runner
#   add_wine_test(NAME COMMAND...)
if(WIN32)
  return()
endif()
option(WINE_TESTS "Test the Windows build under Wine (it needs wine and the windows preset)" ON)
set(WINDOWS_BUILD_DIR "${PROJECT_SOURCE_DIR}/build/windows")
if(WINE_TESTS)
  find_program(WINE_PROGRAM wine)
  if(NOT WINE_PROGRAM)
    message(FATAL_ERROR "WINE_TESTS is on but wine is not installed: run scripts/setup.sh, "
                        "or configure with -DWINE_TESTS=OFF to leave the Windows build untested.")
  endif()
  set(WINE_RUN ${PROJECT_SOURCE_DIR}/tests/wine_run.sh ${CMAKE_BINARY_DIR}/wineprefix)
  set(WINDOWS_HOSTSIM ${WINDOWS_BUILD_DIR}/hostsim.exe)
  add_test(NAME windows_build
    COMMAND sh -c "cmake --preset windows >/dev/null && cmake --build --preset windows"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  add_test(NAME wine_prefix COMMAND ${WINE_RUN} --init)
  set_tests_properties(windows_build PROPERTIES FIXTURES_SETUP windows_build RUN_SERIAL ON)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
endif()

# A test of the Windows build, run once it is up to date and the Wine prefix
# is made.
function(add_wine_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "windows_build;wine")
endfunction()
