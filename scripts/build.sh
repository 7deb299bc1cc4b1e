#!/usr/bin/env bash
# Configures and builds into build/ (or $QUILLMOOR_BUILD_DIR); extra arguments go to cmake. Compiles
# through ccache when it is installed (setup.sh installs it), unless a launcher is already chosen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLMOOR_BUILD_DIR:-$root/build}
launcher=()
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
