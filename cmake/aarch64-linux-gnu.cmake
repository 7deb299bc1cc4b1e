# Cross build for 64-bit ARM Debian (arm64) on a Debian machine of another architecture:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The :arm64 libraries come from Debian's multiarch folders (/usr/lib/aarch64-linux-gnu), the cross
# compiler from crossbuild-essential-arm64, and every arm64 program the build or the tests run
# (the asset generator, the test binaries) goes through the user-mode emulator, so a machine
# without binfmt support runs them too. QEMU_LD_PREFIX is not needed: the :arm64 libc installs the
# arm64 loader at its usual path.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# From pkgconf:arm64: reads the .pc files of the :arm64 packages only.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the target")

find_program(QUILLMOOR_TARGET_EMULATOR NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
# -R keeps every mapping of the emulated program inside one 3.75 GiB range, as a kernel keeps them
# close together. Without it, qemu puts a mapping whose address hint it cannot honour terabytes
# away, out of reach of the AArch64 code that LLVM's JIT writes for llvmpipe, and llvmpipe's
# shaders crash (tests/emulator/far_mappings.cpp shows it without Mesa).
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMOOR_TARGET_EMULATOR} -R 0xf0000000)

# Programs the build runs come from the build machine; libraries, headers and CMake packages from
# the target's multiarch folders (CMAKE_LIBRARY_ARCHITECTURE) or the architecture-independent ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
