#!/usr/bin/env bash
# Starts a command, waits for its window to open on the X display, leaves it running a few seconds,
# asks the window to close as a window manager's close box would (WM_DELETE_WINDOW), and waits for
# the command to end with status 0. Every wait is bounded: when a bound passes, or the command ends
# early or with another status, the command and everything it started (its process group) are
# ended, one line says what happened, the last lines of its output follow, and the status is 1.
#
#   scripts/watch-window.sh [options] TITLE COMMAND...
#
#   --log FILE           where the command's output goes (default: a temporary file)
#   --show FILE          a further log whose last lines are shown on failure (repeatable)
#   --started FILE       the wait for the window starts once FILE exists (the command prepares
#                        first, e.g. installs the program), within --prepare-seconds
#   --prepare-seconds N  bound on the preparation (default 900)
#   --open-seconds N     bound on the window's opening (default 60)
#   --run-seconds N      how long the window runs before the close request (default 5)
#   --exit-seconds N     bound on the command's end after the close request (default 60)
#   --stop-seconds N     how long an ended command's group gets after TERM before KILL (default 30)
#
# TITLE is the window's whole name. Needs DISPLAY, xdotool and the close tool
# ($QUILLMOOR_CLOSE_WINDOW, or close_window on PATH).
set -euo pipefail

log="" started="" shown=()
prepare_seconds=900 open_seconds=60 run_seconds=5 exit_seconds=60 stop_seconds=30
while [ $# -gt 0 ]; do
  case "$1" in
    --log) log=$2; shift 2 ;;
    --show) shown+=("$2"); shift 2 ;;
    --started) started=$2; shift 2 ;;
    --prepare-seconds) prepare_seconds=$2; shift 2 ;;
    --open-seconds) open_seconds=$2; shift 2 ;;
    --run-seconds) run_seconds=$2; shift 2 ;;
    --exit-seconds) exit_seconds=$2; shift 2 ;;
    --stop-seconds) stop_seconds=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "watch-window.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { echo "usage: scripts/watch-window.sh [options] TITLE COMMAND..." >&2; exit 2; }
title=$1
shift
close_tool=${QUILLMOOR_CLOSE_WINDOW:-close_window}
[ -n "${DISPLAY:-}" ] || { echo "watch-window.sh: no DISPLAY is set" >&2; exit 2; }

own_log=""
if [ -z "$log" ]; then
  log=$(mktemp)
  own_log=1
fi

# The command leads a process group of its own, so that everything it starts can be ended with it.
setsid "$@" > "$log" 2>&1 < /dev/null &
pid=$!
command_status=""

# Collects the command's status once it has ended (gone, or a zombie not yet reaped); true when it
# has.
ended() {
  [ -n "$command_status" ] && return 0
  local state=""
  state=$(cat "/proc/$pid/stat" 2>/dev/null) || true
  state=${state##*) }
  [ -z "$state" ] || [ "${state:0:1}" = Z ] || return 1
  command_status=0
  wait "$pid" || command_status=$?
}

# Ends the command's process group: TERM, then KILL once the stop bound has passed.
stop_group() {
  ended && return 0
  kill -TERM -- "-$pid" 2>/dev/null || true
  local deadline=$((SECONDS + stop_seconds))
  while [ $SECONDS -lt $deadline ] && ! ended; do sleep 0.2; done
  if ! ended; then
    echo "watch-window.sh: the command did not end within $stop_seconds s of TERM; killing its process group" >&2
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    command_status=killed
  fi
  # What the command started in its group and left behind ends with it.
  kill -KILL -- "-$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  stop_group
  [ -z "$own_log" ] || rm -f "$log"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "watch-window.sh: $*" >&2
  stop_group
  local file
  for file in "$log" "${shown[@]}"; do
    [ -s "$file" ] || continue
    echo "-- the last lines of $([ "$file" = "$log" ] && echo "the command's output" || echo "$file"):" >&2
    tail -n 40 "$file" >&2
  done
  exit 1
}

# xdotool takes the name as a regular expression: the title is matched as it is written.
pattern="^$(printf '%s' "$title" | sed 's/[][\.*^$+?(){}|/]/\\&/g')\$"

if [ -n "$started" ]; then
  deadline=$((SECONDS + prepare_seconds))
  while [ ! -e "$started" ]; do
    ended && fail "the command ended with status $command_status before the program started"
    [ $SECONDS -lt $deadline ] || fail "the program did not start within $prepare_seconds s"
    sleep 1
  done
fi

window=""
deadline=$((SECONDS + open_seconds))
while :; do
  window=$(xdotool search --name "$pattern" 2>/dev/null | head -n 1) || true
  [ -z "$window" ] || break
  ended && fail "the command ended with status $command_status before its window \"$title\" opened"
  [ $SECONDS -lt $deadline ] || fail "the window \"$title\" did not open within $open_seconds s"
  sleep 0.5
done
echo "watch-window.sh: the window \"$title\" opened ($(xwininfo -id "$window" | sed -n 's/^ *-geometry *//p')); closing it in $run_seconds s"

# A few seconds of running first, so that the close arrives at a program that is at work.
sleep "$run_seconds"
ended && fail "the command ended with status $command_status before the close request"
"$close_tool" "$window" || fail "could not send the close request to the window \"$title\""
deadline=$((SECONDS + exit_seconds))
while ! ended; do
  [ $SECONDS -lt $deadline ] || fail "the command did not end within $exit_seconds s of the close request"
  sleep 0.2
done
[ "$command_status" -eq 0 ] || fail "the command ended with status $command_status after the close request"
echo "watch-window.sh: closed; the command ended with status 0"
