# Valgrind's memcheck over the folder chooser's unit tests and over the runner
# with textsearch and folderpicker: any memory error or definite or indirect
# leak fails. Off in the sanitizer builds, whose binaries valgrind cannot run.
option(VALGRIND_TESTS "Run the folder chooser's unit tests and the runner under valgrind" ON)
find_program(VALGRIND_PROGRAM valgrind)
if(NOT VALGRIND_TESTS OR NOT VALGRIND_PROGRAM)
  message(STATUS "Valgrind tests off (VALGRIND_TESTS=${VALGRIND_TESTS}, valgrind: ${VALGRIND_PROGRAM})")
  return()
endif()

set(MEMCHECK ${CMAKE_CURRENT_LIST_DIR}/memcheck.sh ${VALGRIND_PROGRAM})
set(TEXTSEARCH_CALLS
  "xsr_InStrB(\"abcabc\", \"bc\")" "xsr_StartInStrB(2147483647, \"abc\", \"c\")" "xsr_InStr(\"abcABC\", \"ABC\")"
  "xsr_InStrCheckType(1)" "xsr_StartInStr(2, \"abcABC\", \"ABC\")" "xsr_InStr(\"X\\x82Ax\\x82\\x61\", \"x\\x82\\x61\")"
  "xsr_InStr(nil, \"a\")" "xsr_StartInStr(-2147483648, \"ab\\x82\", \"\\x82\")")
add_test(NAME memcheck_hostsim_textsearch_calls
  COMMAND ${MEMCHECK} "" $<TARGET_FILE:hostsim> $<TARGET_FILE:textsearch> ${TEXTSEARCH_CALLS})
set_tests_properties(memcheck_hostsim_textsearch_calls PROPERTIES PASS_REGULAR_EXPRESSION "^2\n0\n1\n4\n3\n0\n0\nmemcheck: no error")
foreach(cases ${CASE_FILES})
  add_test(NAME memcheck_hostsim_cases_${cases}
    COMMAND ${MEMCHECK} "" $<TARGET_FILE:hostsim> --check ${CMAKE_CURRENT_LIST_DIR}/cases/${cases}.cases
            $<TARGET_FILE:textsearch>)
endforeach()

if(TARGET select_folder_test)
  foreach(unit_test select_folder_test shell_faults_test)
    add_test(NAME memcheck_${unit_test} COMMAND ${MEMCHECK} "" $<TARGET_FILE:${unit_test}>)
  endforeach()
  # The line-based stand-in dialog: browse to a folder, to an item outside
  # the file system, back, and confirm; then a cancelled run.
  add_test(NAME memcheck_hostsim_select_folder
    COMMAND ${MEMCHECK} "/\\nPrinters\\n/tmp\\n\\n" $<TARGET_FILE:hostsim> $<TARGET_FILE:folderpicker> SelectFolder)
  set_tests_properties(memcheck_hostsim_select_folder PROPERTIES PASS_REGULAR_EXPRESSION "\nFolderItem\\(\"/tmp\"\\)\nmemcheck: no error")
  add_test(NAME memcheck_hostsim_select_folder_cancelled
    COMMAND ${MEMCHECK} "" $<TARGET_FILE:hostsim> $<TARGET_FILE:folderpicker> SelectFolder)
  set_tests_properties(memcheck_hostsim_select_folder_cancelled PROPERTIES PASS_REGULAR_EXPRESSION "\nnil\nmemcheck: no error")
endif()
