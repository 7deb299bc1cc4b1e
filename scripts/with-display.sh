#!/usr/bin/env bash
# Runs a command with an X display: the current one if DISPLAY is set and answers, otherwise a
# private Xvfb on a display number it claims itself, stopped afterwards.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi

xvfb_pid=""
# Xvfb claims a free display number itself (-displayfd): it tries each in turn until it holds the
# number's sockets, the abstract ones that every root file system on this machine shares included
# (scripts/debian-root.sh), and writes the number once it listens. Runs started together therefore
# never share a server, which one would lose when the other ended.
number_file=$(mktemp)
trap 'rm -f "$number_file"; [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
started=""
for _ in $(seq 1 300); do
  if [ "$(tail -c 1 "$number_file")" = "" ] && [ -s "$number_file" ]; then
    started=":$(head -n 1 "$number_file")"
    break
  fi
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$started" ] && DISPLAY=$started xdpyinfo >/dev/null 2>&1 ||
  { echo "with-display.sh: Xvfb did not start a display within 30 s" >&2; exit 1; }
export DISPLAY="$started"
"$@"
