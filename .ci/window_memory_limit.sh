#!/usr/bin/env bash
# The real window under an address-space limit: a run whose engine step cannot get its memory
# ends failed with the error box, and the window goes on. Run in a built checkout, with DISPLAY
# naming an X display that has a window manager:
#   DISPLAY=:N bash .ci/window_memory_limit.sh [build/release/ui/tarnwick]
# The limit (RLIMIT_AS, as "ulimit -v" sets it) is put on the started window with prlimit, at its
# own size then plus 16 MiB: the window's start-up takes 0.85 to 1.2 GB of address space from one
# start to the next, so a fixed "ulimit -v" before the start either keeps the window from coming
# up or leaves a run its room. A search thread's stack alone takes more than what is left. glibc
# keeps no stacks of ended threads (they would be reused without a new mapping), so every run
# maps its threads afresh.
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/window_wait.sh"
binary="$(cd "$(dirname "${1:-build/release/ui/tarnwick}")" && pwd)/$(basename "${1:-build/release/ui/tarnwick}")"
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window under a memory limit: $*" >&2
  wmctrl -l >&2 || true
  exit 1
}
mkdir -p "$work/home" "$work/run" "$work/files"
chmod 700 "$work/run"
printf '1 #2\n{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n\tAnswer:  Ka6-b6,  Ne8-c7\n}\n' > "$work/files/limit.cp"
cd "$work/files"


HOME="$work/home" XDG_RUNTIME_DIR="$work/run" GLIBC_TUNABLES=glibc.pthread.stack_cache_size=0 \
  QT_QPA_PLATFORM=xcb "$binary" limit.cp > "$work/window.log" 2>&1 &
pid=$!
main=$(wait_window "Tarnwick - limit.cp" 200) || fail "the window did not come up"
sleep 1   # the start-up's last mappings
size_kb=$(awk '/^VmSize:/ {print $2}' "/proc/$pid/status")
prlimit --pid "$pid" --as=$(( (size_kb + 16384) * 1024 )):unlimited

xdotool windowactivate --sync "$main" key F5
if ! box=$(wait_window "An error occurred" 300); then
  kill -0 "$pid" 2>/dev/null && fail "no error box after F5 under the limit"
  wait "$pid" && status=0 || status=$?
  pid=""
  fail "the window ended (exit $status): $(tail -3 "$work/window.log")"
fi
kill -0 "$pid" 2>/dev/null || fail "the window ended: $(cat "$work/window.log")"
xdotool windowactivate --sync "$box" key Return
for ((i = 0; i < 50 && $(xdotool search --name "An error occurred" 2>/dev/null | wc -l) > 0; ++i)); do sleep 0.1; done
kill -0 "$pid" 2>/dev/null || fail "the window ended after the box: $(cat "$work/window.log")"
wmctrl -l | grep -q "Tarnwick - limit.cp" || fail "the main window is gone"
if grep -q "Engine has completed" ./*.log 2>/dev/null; then fail "the run under the limit completed"; fi

# The window goes on: with the limit lifted the same problem solves (the program log says so).
prlimit --pid "$pid" --as=unlimited:unlimited
xdotool windowactivate --sync "$main" key F5
for ((i = 0; i < 300; ++i)); do
  grep -q "Engine has completed: Ka6-b6" ./*.log 2>/dev/null && break
  sleep 0.1
done
grep -q "Engine has completed: Ka6-b6" ./*.log 2>/dev/null || fail "no solve after the limit was lifted"
kill -0 "$pid" 2>/dev/null || fail "the window ended after the second run"
echo "window under a memory limit: the run failed with the error box, the window went on and solved afterwards"
