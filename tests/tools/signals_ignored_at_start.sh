#!/bin/sh
# A stop signal ignored when the program starts stays ignored, the convention nohup and a script's
# background jobs rely on: under nohup in a script's background (SIGHUP and SIGINT ignored) and
# after "trap '' INT", neither stops a solve (it once stopped with "status: stopped (hangup)");
# SIGTERM, at its default, still stops it and names the stop. A table generation keeps them ignored
# too. The waits are for the program's own handler of SIGTERM.
# usage: signals_ignored_at_start.sh CLI
cli="$1"
. "$(dirname "$0")/signal_waits.sh"
tmp=$(mktemp -d) || exit 1
pid=""
# A run left going by a failure is ended with the test.
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
export HOME="$tmp"
# The start position has no mate in 12: only a stop ends this search.
fen="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

# ignored_mask PID: SigIgn of PID, as a number.
ignored_mask() { echo $((0x$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$1/status"))); }

# kept CASE PID LINE: PID ignores SIGHUP and SIGINT, runs on after them, and SIGTERM then ends it
# with exit 1 and a standard output line matching LINE.
kept() {
    await_handler "$2" TERM "$1: no handler for SIGTERM after 10 s"
    mask=$(ignored_mask "$2")
    [ $((mask & 1)) -ne 0 ] && [ $((mask & 2)) -ne 0 ] || { echo "$1: SIGHUP and SIGINT not ignored (SigIgn $mask)"; exit 1; }
    kill -HUP "$2"
    kill -INT "$2"
    # SIGTERM comes after them: a run that took either would have stopped on it and named it.
    kill -TERM "$2"
    await_end "$2" "$1: SIGTERM did not end it"
    wait "$2"
    rc=$?
    if [ "$rc" -ne 1 ] || ! grep -Eq "$3" out; then echo "$1: exit $rc"; cat out err; exit 1; fi
}

nohup "$cli" solve --fen "$fen" --mate 12 --threads 1 >out 2>err &
pid=$!
kept "solve under nohup" $pid '^status: stopped [0-9.]+ \(terminated\)$'

sh -c "trap '' HUP INT; exec \"\$0\" solve --fen \"\$1\" --mate 12 --threads 2" "$cli" "$fen" >out 2>err &
pid=$!
kept "solve after trap '' HUP INT" $pid '^status: stopped [0-9.]+ \(terminated\)$'

nohup "$cli" tables generate Qr --threads 2 >out 2>err &
pid=$!
kept "tables generate under nohup" $pid '^stopped \(terminated\) while generating Qr$'
echo "signals ignored at the start stayed ignored; SIGTERM stopped each run"
