# Sourced by the window scripts of CI: waits up to $2 tenths of a second for a window whose name
# matches $1 (xdotool's pattern) and prints its id; fails when none comes.
wait_window() {
  local i id
  for ((i = 0; i < $2; ++i)); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
