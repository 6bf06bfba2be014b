# add_sanitizer_flags(SANITIZERS EXTRA): the sanitizers SANITIZERS (as
# -fsanitize= takes them) on every C and C++ compile and every executable,
# shared and module link of a sanitizer toolchain, plus EXTRA on the
# compiles. Every report stops the program: nothing recovers, so a test
# cannot pass over one.
macro(add_sanitizer_flags sanitizers extra)
  foreach(kind C CXX)
    string(APPEND CMAKE_${kind}_FLAGS_INIT " -fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g ${extra}")
  endforeach()
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " -fsanitize=${sanitizers}")
  endforeach()
endmacro()
