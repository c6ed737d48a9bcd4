#!/usr/bin/env bash
# The real window ended by a signal no handler can catch (SIGKILL, then SIGSEGV): the next start
# offers what the last autosave held and resumes it. Run in a built checkout, with DISPLAY naming
# an X display that has a window manager:
#   DISPLAY=:N bash .ci/window_autosave_after_signal.sh [build/release/ui/tarnwick]
# A long no-mate run with an autosave due after a minute (AutoSaveMinutes=1) and a small register
# (MaxMemRatioForTempReg=1, so that it fills and its clean-up, which writes the autosave, comes
# soon). The first window is killed once the autosave is there; the second start must ask
# whether to resume, resume on Yes (AutoSave.cp open, the set claimed by the new process) and is
# then ended by SIGSEGV; the third start must ask again, and on No opens the file it was given.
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
  echo "window autosave after a signal: $*" >&2
  wmctrl -l >&2 || true
  [ -f "$work/window.log" ] && tail -5 "$work/window.log" >&2
  exit 1
}
mkdir -p "$work/home" "$work/run" "$work/files"
chmod 700 "$work/run"
printf '1 #9\n{\n\tFEN: 8/pp1p4/rrbQ4/kp1n4/1p6/8/P1N5/K7\n}\n' > "$work/files/long.cp"
printf '[chess]\nAutoSaveMinutes=1\nMaxMemRatioForTempReg=1\n' > "$work/files/options.ini"
cd "$work/files"
set_dir="$work/files/SavedTmpRegisterData"

start_window() {
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb "$binary" long.cp >> "$work/window.log" 2>&1 &
  pid=$!
}
ini_pid() { sed -n 's/^ProcessId=//p' "$set_dir/AutoSave.tmpReg.ini" | tr -d '\r'; }
# Ends the window by signal $1 and checks that nothing caught it.
end_by() {
  local status=0
  kill -"$1" "$pid"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq $((128 + $2)) ] || fail "the window ended with status $status after SIG$1, not by the signal"
}

# 1. A run long enough for an autosave, then SIGKILL.
start_window
main=$(wait_window "Tarnwick - long.cp" 200) || fail "the window did not come up"
xdotool windowactivate --sync "$main" key F5
# A long problem on several threads: the engine's question about the thread count, answered
# with its default button.
if question=$(wait_window "^Question$" 150); then xdotool windowactivate --sync "$question" key Return; fi
for ((i = 0; i < 6000; ++i)); do [ -f "$set_dir/AutoSave.tmpReg" ] && break; sleep 0.1; done
[ -f "$set_dir/AutoSave.tmpReg" ] || fail "no autosave within ten minutes of solving"
sleep 1   # the ini and AutoSave.cp follow the register file
[ "$(ini_pid)" = "$pid" ] || fail "the autosave names process $(ini_pid), not the window's $pid"
grep -q "FEN: 8/pp1p4/rrbQ4/kp1n4/1p6/8/P1N5/K7" "$set_dir/AutoSave.cp" || fail "AutoSave.cp does not hold the run's position"
saved_size=$(stat -c %s "$set_dir/AutoSave.tmpReg")
killed=$pid
end_by KILL 9

# 2. The next start asks before its window comes up; Yes resumes the run from the set.
start_window
box=$(wait_window "^Information$" 200) || fail "no recovery question after SIGKILL"
xdotool search --name "Tarnwick - " >/dev/null 2>&1 && fail "the main window came up before the question"
[ -n "${TARNWICK_SCREENSHOT_DIR:-}" ] && import -window root "$TARNWICK_SCREENSHOT_DIR/autosave_offer.png" 2>/dev/null || true
xdotool windowactivate --sync "$box" key y
main=$(wait_window "Tarnwick - .*AutoSave\.cp$" 200) || fail "Yes did not open the autosaved problem"
for ((i = 0; i < 100; ++i)); do [ "$(ini_pid)" = "$pid" ] && break; sleep 0.1; done
[ "$(ini_pid)" = "$pid" ] || fail "the resumed set was not claimed by the new window (ini names $(ini_pid))"
[ -f "$set_dir/AutoSave.tmpReg" ] || fail "the resume moved the register file aside"
[ "$(stat -c %s "$set_dir/AutoSave.tmpReg")" = "$saved_size" ] || fail "the register file changed before the next autosave"
sleep 2   # the resumed run under way
end_by SEGV 11

# 3. After SIGSEGV the offer comes again; No opens the file the window was given.
start_window
box=$(wait_window "^Information$" 200) || fail "no recovery question after SIGSEGV"
xdotool windowactivate --sync "$box" key n
wait_window "Tarnwick - long.cp" 200 >/dev/null || fail "No did not open the given file"
[ -f "$set_dir/AutoSave.tmpReg" ] || fail "No removed the autosave"
end_by KILL 9
echo "window autosave after a signal: offered and resumed after SIGKILL (process $killed), offered again after SIGSEGV"
