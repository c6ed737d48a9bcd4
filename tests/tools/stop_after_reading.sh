#!/bin/sh
# A stop signal once solve or regress has read a large problem file and started on its problems
# ends the run within moments, whatever the number of problems left: the rest are counted as not
# run in one line that names the signal, never made from their texts or listed one by one (that
# took seconds for two million problems). A stop while the file is still read ends the run as
# promptly, with the line that says so; the times are measured in bench/stops/read_stops.py.
# usage: stop_after_reading.sh CLI
cli="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
total=2000000
awk -v n="$total" 'BEGIN { print "UTF-8"; for (i = 1; i <= n; ++i) printf "%d #1 { FEN: 7k/5K2/6Q1/8/8/8/8/8 }\n", i }' \
    >"$tmp/many.cp" || exit 1
now() { date +%s%N; }
. "$(dirname "$0")/signal_waits.sh"
for command in solve regress; do
    rm -f "$tmp/out" "$tmp/err"
    # The signals as a terminal hands them on: a script's background job starts with SIGINT
    # ignored, and the program keeps a signal ignored at its start.
    env --default-signal=HUP,INT,TERM "$cli" "$command" "$tmp/many.cp" >"$tmp/out" 2>"$tmp/err" &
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
    # Served between two problems.
    await_end "$pid" "$command: the stop was lost"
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
    # How soon is bench/stops' to measure (a shared machine makes any bound here flaky): what
    # shows the fault is the count above, the problems not run counted in one line, not listed.
    echo "$command: ended $ms ms after the signal, $taken problems taken"
done

# The handlers are set (the signal caught, not fatal) before the signal is sent.
caught() {
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [ -n "$mask" ] && [ $((0x$mask & 0x4002)) -eq $((0x4002)) ]  # SIGINT and SIGTERM
}
for command in solve regress; do
    for delay in 0.05 0.5 1; do
        rm -f "$tmp/out" "$tmp/err"
        env --default-signal=HUP,INT,TERM "$cli" "$command" "$tmp/many.cp" >"$tmp/out" 2>"$tmp/err" &
        pid=$!
        waited=0
        until caught "$pid"; do
            waited=$((waited + 1))
            if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -gt 6000 ]; then
                echo "$command: no handlers set"; kill -KILL "$pid" 2>/dev/null; exit 1
            fi
            sleep 0.01
        done
        sleep "$delay"
        kill -INT "$pid"
        await_end "$pid" "$command: the stop during the read was lost"
        wait "$pid"
        rc=$?
        if [ "$rc" -ne 1 ]; then echo "$command: exit $rc after a stop during the read"; tail -n 3 "$tmp/out" "$tmp/err"; exit 1; fi
        if grep -q "^stopped (interrupted) while reading $tmp/many.cp\$" "$tmp/out"; then
            # Nothing was started: the one line, and no error line saying the stop again.
            if [ "$(wc -l <"$tmp/out")" -ne 1 ] || grep -q 'reading was stopped' "$tmp/err"; then
                echo "$command: more than the stop line after a stop during the read"; head -3 "$tmp/out" "$tmp/err"; exit 1
            fi
            echo "$command: stopped while reading, $delay s after the handlers were set"
        elif grep -q '^stopped (interrupted) before problem [0-9]*: [0-9]* problems not run$' "$tmp/out"; then
            # The read may be over on a fast machine: the run then stops before a problem.
            echo "$command: the read was over $delay s after the handlers were set"
        else
            echo "$command: no stop line after a stop during the read"; tail -n 3 "$tmp/out" "$tmp/err"; exit 1
        fi
    done
done
