#!/bin/sh
# The solve reads the verified tables of its working folder without being asked, says so, and
# gives the keys it gives without them; --tables off leaves them alone.
set -eu
cli=$1
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cd "$d"
"$cli" tables generate R --dir "$d" --threads 2 > /dev/null 2>&1
fen="k7/8/2K5/8/8/8/8/7R w - - 0 1"
solve() { "$cli" solve --fen "$fen" --mate 3 --all --quiet "$@"; }
# Without a table folder nothing is said about tables.
mkdir empty
(cd empty && solve > out 2> err)
! grep -q '^tables:' empty/err
solve > on.out 2> on.err
grep -q '^tables: [1-9][0-9]* verified tables in use' on.err
solve --tables off > off.out 2> off.err
! grep -q '^tables:' off.err
# Every key of the mate in three, the same with the tables, without them and without a folder.
grep '^keys:' on.out > on.keys
grep '^keys:' off.out > off.keys
grep '^keys:' empty/out > empty.keys
grep -q 'c6b6' on.keys
grep -q 'h1h8' on.keys
cmp on.keys off.keys
cmp on.keys empty.keys
# An explicit --tables in a folder without tables says that none are in use.
(cd empty && solve --tables 2> err2 > /dev/null)
grep -q '^tables: 0 verified tables in use' empty/err2
# A table whose file no longer matches its manifest is named with the reason, and the keys stay.
f=$(ls Precalc/R.precalc Precalc/*/R.precalc 2>/dev/null | head -n 1)
printf '\310' | dd of="$f" bs=1 seek=100 conv=notrunc 2> /dev/null
solve > bad.out 2> bad.err
grep -q "^tables: table \".*R.precalc\" not used: " bad.err
grep '^keys:' bad.out > bad.keys
cmp on.keys bad.keys
