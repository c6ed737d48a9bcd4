#!/usr/bin/env bash
# The real window started in a working folder named with Polish and Ukrainian letters, in the C
# locale, as a user's shell starts it. Run in a built checkout, with DISPLAY naming an X display
# that has a window manager:
#   DISPLAY=:N bash .ci/window_names_outside_ascii.sh [build/release/ui/tarnwick]
# 1. Without an argument the window comes up on the folder's default problem file (made from the
#    template) and closes with status 0.
# 2. Named on the command line, a file zadania_ś.cp opens; a shift (Ctrl+R) and Ctrl+S write it.
# 3. The same for a name that is no UTF-8 (a Latin-1 byte): the file of those very bytes is written.
# No run leaves a file-system error on its standard error or in the log.
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/window_wait.sh"
binary="$(cd "$(dirname "${1:-build/release/ui/tarnwick}")" && pwd)/$(basename "${1:-build/release/ui/tarnwick}")"
tmp=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
work="$tmp/zadań/задачі"
mkdir -p "$work" "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
cd "$work"
fail() {
  echo "window in a folder named outside ASCII: $*" >&2
  wmctrl -l >&2 || true
  [ -f "$tmp/window.log" ] && tail -5 "$tmp/window.log" >&2
  exit 1
}
start_window() {
  HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" LANG=C LC_ALL=C QT_QPA_PLATFORM=xcb "$binary" "$@" >> "$tmp/window.log" 2>&1 &
  pid=$!
}
close_window() {
  local status=0 i
  xdotool windowactivate --sync "$1" key alt+F4
  for ((i = 0; i < 150; ++i)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the window still runs 15 s after Alt+F4"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the window ended with status $status"
}
problem='UTF-8\n\n1 #2\n{\n\tFEN: B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8\n}\n'
shifted='FEN: 1B1R4/4p3/3bp3/5k2/3P3K/3P2B1/6R1/8'

# 1. The default problem file of the folder.
start_window
main=$(wait_window "myChessProblems.cp" 200) || fail "the window did not come up without an argument"
close_window "$main"
[ -f myChessProblems.cp ] || fail "no default problem file in the folder"

# 2 and 3. A file named so, then a name that is no UTF-8: shifted and saved.
for name in zadania_ś.cp "$(printf 'zadania_\351.cp')"; do
  printf "$problem" > "$name"
  start_window "$name"
  main=$(wait_window "^Tarnwick - .*zadania_" 200) || fail "the window did not come up on $name"
  xdotool windowactivate --sync "$main" key ctrl+r
  sleep 0.5
  xdotool windowactivate --sync "$main" key ctrl+s
  for ((i = 0; i < 100; ++i)); do grep -q "$shifted" "$name" && break; sleep 0.1; done
  grep -q "$shifted" "$name" || fail "Ctrl+S did not write the shift into $name"
  close_window "$main"
done
if grep -qi 'filesystem error\|cannot convert' "$tmp/window.log" zevudUDA.log; then fail "a file-system error was said"; fi
echo "the window in a folder named outside ASCII: started, opened, saved"
