# Compiler and linker flags of a distribution's hardened build, each used only where the compiler
# accepts it:
#   _FORTIFY_SOURCE=3 (2 where the C library or compiler cannot do 3), only in optimised builds
#   because the checked calls need the optimiser's object sizes;
#   _GLIBCXX_ASSERTIONS (bounds checks in the standard library);
#   -fstack-protector-strong, -fstack-clash-protection;
#   control-flow protection: -fcf-protection on amd64, -mbranch-protection=standard on arm64 (return
#   addresses signed and branch targets marked; processors without those features, as the
#   Raspberry Pi 4's, run the added instructions as no-ops);
#   full RELRO with immediate binding, and position-independent executables.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)
include(CMakePushCheckState)

# Level 3 needs glibc 2.34 or later and a compiler with __builtin_dynamic_object_size (GCC 12,
# Clang 9); glibc quietly falls back to a lower level otherwise, so ask it which level it chose.
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
check_cxx_source_compiles("
#include <cstdio>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
#error fortify level 3 is not available
#endif
int main() { return 0; }" QUILLMOOR_HAS_FORTIFY_3)
cmake_pop_check_state()
if(QUILLMOOR_HAS_FORTIFY_3)
  set(QUILLMOOR_FORTIFY_LEVEL 3)
else()
  set(QUILLMOOR_FORTIFY_LEVEL 2)
endif()
# Some compilers define _FORTIFY_SOURCE themselves; undefine it first so ours is the one used.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${QUILLMOOR_FORTIFY_LEVEL}>")
add_compile_definitions(_GLIBCXX_ASSERTIONS)

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "QUILLMOOR_HAS${flag}" variable)
  check_cxx_compiler_flag(${flag} ${variable})
  if(${variable})
    add_compile_options(${flag})
  endif()
endforeach()

# The compile switches are kept in the program (section .GCC.command.line, which stripping keeps),
# so the package's checks can see how it was built: a program with no call whose size the compiler
# knows has nothing for _FORTIFY_SOURCE to turn into a checked __*_chk call.
check_cxx_compiler_flag(-frecord-gcc-switches QUILLMOOR_HAS_RECORD_SWITCHES)
if(QUILLMOOR_HAS_RECORD_SWITCHES)
  add_compile_options(-frecord-gcc-switches)
endif()

add_link_options(LINKER:-z,relro,-z,now)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Hardening: _FORTIFY_SOURCE=${QUILLMOOR_FORTIFY_LEVEL} (optimised builds), _GLIBCXX_ASSERTIONS, stack protection, full RELRO, PIE")
