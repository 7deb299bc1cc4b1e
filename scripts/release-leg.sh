#!/usr/bin/env bash
# Builds, tests, packages and installs Quillmoor on another Debian release, each step in a fresh
# minimal root of that release (scripts/debian-root.sh):
#   1. a copy of this tree: the README's test command, scripts/test.sh with no arguments (setup,
#      build, the sanitizer runs, bounded fuzzing, then the whole suite, whose package tests build
#      the .deb with scripts/package.sh);
#   2. a clean root: `apt-get install ./the.deb`, then `quillmoor` started from an unrelated folder
#      with a scratch HOME on this machine's X display; the window must open, and closed politely
#      (WM_DELETE_WINDOW) the program must end with status 0 (scripts/watch-window.sh).
# Every step has a time bound (QUILLMOOR_LEG_SUITE_SECONDS for step 1, 2700 by default;
# QUILLMOOR_LEG_INSTALL_SECONDS for making the clean root and installing, 900; then 120 for the
# window to open and 60 for the program to end once asked): a step that passes its bound is ended
# with everything it started in its root, and the leg fails with the step's last output.
#
#   scripts/release-leg.sh SUITE                e.g. trixie, forky
#   scripts/release-leg.sh --arch arm64 SUITE   e.g. bookworm, trixie
#   scripts/release-leg.sh --roots-only [--arch arm64] SUITE   only makes the leg's roots
#
# With --arch, the leg is the cross build for that architecture, whose programs run through the
# user-mode emulator: step 1 runs `QUILLMOOR_ARCH=ARCH scripts/test.sh` with the tests named in
# EMULATED_TESTS below (the sanitizer and fuzzing runs check our own code and stay with the native
# legs), in a root of this machine's architecture with ARCH added; step 2 installs the ARCH package
# in such a clean root and starts the installed program through the emulator.
#
# When the archive of a release still in development (testing) cannot give an installable set of
# packages, one line starting "SKIPPED: Debian testing:" with apt's reason is printed and the leg
# ends with status 0; every other failure fails the leg. Needs root; starts its own Xvfb when no
# display is set. QUILLMOOR_LEG_DIR keeps the leg's logs and package (default: a temporary folder,
# removed afterwards). QUILLMOOR_LEG_PACKAGE=FILE.deb skips step 1 and installs that package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target_arch="" roots_only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) target_arch=${2:-}; shift 2 || shift ;;
    --roots-only) roots_only=1; shift ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { echo "usage: scripts/release-leg.sh [--roots-only] [--arch ARCH] SUITE" >&2; exit 2; }
suite=$1
[ "$(id -u)" -eq 0 ] || { echo "release-leg.sh: making root file systems needs root" >&2; exit 1; }

# The window is watched and closed from this machine, so it needs a display the roots can share.
if [ -z "$roots_only" ]; then
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    exec "$root/scripts/with-display.sh" "$0" ${target_arch:+--arch "$target_arch"} "$suite"
  fi
  case "$DISPLAY" in
    :*) ;;
    *) echo "release-leg.sh: DISPLAY=$DISPLAY is not a local X server the roots can reach" >&2; exit 1 ;;
  esac
fi

# What the cross build's leg runs through the emulator: ctest's arguments to scripts/test.sh. Every
# group runs (unit, display, end to end, package, scripts, soak) but for the runs that take many
# minutes each there, which `QUILLMOOR_ARCH=arm64 scripts/test.sh` runs in full by hand:
#  - the frame identity and hidden-block runs at antialiasing 4 (FrameDrawing.../1: about 10 and
#    4 minutes emulated; llvmpipe's multisampled drawing is emulated instruction by instruction);
#    the cause of the crashes they once had, mappings out of reach of the JIT code, is checked in
#    a second by the unit test emulator.MappingsStayWithinReachOfJitCode;
#  - the three runs on an OpenGL 2.1 context (display.gl21*: they repeat those runs, 15 minutes
#    and more each); the same runs pass on amd64 in every other leg, on the same Mesa;
#  - the end-to-end failure paths (about 9 minutes: a dozen program starts, each waiting for the
#    emulated initial build), the same code on every architecture.
# QUILLMOOR_LEG_EXCLUDE, a ctest regular expression, leaves further tests out (CI splits the emulated
# tests between its two arm64 legs).
EMULATED_TESTS=(-E "^Antialiasing/FrameDrawing\..*/1\$|^display\.gl21|^e2e\.test_failure_paths\.${QUILLMOOR_LEG_EXCLUDE:+|$QUILLMOOR_LEG_EXCLUDE}")

