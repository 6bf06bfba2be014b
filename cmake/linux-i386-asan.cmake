# linux-i386 with AddressSanitizer and UndefinedBehaviorSanitizer. Every
# report stops the program: nothing recovers, so a test cannot pass over one.
include(${CMAKE_CURRENT_LIST_DIR}/linux-i386.cmake)
set(SANITIZER_FLAGS "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g")
foreach(kind C CXX)
  string(APPEND CMAKE_${kind}_FLAGS_INIT " ${SANITIZER_FLAGS}")
endforeach()
# g++ links the shared sanitizer runtime into executables and plugins alike, so
# a plugin keeps -Wl,--no-undefined and its one export.
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " -fsanitize=address,undefined")
endforeach()
