#!/bin/sh
# A stop signal while solve, regress, read or links reads a large problem file ends the run within
# moments, saying that it stopped and why in one line on standard output, and nothing beside it on
# standard error (the signal once waited until the whole file was read, and ended read and links
# unsaid; later an error line said the same stop again).
# usage: stop_while_reading.sh CLI
cli="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/signal_waits.sh"
# Two million mates in one: several seconds of reading.
awk 'BEGIN { print "UTF-8"; for (i = 1; i <= 2000000; ++i) printf "%d #1 { FEN: 7k/5K2/6Q1/8/8/8/8/8 }\n", i }' \
    >"$tmp/many.cp" || exit 1
for command in solve regress read links; do
    for signal in TERM INT; do
        rm -f "$tmp/out" "$tmp/err"
        # The signals as a terminal hands them on: a script's background job starts with SIGINT
        # ignored, and the program keeps a signal ignored at its start.
        env --default-signal=HUP,INT,TERM "$cli" "$command" "$tmp/many.cp" >"$tmp/out" 2>"$tmp/err" &
        pid=$!
        await_handler "$pid" "$signal" "$command: no handler for SIG$signal after 10 s"
        sleep 0.5
        kill -"$signal" "$pid"
        # The read stops between chunks of the file or between problems: give it five seconds, then fail.
        waited=0
        while kill -0 "$pid" 2>/dev/null; do
            waited=$((waited + 1))
            if [ "$waited" -gt 500 ]; then
                echo "$command, SIG$signal: the stop was not served while reading"; kill -KILL "$pid"; exit 1
            fi
            sleep 0.01
        done
        wait "$pid"
        rc=$?
        case $signal in TERM) reason=terminated ;; *) reason=interrupted ;; esac
        if [ "$rc" -ne 1 ] || ! grep -qx "stopped ($reason) while reading $tmp/many.cp" "$tmp/out" ||
            grep -q 'reading was stopped' "$tmp/err"; then
            echo "$command, SIG$signal: exit $rc"; head -5 "$tmp/out" "$tmp/err"; exit 1
        fi
    done
done
echo "stops served while reading"
