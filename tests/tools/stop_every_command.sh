#!/bin/sh
# A stop signal ends every command alike: one line on standard output naming the signal and what
# the command was doing, and exit 1; never a process killed by the signal, nor a stop said as a
# fault of the user's file (a register read cut short once read as "refused: it does not read as a
# register file").
# usage: stop_every_command.sh CLI REGISTER   (REGISTER: a small register file of the old form)
cli="$1" register="$2"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/signal_waits.sh"
big_register "$register" "$tmp/big.tmpReg" || exit 1
start="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

# stopped SIGNAL ACTIVITY ARGS...: runs the command, sends the signal once its handler is set and
# a moment has passed, and checks the end.
stopped() {
    signal="$1" activity="$2"
    shift 2
    rm -f "$tmp/out" "$tmp/err"
    # The signals as a terminal hands them on: a script's background job starts with SIGINT
    # ignored, and the program keeps a signal ignored at its start.
    env --default-signal=HUP,INT,TERM "$cli" "$@" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    case $signal in TERM) reason=terminated ;; HUP) reason=hangup ;; *) reason=interrupted ;; esac
    await_handler "$pid" "$signal" "$*: no handler for SIG$signal after 10 s"
    sleep 0.3
    kill -"$signal" "$pid"
    await_end "$pid" "$*, SIG$signal: the stop was not served"
    wait "$pid"
    rc=$?
    if [ "$rc" -ne 1 ] || [ "$(tail -n 1 "$tmp/out")" != "stopped ($reason) while $activity" ] ||
        grep -q 'refused\|solving without it' "$tmp/err"; then
        echo "$*, SIG$signal: exit $rc"; tail -n 3 "$tmp/out" "$tmp/err"; exit 1
    fi
}

for signal in INT TERM HUP; do
    stopped "$signal" "generating RB" tables generate RB --dir "$tmp/tables-$signal" --threads 2
    stopped "$signal" "counting perft 9" perft "$start" 9
    stopped "$signal" "counting perft 9" perft "$start" 9 --divide
    stopped "$signal" "loading $tmp/big.tmpReg" register load "$tmp/big.tmpReg"
    stopped "$signal" "loading $tmp/big.tmpReg" solve --fen "$start" --mate 12 --register-load "$tmp/big.tmpReg"
done
echo "every command stopped with its line"
