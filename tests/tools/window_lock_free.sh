#!/bin/sh
# A command-line solve does not hold the window's one-instance lock: a window started meanwhile
# is the first instance (it opens its caches for writing). The solve keeps a lock of its own for
# the register pool fillers.
# usage: window_lock_free.sh CLI
cli="$1"
tmp=$(mktemp -d) || exit 1
trap 'kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run"
lock="$tmp/run/TarnwickSingleInstance-$(id -u).lock"
# The start position has no mate in 12: the solve runs until it is stopped.
# The signals as a terminal hands them on: a script's background job starts with SIGINT
# ignored, and the program keeps a signal ignored at its start.
env --default-signal=HUP,INT,TERM "$cli" solve --fen "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" --mate 12 --threads 1 \
    >"$tmp/out" 2>"$tmp/err" &
pid=$!
waited=0
until grep -q '^problem:' "$tmp/out" 2>/dev/null; do
    waited=$((waited + 1))
    if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -gt 20000 ]; then
        echo "the solve never announced its problem" >&2
        cat "$tmp/err" >&2
        exit 1
    fi
    sleep 0.01
done
# The announcement comes after the program's start-up, where any lock is taken.
if ! flock -n "$lock" true; then
    echo "a command-line solve holds the window's lock $lock" >&2
    exit 1
fi
kill -INT "$pid"
wait "$pid"
exit 0
