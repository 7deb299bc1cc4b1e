#!/usr/bin/env bash
# Configures and builds into build/ (or $QUILLMOOR_BUILD_DIR); extra arguments go to cmake. Compiles
# through ccache when it is installed (setup.sh installs it), unless a launcher is already chosen.
# With QUILLMOOR_ARCH set to another architecture than this machine's, it cross-builds for that
# architecture into build-ARCH/ with the toolchain file in cmake/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native_arch=$(dpkg --print-architecture 2>/dev/null || true)
target_arch=${QUILLMOOR_ARCH:-$native_arch}
launcher=()
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cross=()
if [ -n "$target_arch" ] && [ "$target_arch" != "$native_arch" ]; then
  toolchain=$root/cmake/$(dpkg-architecture -qDEB_HOST_MULTIARCH -a"$target_arch" 2>/dev/null).cmake
  [ -f "$toolchain" ] || { echo "build.sh: no toolchain file for $target_arch in cmake/" >&2; exit 2; }
  build=${QUILLMOOR_BUILD_DIR:-$root/build-$target_arch}
  # A toolchain file counts only when a build folder is first configured (CMake warns otherwise).
  [ -f "$build/CMakeCache.txt" ] || cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
else
  build=${QUILLMOOR_BUILD_DIR:-$root/build}
fi
cmake -S "$root" -B "$build" "${launcher[@]}" "${cross[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
