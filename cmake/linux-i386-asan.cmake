# linux-i386 with AddressSanitizer and UndefinedBehaviorSanitizer.
include(${CMAKE_CURRENT_LIST_DIR}/linux-i386.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sanitizer_flags.cmake)
# g++ links the shared sanitizer runtime into executables and plugins alike, so
# a plugin keeps -Wl,--no-undefined and its one export.
add_sanitizer_flags("address,undefined" "")
