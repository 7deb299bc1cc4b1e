#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the sanitizer runs (AddressSanitizer with
# UndefinedBehaviorSanitizer over the unit tests, the end-to-end tour, the failure paths and a
# random input storm; ThreadSanitizer over the threaded terrain tests and a flight of the program),
# a bounded fuzzing run of the settings reader, then the whole suite (unit, display under Xvfb,
# end to end). With arguments, only the whole suite runs and the arguments go to ctest, e.g.
#   scripts/test.sh -L unit
# With QUILLMOOR_ARCH=arm64 on a machine of another architecture, it cross-builds for arm64 into
# build-arm64/ and runs the whole suite through the user-mode emulator. The sanitizer and fuzzing
# runs stay with the native build: they check our code, which is the same source on every
# architecture, and under the emulator they would take hours.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native_arch=$(dpkg --print-architecture 2>/dev/null || true)
target_arch=${QUILLMOOR_ARCH:-$native_arch}
if [ "$target_arch" != "$native_arch" ]; then
  build=${QUILLMOOR_BUILD_DIR:-$root/build-$target_arch}
else
  build=${QUILLMOOR_BUILD_DIR:-$root/build}
fi
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export ALSOFT_DRIVERS=null

if [ $# -eq 0 ] && [ "$target_arch" = "$native_arch" ]; then
  "$root/scripts/sanitize.sh"
  echo "== Fuzzing the settings reader"
  "$root/scripts/fuzz.sh" "${QUILLMOOR_FUZZ_SECONDS:-60}" 2>&1 | tail -n 3
fi

echo "== Unit, display and end-to-end tests"
"$root/scripts/with-display.sh" ctest --test-dir "$build" --output-on-failure "$@"
