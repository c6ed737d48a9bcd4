#!/usr/bin/env bash
# The real window started as a shell starts a background job: a signal ignored at the start stays
# ignored (the convention nohup and a script's background jobs rely on), and descriptors a script
# closed are no file's numbers. Run in a built checkout, with DISPLAY naming an X display that has
# a window manager:
#   DISPLAY=:N bash .ci/window_ignored_signals.sh [build/release/ui/tarnwick]
# 1. Under nohup in a script's background (SIGHUP and SIGINT ignored at start): both are still
#    ignored once the window shows, SIGHUP and SIGINT leave it running, and SIGTERM then closes it
#    as a stop signal does, the log naming SIGTERM alone.
# 2. Started with SIGINT at its default (from a terminal), SIGINT closes it so.
# 3. Started with standard output and error closed (">&- 2>&-"), both are /dev/null, not one of
#    the files the window opens.
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/window_wait.sh"
binary="$(cd "$(dirname "${1:-build/release/ui/tarnwick}")" && pwd)/$(basename "${1:-build/release/ui/tarnwick}")"
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window ignored signals: $*" >&2
  [ -f "$work/files/zevudUDA.log" ] && tail -5 "$work/files/zevudUDA.log" >&2
  [ -f "$work/window.log" ] && tail -5 "$work/window.log" >&2
  exit 1
}
mkdir -p "$work/home" "$work/run" "$work/files"
chmod 700 "$work/run"
printf '1 #3\n{\n\tFEN: B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8\n}\n' > "$work/files/short.cp"
cd "$work/files"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb

# The signal masks of the window's process (SigIgn, SigCgt), as hexadecimal numbers.
mask() { sed -n "s/^$1:[[:space:]]*//p" "/proc/$pid/status"; }
has_bit() { [ $((0x$1 & (1 << ($2 - 1)))) -ne 0 ]; }
# Waits up to 15 s for the window to end after a signal; its status must be 0.
await_end() {
  local status=0 i
  for ((i = 0; i < 150; ++i)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the window still runs 15 s after $1"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the window ended with status $status after $1"
}

# 1. nohup in the background of this script.
nohup "$binary" short.cp >> "$work/window.log" 2>&1 &
pid=$!
wait_window "Tarnwick - short.cp" 200 >/dev/null || fail "the window did not come up under nohup"
has_bit "$(mask SigIgn)" 1 || fail "SIGHUP is not ignored in a window started by nohup"
has_bit "$(mask SigIgn)" 2 || fail "SIGINT is not ignored in a window started in a script's background"
has_bit "$(mask SigCgt)" 15 || fail "the window does not catch SIGTERM"
kill -HUP "$pid"
kill -INT "$pid"
# SIGTERM comes after them: a window that took either would log it first and close on it.
kill -TERM "$pid"
await_end "SIGHUP, SIGINT and SIGTERM"
grep -q "SIGHUP: the program closes\|SIGINT: the program closes" zevudUDA.log && fail "an ignored signal closed the window"
grep -q "SIGTERM: the program closes without asking" zevudUDA.log || fail "SIGTERM did not close the window as a stop"

# 2. SIGINT at its default, as a terminal hands it on.
env --default-signal=INT "$binary" short.cp >> "$work/window.log" 2>&1 &
pid=$!
wait_window "Tarnwick - short.cp" 200 >/dev/null || fail "the window did not come up the second time"
has_bit "$(mask SigCgt)" 2 || fail "the window does not catch SIGINT at its default"
kill -INT "$pid"
await_end SIGINT
grep -q "SIGINT: the program closes without asking" zevudUDA.log || fail "SIGINT did not close the window as a stop"

# 3. Standard output and error closed.
"$binary" short.cp >&- 2>&- &
pid=$!
wait_window "Tarnwick - short.cp" 200 >/dev/null || fail "the window did not come up with its output closed"
for fd in 1 2; do
  target=$(readlink "/proc/$pid/fd/$fd" || true)
  [ "$target" = /dev/null ] || fail "descriptor $fd of a window started with it closed is ${target:-closed}, not /dev/null"
done
kill -TERM "$pid"
await_end SIGTERM
echo "window ignored signals: SIGHUP and SIGINT ignored at start stayed ignored and SIGTERM closed the window; SIGINT at its default closed it; closed standard descriptors were /dev/null"
