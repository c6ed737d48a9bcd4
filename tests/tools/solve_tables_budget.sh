#!/bin/sh
# Each problem of a solved file sets its own tables up: "NoGlobReg" and "GlobRegMB 0" solve it
# without them, "GlobRegMB N" gives them N MiB, no word the options' share; the keys stay the same.
set -eu
cli=$1
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cd "$d"
"$cli" tables generate R --dir "$d" --threads 2 > /dev/null 2>&1
cat > p.cp <<'END'
UTF-8

1 #3
{
	FEN: k7/8/2K5/8/8/8/8/7R
}

2 #3 GlobRegMB 1
{
	FEN: k7/8/2K5/8/8/8/8/7R
}

3 #3 NoGlobReg
{
	FEN: k7/8/2K5/8/8/8/8/7R
}

4 #3 GlobRegMB 0
{
	FEN: k7/8/2K5/8/8/8/8/7R
}

5 #3 GlobRegMB 7
{
	FEN: k7/8/2K5/8/8/8/8/7R
}
END
"$cli" solve p.cp --all --quiet > out 2> err
grep '^tables:' err > notes
# The first problem keeps the set read at the start; the others change it and say so.
test "$(sed -n 1p notes | grep -c '^tables: [1-9][0-9]* verified tables in use$')" = 1
test "$(sed -n 2p notes | grep -c '^tables: [1-9][0-9]* verified tables in use, 1 MiB of memory for problem 2$')" = 1
test "$(sed -n 3p notes)" = "tables: 0 verified tables in use for problem 3"
test "$(sed -n 4p notes | grep -c '^tables: [1-9][0-9]* verified tables in use, 7 MiB of memory for problem 5$')" = 1
test "$(wc -l < notes)" = 4
# Every problem gives every key of the mate in three.
test "$(grep -c '^keys:' out)" = 5
test "$(grep '^keys:' out | sort -u | wc -l)" = 1
grep -q 'c6b6' out
grep -q '^summary: 5 complete' out
