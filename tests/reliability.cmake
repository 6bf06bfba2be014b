# The Linux build's fault injection (the scripted shell) and hostile sizes
# (placed in memory by hand), then memcheck, which ends this file early where
# valgrind cannot run.
add_unit_test(hostile_sizes_test ${CMAKE_CURRENT_LIST_DIR}/hostile_sizes_test.cpp LINK textsearch_for_tests)
add_unit_test(shell_faults_test ${CMAKE_CURRENT_LIST_DIR}/shell_faults_test.cpp LINK standin_shell)
target_compile_definitions(shell_faults_test PRIVATE FOLDERPICKER_PLUGIN="$<TARGET_FILE:folderpicker>")
add_dependencies(shell_faults_test folderpicker)

include(${CMAKE_CURRENT_LIST_DIR}/memcheck.cmake)