# A cross build: its roots get the target architecture beside this machine's, setup.sh sets up the
# cross build there (debian-root.sh passes QUILLMOOR_ARCH on), and the suite runs what fits.
root_options=()
test_arguments=()
# A program run through the emulator, whose OpenGL driver is emulated too, takes longer to open its
# window and to end after the close: a frame it is drawing when the close arrives (the driver's first
# shaders compile then) may take minutes.
open_seconds=120
exit_seconds=60
if [ -n "$target_arch" ]; then
  export QUILLMOOR_ARCH=$target_arch
  root_options=(--arch "$target_arch")
  test_arguments=("${EMULATED_TESTS[@]}")
  open_seconds=600
  exit_seconds=600
fi
# --roots-only makes (or finds made today) the set-up root step 1 starts from, whose clean base
# step 2 starts from, and nothing else: CI makes the arm64 legs' roots so while other legs run.
if [ -n "$roots_only" ]; then
  exec "$root/scripts/debian-root.sh" --setup "${root_options[@]}" "$suite" true
fi

elapsed() { printf '%d:%02d' $((SECONDS / 60)) $((SECONDS % 60)); }

# Bounds, in seconds, on the two steps: the suite in its root (making the root included), and
# making the clean root and installing the package there; the program's own window and end are
# bounded by scripts/watch-window.sh. A step that passes its bound is ended and fails the leg.
suite_seconds=${QUILLMOOR_LEG_SUITE_SECONDS:-2700}
install_seconds=${QUILLMOOR_LEG_INSTALL_SECONDS:-900}

case "$suite" in
  testing|forky|sid|unstable) in_development=1 ;;
  *) in_development="" ;;
esac

if [ -n "${QUILLMOOR_LEG_DIR:-}" ]; then
  out=$QUILLMOOR_LEG_DIR
  mkdir -p "$out"
  keep_out=1
else
  out=$(mktemp -d "/var/tmp/quillmoor-leg-$suite.XXXXXX")
  keep_out=""
fi
out=$(cd "$out" && pwd)
chmod 755 "$out"
rm -f "$out"/*.deb "$out"/status "$out"/emulator
cleanup() {
  local status=$?
  [ -n "$keep_out" ] || rm -rf "$out"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A failed step whose log shows that the release's own packages, without ours, cannot be installed
# (a testing archive in the middle of a library transition) skips the leg with apt's reason;
# anything else, our package's own Depends that the release cannot meet among them, fails it
# (scripts/apt_verdict.py decides). $1: the log of the step that failed, $2: the step.
skip_or_fail() {
  local decision
  decision=$(python3 "$root/scripts/apt_verdict.py" ${in_development:+--in-development} "$1") || true
  if [[ "$decision" == skip:* ]]; then
    echo "SKIPPED: Debian testing: ${decision#skip: }"
    exit 0
  fi
  echo "== $suite [$(elapsed)]: $2 failed${decision:+ (${decision#fail: })}; the last lines of its log:" >&2
  tail -n 60 "$1" >&2
  exit 1
}

# The tool that closes the window politely, built here: the host's X server receives the message.
timeout 300 c++ -O2 -o "$out/close_window" "$root/tests/support/close_window.cpp" -lX11
export QUILLMOOR_CLOSE_WINDOW=$out/close_window

build_status=0
if [ -n "${QUILLMOOR_LEG_PACKAGE:-}" ]; then
  cp "$QUILLMOOR_LEG_PACKAGE" "$out/"
  echo "== $suite [$(elapsed)]: using the package $QUILLMOOR_LEG_PACKAGE"
else
  echo "== $suite [$(elapsed)]: ${QUILLMOOR_ARCH:+QUILLMOOR_ARCH=$QUILLMOOR_ARCH }scripts/test.sh${test_arguments[*]:+ ${test_arguments[*]}} in a fresh root"
  # The compiler cache is shared with the host (each release's compiler has its own entries);
  # every build the command makes (normal, AddressSanitizer, ThreadSanitizer, fuzzer, Release for
  # the package) compiles through it. QUILLMOOR_FUZZ_SECONDS and QUILLMOOR_STORM_SECONDS, when set
  # here, bound the fuzzing and the input storm in the root too.
  mkdir -p /var/cache/ccache
  # --setup: the root in which setup.sh ran on a fresh root is cached for the day; setup.sh then
  # runs again inside, through test.sh, and must find everything installed.
  # In the foreground, so that a TERM sent to this leg's process group reaches the root as well;
  # debian-root.sh then ends everything in it.
  timeout --foreground --kill-after=60 "$suite_seconds" \
    "$root/scripts/debian-root.sh" --setup --source --x11 "${root_options[@]}" --bind "$out" --bind /var/cache/ccache "$suite" bash -c '
    set -uo pipefail
    out=$1
    shift
    scripts/setup.sh > "$out/setup.log" 2>&1 || { echo setup > "$out/status"; cat "$out/setup.log"; exit 1; }
    export CCACHE_DIR=/var/cache/ccache CCACHE_BASEDIR=/quillmoor
    # Each step line of the command carries the time since the root started.
    scripts/test.sh "$@" 2>&1 | while IFS= read -r line; do
      case "$line" in
        "== "*) printf "%s [%d:%02d]\n" "$line" $((SECONDS / 60)) $((SECONDS % 60)) ;;
        *) printf "%s\n" "$line" ;;
      esac
    done
    status=${PIPESTATUS[0]}
    cp build*/package-release/packages/*.deb "$out/" 2>/dev/null || true
    # How a cross build runs its programs, for starting the installed one.
    cp build*/emulator "$out/emulator" 2>/dev/null || true
    echo "tests $status" > "$out/status"
    exit $status
  ' leg "$out" "${test_arguments[@]}" > "$out/build.log" 2>&1 || build_status=$?
  grep -E "^== .* \[[0-9]+:[0-9]+\]$|tests passed|tests failed" "$out/build.log" || true
  if [ "$build_status" -eq 124 ] || [ "$build_status" -eq 137 ]; then
    echo "== $suite [$(elapsed)]: the suite did not finish within $suite_seconds s; the last lines of its log:" >&2
    tail -n 60 "$out/build.log" >&2
    exit 1
  fi
  step=$(cat "$out/status" 2>/dev/null || echo "making the root")
  case "$step" in
    setup) skip_or_fail "$out/setup.log" "setup" ;;
    tests*) ;;
    *) skip_or_fail "$out/build.log" "$step" ;;
  esac
