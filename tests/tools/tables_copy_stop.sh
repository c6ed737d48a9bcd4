#!/bin/sh
# A stop signal while tables generate writes a table's ".lz4" copy ends that write: the run says it
# was stopped, with the first signal's name (a second one during the write does not rename it),
# and exits 1; the table itself stands (its data file and manifest), no copy or temporary file is
# left, and the next run makes the copy.
# usage: tables_copy_stop.sh CLI
cli="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
fail() { echo "$1"; echo "--- stdout"; cat out 2>/dev/null; echo "--- stderr"; cat err 2>/dev/null; ls -la Precalc; exit 1; }

# Nn: a table of 2.6 MB made in about a second; its copy is packed and checked for about a tenth of
# a second after the table's manifest is written.
# The signals as a terminal hands them on: a script's background job starts with SIGINT
# ignored, and the program keeps a signal ignored at its start.
env --default-signal=HUP,INT,TERM "$cli" tables generate Nn --threads 4 >out 2>err &
pid=$!
sent=0
while kill -0 "$pid" 2>/dev/null; do
    if [ -e Precalc/Nn_.precalc.manifest ]; then
        kill -INT "$pid"
        sleep 0.02
        kill -TERM "$pid" 2>/dev/null
        sent=1
        break
    fi
done
wait "$pid"
rc=$?
[ "$sent" -eq 1 ] || fail "the table's manifest was never seen"
[ "$rc" -eq 1 ] || fail "exit $rc, not 1, for a stop during the copy"
grep -qx 'stopped (interrupted) while generating Nn' out || fail "no stop line naming the first signal"
grep -q '^made Nn$' err && fail "the table is said to be made"
[ -s Precalc/Nn_.precalc ] && [ -e Precalc/Nn_.precalc.manifest ] || fail "the table itself was not kept"
[ -e Precalc/Nn_.precalc.lz4 ] && fail "a copy is left"
ls -A Precalc | grep -q 'tmp' && fail "a temporary file is left"

"$cli" tables generate Nn --threads 4 >out 2>err || fail "the next run"
[ -s Precalc/Nn_.precalc.lz4 ] && [ -e Precalc/Nn_.precalc.lz4.manifest ] || fail "the next run made no copy"
"$cli" tables list >out 2>err || fail "list"
grep -q '^Nn .*verified' out || fail "the table is not listed as verified"
exit 0
