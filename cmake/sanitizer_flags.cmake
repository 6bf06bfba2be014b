# add_sanitizer_flags(EXTRA): AddressSanitizer and UndefinedBehaviorSanitizer
# on every C and C++ compile and every executable, shared and module link of
# a sanitizer toolchain, plus EXTRA on the compiles. Every report stops the
# program: nothing recovers, so a test cannot pass over one.
macro(add_sanitizer_flags extra)
  set(sanitizers "-fsanitize=address,undefined")
  foreach(kind C CXX)
    string(APPEND CMAKE_${kind}_FLAGS_INIT " ${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g ${extra}")
  endforeach()
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " ${sanitizers}")
  endforeach()
endmacro()
