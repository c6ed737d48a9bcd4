#!/usr/bin/env bash
# The real window's all-keys run (Shift+F5) ended by SIGKILL once its autosave is there, resumed at
# the next start, and stopped after the resumed run has saved again. Run in a built checkout, with
# DISPLAY naming an X display that has a window manager:
#   DISPLAY=:N bash .ci/window_resume_all_keys.sh [build/release/ui/tarnwick]
# 1. The set records the run's request: AutoSave.cp asks for every key, the ini says AllSolutions=1.
# 2. Yes at the next start resumes it as a run for every key; its own autosave rewrites AutoSave.cp,
#    the file the window has open, and still asks for every key.
# 3. Escape stops the run; the window takes its own write for no outside change (no box about a
#    file changed by another program) and a close with nothing edited asks nothing.
# About three minutes: each autosave is due a minute after the last (AutoSaveMinutes=1).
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
  echo "window resume of an all-keys run: $*" >&2
  wmctrl -l >&2 || true
  [ -f "$work/files/zevudUDA.log" ] && tail -8 "$work/files/zevudUDA.log" >&2
  [ -f "$work/window.log" ] && tail -5 "$work/window.log" >&2
  exit 1
}
mkdir -p "$work/home" "$work/run" "$work/files"
chmod 700 "$work/run"
# A long all-keys run (several keys, far more than the test waits), a register small enough to fill
# and be cleaned up (which writes the autosave) soon.
printf '1 #8\n{\n\tFEN: 1K1R4/Bp1Np2B/4p3/2pkN2p/1q1p4/1r1p3n/2P2Pn1/b2R4\n}\n' > "$work/files/l34.cp"
printf '[chess]\nAutoSaveMinutes=1\nAutoSaveMB=8\nMaxMemRatioForTempReg=1\n' > "$work/files/options.ini"
cd "$work/files"
set_dir="$work/files/SavedTmpRegisterData"
start_window() {
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb "$binary" l34.cp >> "$work/window.log" 2>&1 &
  pid=$!
}
ini_key() { sed -n "s/^$1=//p" "$set_dir/AutoSave.tmpReg.ini" | tr -d '\r'; }
# Waits (up to ten minutes) for AutoSave.tmpReg to be there and to be another file than inode $1.
wait_autosave() {
  local i
  for ((i = 0; i < 6000; ++i)); do
    [ -f "$set_dir/AutoSave.tmpReg" ] && [ "$(stat -c %i "$set_dir/AutoSave.tmpReg")" != "$1" ] && break
    sleep 0.1
  done
  [ -f "$set_dir/AutoSave.tmpReg" ] && [ "$(stat -c %i "$set_dir/AutoSave.tmpReg")" != "$1" ] || return 1
  sleep 1   # the ini and AutoSave.cp follow the register file
}
asks_every_key() {
  [ "$(head -1 "$set_dir/AutoSave.cp")" = "1 #8 AllSolutions" ] ||
    fail "$1: AutoSave.cp asks for one key: $(head -1 "$set_dir/AutoSave.cp")"
  [ "$(ini_key AllSolutions)" = 1 ] || fail "$1: the ini says AllSolutions=$(ini_key AllSolutions)"
}

# 1. Shift+F5, the first autosave, SIGKILL.
start_window
main=$(wait_window "Tarnwick - l34.cp" 200) || fail "the window did not come up"
xdotool windowactivate --sync "$main" key shift+F5
if question=$(wait_window "^Question$" 150); then xdotool windowactivate --sync "$question" key Return; fi
wait_autosave none || fail "no autosave within ten minutes of solving"
asks_every_key "the first run's autosave"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# 2. Yes resumes it; the resumed run saves again.
start_window
box=$(wait_window "^Information$" 200) || fail "no recovery question after SIGKILL"
xdotool windowactivate --sync "$box" key y
main=$(wait_window "Tarnwick - .*AutoSave\.cp$" 200) || fail "Yes did not open the autosaved problem"
for ((i = 0; i < 100; ++i)); do [ "$(ini_key ProcessId)" = "$pid" ] && break; sleep 0.1; done
[ "$(ini_key ProcessId)" = "$pid" ] || fail "the resumed set was not claimed by the new window"
wait_autosave "$(stat -c %i "$set_dir/AutoSave.tmpReg")" || fail "the resumed run saved nothing within ten minutes"
asks_every_key "the resumed run's autosave"

# 3. Escape stops the run (its normal end moves the register aside); no box follows, and a close
#    with nothing edited ends the window without a question.
xdotool windowactivate --sync "$main" key Escape
for ((i = 0; i < 600; ++i)); do [ -f "$set_dir/AutoSave.tmpReg" ] || break; sleep 0.1; done
[ -f "$set_dir/AutoSave.tmpReg" ] && fail "Escape did not end the resumed run within a minute"
# The open file is looked at every second while nothing is solved: a box would be up by then.
for ((i = 0; i < 50; ++i)); do
  for name in "^Question$" "^Information$"; do
    xdotool search --name "$name" >/dev/null 2>&1 && {
      [ -n "${TARNWICK_SCREENSHOT_DIR:-}" ] && import -window root "$TARNWICK_SCREENSHOT_DIR/resume_box.png" 2>/dev/null || true
      fail "a box ($name) came up after the resumed run: the window took its own autosave for another program's write"
    }
  done
  sleep 0.1
done
xdotool windowactivate --sync "$main" key alt+F4
for ((i = 0; i < 150; ++i)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  [ -n "${TARNWICK_SCREENSHOT_DIR:-}" ] && import -window root "$TARNWICK_SCREENSHOT_DIR/resume_close.png" 2>/dev/null || true
  fail "Alt+F4 with nothing edited did not end the window (a question about its own autosave file?)"
fi
wait "$pid" || fail "the window ended with a failure status"
pid=""
echo "window resume of an all-keys run: recorded, resumed for every key, its own autosave no outside change"
