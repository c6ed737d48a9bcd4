#!/usr/bin/env bash
# The real window under an address-space limit while a long run searches with several threads:
# a search, a store or a split that cannot get its memory ends the run (failed, with the error
# box, or as the search ends when the register's clean-up made room; a search the small register
# slows down is stopped), and the window goes on.
# A thread-local object first touched deep in a search once registered its destructor then, and
# glibc ended the process when that small allocation failed; an allocation under a noexcept
# function ended it through std::terminate. Run in a built checkout, with DISPLAY naming an X
# display that has a window manager:
#   DISPLAY=:N bash .ci/window_memory_limit_threads.sh [build/release/ui/tarnwick] [MIB...]
# F5 on problem 2 (a #9 at four threads) of a file, the thread question answered No, once for
# each room given (default 300 500 700 MiB beyond the window's address space at the moment of
# F5, which prlimit sets on the running window as in window_memory_limit.sh).
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/window_wait.sh"
binary="$(cd "$(dirname "${1:-build/release/ui/tarnwick}")" && pwd)/$(basename "${1:-build/release/ui/tarnwick}")"
shift || true
rooms=("${@:-300 500 700}")
read -r -a rooms <<< "${rooms[*]}"
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window under a memory limit with threads: $*" >&2
  wmctrl -l >&2 || true
  [ -f "$work/window.log" ] && tail -5 "$work/window.log" >&2
  exit 1
}
alive() {
  kill -0 "$pid" 2>/dev/null && return 0
  local status=0
  wait "$pid" || status=$?
  pid=""
  fail "$1: the window ended (exit $status)"
}
# The window's processor time in clock ticks: a stopped run leaves it still (a stop before any
# key writes no line to the program log).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
mkdir -p "$work/home" "$work/run" "$work/files"
chmod 700 "$work/run"
printf '1 #2\n{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n}\n2 #9 THREADS 4\n{\n\tFEN: 8/1p1Rp2r/1Pn1P1p1/2pBk1P1/3pN1K1/3P2n1/3P4/3N4\n}\n' \
  > "$work/files/threads.cp"
cd "$work/files"

HOME="$work/home" XDG_RUNTIME_DIR="$work/run" GLIBC_TUNABLES=glibc.pthread.stack_cache_size=0 \
  QT_QPA_PLATFORM=xcb "$binary" threads.cp > "$work/window.log" 2>&1 &
pid=$!
main=$(wait_window "Tarnwick - threads.cp" 200) || fail "the window did not come up"
sleep 1
xdotool windowactivate --sync "$main" key ctrl+shift+Right
sleep 0.5

for room in "${rooms[@]}"; do
  size_kb=$(awk '/^VmSize:/ {print $2}' "/proc/$pid/status")
  prlimit --pid "$pid" --as=$(( (size_kb + room * 1024) * 1024 )):unlimited
  xdotool windowactivate --sync "$main" key F5
  if question=$(wait_window "^Question$" 100); then xdotool windowactivate --sync "$question" key n; fi
  # The run ends failed (the error box) or with its result. A search the small register slows
  # down is stopped after a minute and a half (the stop button) and must end as stopped.
  box=""
  for ((i = 0; i < 900; ++i)); do
    alive "$room MiB of room"
    box=$(xdotool search --name "^(An error occurred|Mate search result)$" 2>/dev/null | head -1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  if [ -n "$box" ]; then
    echo "$room MiB of room: $(xdotool getwindowname "$box")"
    xdotool windowactivate --sync "$box" key Return
    for ((i = 0; i < 50 && $(xdotool search --name "^(An error occurred|Mate search result)$" 2>/dev/null | wc -l) > 0; ++i)); do
      sleep 0.1
    done
  else
    # The start button under the board's left corner stops the run, as a user does.
    xdotool windowactivate --sync "$main" mousemove --window "$main" 25 505 click 1
    still=""
    for ((i = 0; i < 60; ++i)); do
      alive "$room MiB of room, stopped"
      before=$(cpu_ticks)
      sleep 0.5
      if (( $(cpu_ticks) - before < 10 )); then still=1; break; fi
    done
    [ -n "$still" ] || fail "$room MiB of room: the run did not stop"
    echo "$room MiB of room: still searching after 90 s, stopped"
  fi
  alive "$room MiB of room, after the box"
  wmctrl -l | grep -q "Tarnwick - threads.cp" || fail "$room MiB of room: the main window is gone"
  prlimit --pid "$pid" --as=unlimited:unlimited
done
echo "window under a memory limit with threads: every run ended and the window went on"
