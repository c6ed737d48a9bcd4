#!/bin/sh
# A stop while the root is prepared ends the run at once: a White pawn on the seventh rank against
# heavy Black material, #12, whose ordering of the first moves runs material searches of several
# seconds (the stop once waited for them, five seconds at one and at four threads, more in the
# best-defence analysis, whose preliminary copy of the problem heard no stop at all). SIGINT 0.2 s
# after the start; the run must say "status: stopped ... (interrupted)" and end within LIMIT
# seconds of the signal, a bound loose enough for a loaded machine.
# usage: stop_during_preparation.sh CLI THREADS|defence [LIMIT]
cli="$1" mode="$2" limit="${3:-1.5}"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/signal_waits.sh"
cd "$tmp" || exit 1
# The signals as a terminal hands them on: a script's background job starts with SIGINT
# ignored, and the program keeps a signal ignored at its start.
if [ "$mode" = defence ]; then
    env --default-signal=HUP,INT,TERM "$cli" solve --fen "nR1n4/1r3P1P/3b1K2/4pP2/6p1/1q6/3B1k2/1r6 b - - 0 1" --mate 12 --defence >out 2>err &
else
    env --default-signal=HUP,INT,TERM "$cli" solve --fen "nR1n4/1r3P1P/3b1K2/4pP2/6p1/1q6/3B1k2/1r6 w - e6 0 1" --mate 12 --threads "$mode" >out 2>err &
fi
pid=$!
await_handler "$pid" INT "the solve never caught SIGINT"
sleep 0.2
start=$(date +%s.%N)
kill -INT "$pid"
await_end "$pid" "$mode: the stop was lost"
end=$(date +%s.%N)
wait "$pid"
rc=$?
took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
if [ "$rc" -ne 1 ] || ! grep -Eq '^status: stopped [0-9.]+ \(interrupted\)$' out; then
    echo "$mode: exit $rc"; cat out err; exit 1
fi
if awk -v t="$took" -v l="$limit" 'BEGIN { exit !(t > l) }'; then
    echo "$mode: ended $took s after the signal (bound $limit s)"; cat out; exit 1
fi
echo "$mode: stopped $took s after the signal"
