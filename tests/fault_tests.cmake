# Fault injection that runs on both builds: textsearch on hosts lacking
# services, and the verified search's work buffers failing.
add_unit_test(service_faults_test ${CMAKE_CURRENT_LIST_DIR}/service_faults_test.cpp)
add_unit_test(work_buffer_faults_test ${CMAKE_CURRENT_LIST_DIR}/work_buffer_faults_test.cpp LINK textsearch_for_tests)
list(APPEND WINDOWS_UNIT_TESTS service_faults_test work_buffer_faults_test)
