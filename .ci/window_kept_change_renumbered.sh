#!/usr/bin/env bash
# The real window ended by SIGTERM with problem 1 changed; another program then deletes problem 1
# and renumbers problem 2 as 1. Run in a built checkout, with DISPLAY naming an X display that has
# a window manager:
#   DISPLAY=:N bash .ci/window_kept_change_renumbered.sh [build/release/ui/tarnwick]
# At the next start Yes to the offer does not put the kept change onto the problem that now has its
# number: the window asks first (its own box, under the window manager), Enter keeps both, and
# Ctrl+S (Yes to its question about the file changed since) writes the other program's problem 1
# whole with the kept one beside it.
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
  echo "window kept change, renumbered outside: $*" >&2
  wmctrl -l >&2 || true
  [ -f "$work/files/zevudUDA.log" ] && tail -8 "$work/files/zevudUDA.log" >&2
  [ -f "$work/window.log" ] && tail -5 "$work/window.log" >&2
  exit 1
}
mkdir -p "$work/home" "$work/run" "$work/files"
chmod 700 "$work/run"
# Nothing on the h file: Ctrl+R (a shift to the right) keeps every man.
printf '1 #2\n{\n\tDescription: First\n\tFEN: 4k3/8/4K3/8/8/8/8/R7\n}\n\n2 #2\n{\n\tDescription: Second\n\tFEN: k7/8/2K5/8/8/8/8/6R1\n}\n' \
  > "$work/files/kept.cp"
cd "$work/files"
start_window() {
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb "$binary" kept.cp >> "$work/window.log" 2>&1 &
  pid=$!
}
end_by_term() {
  local i
  kill -TERM "$pid"
  for ((i = 0; i < 150; ++i)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the window still runs 15 s after SIGTERM"
  wait "$pid" || true
  pid=""
}

# 1. Problem 1 shifted, SIGTERM: the change is kept.
start_window
main=$(wait_window "Tarnwick - kept.cp" 200) || fail "the window did not come up"
xdotool windowactivate --sync "$main" key ctrl+r
sleep 0.5
end_by_term
ls SavedTmpRegisterData/Unsaved-*.cp >/dev/null 2>&1 || fail "SIGTERM kept no set"

# 2. Another program deletes problem 1 and renumbers 2 as 1.
printf '1 #2\n{\n\tDescription: Second\n\tFEN: k7/8/2K5/8/8/8/8/6R1\n}\n' > kept.cp
cp kept.cp "$work/outside.cp"

# 3. The next start: Yes to the offer, then the question about problem 1, which Enter answers.
start_window
offer=$(wait_window "^Question$" 200) || fail "no offer of the kept change"
xdotool windowactivate --sync "$offer" key y
for ((i = 0; i < 100; ++i)); do
  box=$(xdotool search --name "^Question$" 2>/dev/null | grep -vx "$offer" | head -1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "Yes put the kept change on the file's new problem 1 without asking"
[ -n "${TARNWICK_SCREENSHOT_DIR:-}" ] && import -window root "$TARNWICK_SCREENSHOT_DIR/kept_change_renumbered.png" 2>/dev/null || true
cmp -s kept.cp "$work/outside.cp" || fail "the question came after the file was written"
xdotool windowactivate --sync "$box" key Return
main=$(wait_window "Tarnwick - kept.cp" 200) || fail "the kept change did not open on kept.cp"
xdotool windowactivate --sync "$main" key ctrl+s
save=$(wait_window "^Question$" 100) || fail "Ctrl+S did not ask about the file changed since the signal"
xdotool windowactivate --sync "$save" key y
for ((i = 0; i < 50; ++i)); do grep -q "FEN: 5k2/8/5K2/8/8/8/8/1R6" kept.cp && break; sleep 0.1; done
grep -q "FEN: 5k2/8/5K2/8/8/8/8/1R6" kept.cp || fail "Ctrl+S did not write the kept change"
grep -Pzq '\n1 #2\n\{\n\tDescription: Second\n\tFEN: k7/8/2K5/8/8/8/8/6R1\n' kept.cp ||
  fail "the other program's problem 1 is not in the file as it left it"
end_by_term
ls SavedTmpRegisterData/Unsaved-*.cp >/dev/null 2>&1 && fail "SIGTERM after the save kept a set"
echo "window kept change, renumbered outside: asked, both kept and saved"
