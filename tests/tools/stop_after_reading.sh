#!/bin/sh
# A stop signal once solve or regress has read a large problem file and started on its problems
# ends the run within moments, whatever the number of problems left: the rest are counted as not
# run in one line that names the signal, never made from their texts or listed one by one (that
# took seconds for two million problems).
# usage: stop_after_reading.sh CLI
cli="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
total=2000000
awk -v n="$total" 'BEGIN { print "UTF-8"; for (i = 1; i <= n; ++i) printf "%d #1 { FEN: 7k/5K2/6Q1/8/8/8/8/8 }\n", i }' \
    >"$tmp/many.cp" || exit 1
now() { date +%s%N; }
for command in solve regress; do
    rm -f "$tmp/out" "$tmp/err"
    "$cli" "$command" "$tmp/many.cp" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    # The first problem's line: the read is over (a loaded machine may take a minute to get there).
    waited=0
    until grep -q '^problem 1:' "$tmp/out" 2>/dev/null; do
        waited=$((waited + 1))
        if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -gt 6000 ]; then
            echo "$command: no problem started"; head -5 "$tmp/out" "$tmp/err"; kill -KILL "$pid" 2>/dev/null; exit 1
        fi
        sleep 0.01
    done
    start=$(now)
    kill -TERM "$pid"
    # Served between two problems: give it 20 seconds before it counts as lost.
    waited=0
    while kill -0 "$pid" 2>/dev/null; do
        waited=$((waited + 1))
        if [ "$waited" -gt 2000 ]; then echo "$command: the stop was lost"; kill -KILL "$pid"; exit 1; fi
        sleep 0.01
    done
    ms=$((($(now) - start) / 1000000))
    wait "$pid"
    rc=$?
    line=$(grep '^stopped (terminated) before problem [0-9]*: [0-9]* problems not run$' "$tmp/out")
    if [ "$rc" -ne 1 ] || [ -z "$line" ]; then
        echo "$command: exit $rc, no line for the problems not run"; tail -n 3 "$tmp/out" "$tmp/err"; exit 1
    fi
    # The problems taken before the signal landed, and every other one counted: all of them.
    taken=$(grep -c '^problem [0-9]*:' "$tmp/out")
    left=$(echo "$line" | sed 's/^.*: \([0-9]*\) problems not run$/\1/')
    if [ "$taken" -gt 100000 ] || [ $((taken + left)) -ne "$total" ]; then
        echo "$command: $taken problems listed, $left counted as not run, of $total"; tail -n 3 "$tmp/out"; exit 1
    fi
    case $command in
    solve) grep -q '; run stopped$' "$tmp/out" ;;
    regress) grep -q ' not run (stopped)$' "$tmp/out" ;;
    esac || { echo "$command: the summary does not say the run stopped"; tail -n 3 "$tmp/out"; exit 1; }
    # Generous on a busy machine: the stop is served between problems of a millisecond.
    if [ "$ms" -gt 2000 ]; then echo "$command: the run ended $ms ms after the signal"; exit 1; fi
    echo "$command: ended $ms ms after the signal, $taken problems taken"
done