fi
# What the suite's failure says: its last step, and the tests that failed.
report_suite_failure() {
  grep -E "^== " "$out/build.log" | tail -n 1 >&2 || true
  grep -E "^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run)\)" "$out/build.log" >&2 ||
    tail -n 60 "$out/build.log" >&2
}
packages=("$out"/*.deb)
if [ ! -f "${packages[0]}" ]; then
  if [ "$build_status" -ne 0 ]; then
    echo "== $suite [$(elapsed)]: scripts/test.sh failed (status $build_status) before its package tests built a package; its last step and failed tests:" >&2
    report_suite_failure
  else
    echo "== $suite [$(elapsed)]: no package was built" >&2
    tail -n 60 "$out/build.log" >&2
  fi
  exit 1
fi
package=${packages[0]}
echo "== $suite [$(elapsed)]: package $(basename "$package"), version $(dpkg-deb -f "$package" Version)"

echo "== $suite [$(elapsed)]: apt-get install ./$(basename "$package") in a clean root, then start quillmoor"
# The root installs the package, then starts the program from an unrelated folder with a scratch
# HOME and ends with its status; the watch closes the window on the shared display. Every wait is
# bounded, and a bound that passes ends the root and everything in it. A cross-built program cannot
# run by itself on this machine: the emulator is installed too, and the installed program is moved
# aside for a script that starts it through the emulator, so the installed launcher starts it as
# it would on its own architecture.
rm -f "$out/started"
watch_status=0
"$root/scripts/watch-window.sh" --log "$out/root.log" --show "$out/run.log" --started "$out/started" \
  --prepare-seconds "$install_seconds" --open-seconds "$open_seconds" --exit-seconds "$exit_seconds" --stop-seconds 30 \
  "Quillmoor - Orvenkast" \
  "$root/scripts/debian-root.sh" --x11 "${root_options[@]}" --bind "$out" "$suite" sh -c '
    out=$1 package=$2 emulator=""
    [ -s "$out/emulator" ] && emulator=$(cat "$out/emulator")
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -q --no-install-recommends "$package" ${emulator:+qemu-user-static}; } > "$out/install.log" 2>&1 ||
      { echo install > "$out/status"; cat "$out/install.log"; exit 1; }
    if [ -n "$emulator" ]; then
      program=$(dpkg -L quillmoor | grep "/libexec/quillmoor/quillmoor\$")
      mv "$program" "$program.target"
      printf "#!/bin/sh\nexec %s \"\$0.target\" \"\$@\"\n" "$emulator" > "$program"
      chmod 755 "$program"
    fi
    mkdir -p /tmp/elsewhere /tmp/scratch-home
    cd /tmp/elsewhere
    touch "$out/started"
    HOME=/tmp/scratch-home quillmoor > "$out/run.log" 2>&1 < /dev/null
  ' install "$out" "$package" || watch_status=$?
if [ "$watch_status" -ne 0 ]; then
  if [ "$(cat "$out/status" 2>/dev/null)" = install ]; then
    skip_or_fail "$out/install.log" "apt-get install ./$(basename "$package")"
  fi
  echo "== $suite [$(elapsed)]: the installed quillmoor failed: its window must open, and closed, it must end with status 0" >&2
  exit 1
fi
echo "== $suite [$(elapsed)]: the installed quillmoor closed with status 0"

# The package tests ran in the first root; their verdict decides the leg too.
if [ "$build_status" -ne 0 ]; then
  echo "== $suite [$(elapsed)]: scripts/test.sh failed (status $build_status); its last step and failed tests:" >&2
  report_suite_failure
  exit 1
fi
echo "== $suite [$(elapsed)]: passed"
