#!/bin/sh
# Ctrl-C while `solve --defence --all` ranks the equally long defences (33 replies, each mated in
# five; the trials take seconds) names no best: the best-defence line says first that the ranking
# was stopped and lists the 33 as not ranked, no verdict follows, the status is stopped, exit 1.
# The signal is sent at a few moments until one lands in the ranking (a busy machine may still be
# in the search before it); a stop that lands there and names a best fails at once.
# usage: defence_ranking_stopped.sh CLI
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
fen="5N2/r1r1p2q/3pPbp1/1b1n2Pn/5kPP/3p1N1K/4pQBN/8 b - - 0 1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/signal_waits.sh"
cd "$tmp" || exit 1
for delay in 2 3 1.5 4 1 5 0.7 6; do
    # The signals as a terminal hands them on: a script's background job starts with SIGINT
    # ignored, and the program keeps a signal ignored at its start.
    env --default-signal=HUP,INT,TERM "$cli" solve --fen "$fen" --mate 5 --defence --all --tables off >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    await_handler "$pid" INT "no handler for SIGINT after 10 s"
    sleep "$delay"
    kill -INT "$pid" 2>/dev/null
    await_end "$pid" "the stop was not served"
    wait "$pid"
    rc=$?
    line=$(grep '^best defence:' "$tmp/out")
    if grep -q '^status: complete' "$tmp/out"; then continue; fi   # the whole run ended first
    if [ -z "$line" ]; then continue; fi                            # stopped in the search
    if [ "$line" = 'best defence: none (stopped while the longest defences were searched)' ]; then
        # Stopped before the ranking, after the search: its answer stands, no defence named.
        if [ "$rc" -ne 1 ] || grep -q '^result:' "$tmp/out" || ! grep -q '^refutations: none$' "$tmp/out" ||
            ! grep -q '^status: stopped .* (interrupted)$' "$tmp/out"; then
            echo "stopped before the ranking after ${delay} s: exit $rc"; cat "$tmp/out"; exit 1
        fi
        continue
    fi
    prefix='best defence: none (stopped while ranking the equally long defences); the longest replies, not ranked: '
    case $line in
    "$prefix"*) ;;
    *) echo "a stopped ranking named a best: $line"; cat "$tmp/out"; exit 1 ;;
    esac
    set -- ${line#"$prefix"}
    if [ "$#" -ne 33 ] || [ "$1" != e2e1q ] || [ "$rc" -ne 1 ] || grep -q '^result:' "$tmp/out" ||
        ! grep -q '^status: stopped .* (interrupted)$' "$tmp/out"; then
        echo "stopped after ${delay} s: exit $rc"; cat "$tmp/out"; exit 1
    fi
    echo "stopped while ranking after ${delay} s: no best named, the 33 listed unranked"
    exit 0
done
echo "no stop landed in the ranking"
cat "$tmp/out"
exit 1
