# add_sanitizer_flags(COMPILE LINK): the flags every C and C++ compile and
# every executable, shared and module link of a sanitizer toolchain takes.
macro(add_sanitizer_flags compile link)
  foreach(kind C CXX)
    string(APPEND CMAKE_${kind}_FLAGS_INIT " ${compile}")
  endforeach()
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " ${link}")
  endforeach()
endmacro()
