#!/bin/sh
# tables generate that cannot write its files (here a file-size limit, as a full disk would) says
# which file and why, exits 1 and leaves no save marker; with room again the same command makes
# the table.
# usage: tables_write_failure.sh CLI
cli="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
fail() { echo "$1"; echo "--- stdout"; cat out 2>/dev/null; echo "--- stderr"; cat err 2>/dev/null; exit 1; }

(ulimit -f 2; exec "$cli" tables generate Q --threads 2) >out 2>err
[ $? -eq 1 ] || fail "a run that cannot write exits 1"
grep -q 'cannot write ".*Precalc/.*" (File too large' err || fail "no file and reason"
ls Precalc | grep -q 'SAVE_PENDING' && fail "a save marker is left"
"$cli" tables generate Q --threads 2 >out 2>err || fail "the run with room again"
grep -q 'longest mate #10' out || fail "longest mate"
ls Precalc | grep -q 'SAVE_PENDING\|\.iter' && fail "working files left after the table was made"
# The scorer's no-move table from the P table made with room.
"$cli" tables generate P --threads 2 >out 2>err || fail "P"
(ulimit -f 1; exec "$cli" tables generate --no-move --threads 2) >out 2>err
[ $? -eq 1 ] || fail "a no-move table that cannot be written exits 1"
grep -q 'cannot write ".*P_no_move.*" (File too large' err || fail "no-move: no file and reason"
ls CustomPrecalc | grep -q 'P_no_move' && fail "a part of the no-move table is left"
exit 0
