#!/bin/sh
# A stop signal that comes once a command's work has run to its end stopped nothing: the command
# reports its work as complete and exits as it would have without the signal, with no stop line.
# (A register load once printed its whole report and then "stopped (interrupted) while loading",
# exit 1; a listing printed whole was followed by the stop line too; a file run whose every
# problem was complete said "run stopped".) Each command is given work that ends with a moment
# of clearing up (the results or the problems it read are freed), the signal is sent once its
# last line is out, and the end is judged. A process already gone when the signal is sent is
# judged too: it must have ended as complete.
# usage: stop_after_the_work.sh CLI REGISTER   (REGISTER: a small register file of the old form)
cli="$1" register="$2"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/signal_waits.sh"
big_register "$register" "$tmp/big.tmpReg" || exit 1
# Half a million mates in one to list, and a file of one quick problem to solve and check.
awk 'BEGIN { print "UTF-8"; for (i = 1; i <= 500000; ++i) printf "%d #1 { FEN: 7k/5K2/6Q1/8/8/8/8/8 }\n", i }' \
    >"$tmp/many.cp" || exit 1
printf '1 #2 { FEN: 8/Q7/8/8/8/8/8/2k1K2R Answer: Qa7-f2 }\n' >"$tmp/one.cp"

# late SIGNAL LAST EXIT ARGS...: runs the command, sends the signal as soon as standard output
# holds a line matching LAST (the end of its work), and expects exit EXIT and no stop line.
# Standard output is made line-buffered (stdbuf), so that LAST is seen when it is written rather
# than when the process flushes it at its end.
late() {
    signal="$1" last="$2" want="$3"
    shift 3
    rm -f "$tmp/out" "$tmp/err"
    # stdbuf preloads its library ahead of a sanitizer build's runtime, which that runtime refuses
    # unless told the order is known.
    # The signals as a terminal hands them on: a script's background job starts with SIGINT
    # ignored, and the program keeps a signal ignored at its start.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" env --default-signal=HUP,INT,TERM stdbuf -oL "$cli" "$@" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    waited=0
    until grep -Eq "$last" "$tmp/out" 2>/dev/null; do
        waited=$((waited + 1))
        if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -gt 6000 ]; then break; fi
        sleep 0.01
    done
    kill -"$signal" "$pid" 2>/dev/null
    await_end "$pid" "$*: did not end"
    wait "$pid"
    rc=$?
    if [ "$rc" -ne "$want" ] || grep -q '^stopped (' "$tmp/out" || ! grep -Eq "$last" "$tmp/out"; then
        echo "$*, late SIG$signal: exit $rc (expected $want)"; tail -n 4 "$tmp/out" "$tmp/err"; exit 1
    fi
}

for signal in INT TERM; do
    late "$signal" '^  check: ' 0 register load "$tmp/big.tmpReg"
    late "$signal" '^500000 problems read$' 0 read "$tmp/many.cp"
    late "$signal" '^none of the 500000 problems has a link$' 0 links "$tmp/many.cp"
    late "$signal" '^summary: 1 complete, .*; run finished$' 0 solve "$tmp/one.cp"
    late "$signal" '^1 passed, 0 failed$' 0 regress "$tmp/one.cp"
    late "$signal" '^status: complete ' 0 solve --fen "8/Q7/8/8/8/8/8/2k1K2R w K - 0 1" --mate 2
done
echo "late signals stopped nothing"
