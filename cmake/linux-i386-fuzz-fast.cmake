# 32-bit x86 Linux with clang, for the campaign's fast workers: the libFuzzer
# targets with UndefinedBehaviorSanitizer but not AddressSanitizer, which
# costs a search about a third of its speed. A read past a string's end still
# stops the run: the targets' strings end against a guard page. What only
# AddressSanitizer sees (a read before a string's first byte, a work buffer
# overrun) is left to the campaign's other workers, built by linux-fuzz.
include(${CMAKE_CURRENT_LIST_DIR}/linux-i386.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
include(${CMAKE_CURRENT_LIST_DIR}/sanitizer_flags.cmake)
# -fno-sanitize=function: as in linux-i386-fuzz.cmake.
add_sanitizer_flags("undefined" "-fno-sanitize=function")
