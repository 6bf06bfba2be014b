# 32-bit x86 Linux with clang, for the fuzz campaign's coverage: the fuzz
# targets built with source-based coverage and no sanitizer, run once over
# the campaign's corpus to count which of the engine's regions it reached.
include(${CMAKE_CURRENT_LIST_DIR}/linux-i386.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
foreach(kind C CXX)
  string(APPEND CMAKE_${kind}_FLAGS_INIT " -fprofile-instr-generate -fcoverage-mapping")
endforeach()
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " -fprofile-instr-generate")
endforeach()
