# 32-bit x86 Linux with clang, for the libFuzzer targets under fuzz/: every
# compile carries both sanitizers, stopping at the first report; fuzz/ adds
# the fuzzer's coverage to the code under test alone.
include(${CMAKE_CURRENT_LIST_DIR}/linux-i386.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
include(${CMAKE_CURRENT_LIST_DIR}/sanitizer_flags.cmake)
# -fno-sanitize=function: the host calls every method through one untyped
# record word, as the stand-in host does; that is the interface, not a fault.
add_sanitizer_flags("address,undefined" "-fno-sanitize=function")
