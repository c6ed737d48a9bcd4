#!/bin/sh
# Ctrl-C as a solve starts: the run ends as "status: stopped SECONDS (interrupted)" (exit 1), every time, never as a
# finished search, a killed process or a run that goes on.
# usage: interrupt_at_start.sh CLI THREADS DELAY RUNS [defence]
#   DELAY: seconds between the problem's announcement and SIGINT (sleep(1) syntax).
#   defence: the best-defence analysis (Black to move; THREADS is not used) instead of a solve.
cli="$1" threads="$2" delay="$3" runs="$4" mode="$5"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
# The start position has no mate in 12: only a stop ends this search.
fen="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
black="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    # The output of the run before must be gone before this one starts: its announcement would
    # send the signal before the new process has its handler.
    rm -f "$tmp/out" "$tmp/err"
    # The announcement is flushed as it is printed (no preloaded stdbuf: it would displace a
    # sanitizer's runtime).
    # The signals as a terminal hands them on: a script's background job starts with SIGINT
    # ignored, and the program keeps a signal ignored at its start.
    if [ "$mode" = defence ]; then
        env --default-signal=HUP,INT,TERM "$cli" solve --fen "$black" --mate 8 --defence >"$tmp/out" 2>"$tmp/err" &
    else
        env --default-signal=HUP,INT,TERM "$cli" solve --fen "$fen" --mate 12 --threads "$threads" >"$tmp/out" 2>"$tmp/err" &
    fi
    pid=$!
    waited=0
    until grep -Eq '^(problem|defence):' "$tmp/out" 2>/dev/null; do
        waited=$((waited + 1))
        if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -gt 20000 ]; then
            echo "run $i: no announcement"; cat "$tmp/out" "$tmp/err"; kill -KILL "$pid" 2>/dev/null; exit 1
        fi
        sleep 0.001
    done
    [ "$delay" = 0 ] || sleep "$delay"
    kill -INT "$pid"
    # A lost stop leaves the search running: give it 20 seconds, then fail.
    waited=0
    while kill -0 "$pid" 2>/dev/null && ! grep -q '^status:' "$tmp/out"; do
        waited=$((waited + 1))
        if [ "$waited" -gt 2000 ]; then
            echo "run $i (threads $threads, delay $delay): the stop was lost"; kill -KILL "$pid"; exit 1
        fi
        sleep 0.01
    done
    wait "$pid"
    rc=$?
    if [ "$rc" -ne 1 ] || ! grep -Eq '^status: stopped [0-9.]+ \(interrupted\)$' "$tmp/out" || ! grep -Eq '^(keys|refutations found before the stop): none$' "$tmp/out"; then
        echo "run $i (threads $threads, delay $delay): exit $rc"; cat "$tmp/out" "$tmp/err"; exit 1
    fi
done
echo "$runs runs stopped"
