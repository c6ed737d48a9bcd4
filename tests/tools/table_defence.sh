#!/bin/sh
# solve --defence with verified tables answers from them, and names the same defences, ranked the
# same way and in the same order, as without any table file: KQK positions whose replies hold out
# equally long by the tables (the trials keep one of two, or both), and one with refutations.
set -eu
cli=$1
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
mkdir "$d/with" "$d/without"
(cd "$d/with" && "$cli" tables generate Q --dir . --threads 2 >/dev/null)
fen='8/k7/3K4/3Q4/8/8/8/8 b - - 0 1'
with=$(cd "$d/with" && "$cli" solve --fen "$fen" --mate 4 --defence 2>&1)
without=$(cd "$d/without" && "$cli" solve --fen "$fen" --mate 4 --defence 2>&1)
echo "$with"
echo "$without"
echo "$with" | grep -q '^best defence: a7b6 (#3, from the tables)$'
echo "$without" | grep -q '^best defence: a7b6$'
echo "$with" | grep -q '^status: complete'
echo "$without" | grep -q '^status: complete'

# The same list in the same order, and the same refutations, with and without the tables.
same() {
    fen=$1 n=$2
    w=$(cd "$d/with" && "$cli" solve --fen "$fen" --mate "$n" --defence 2>/dev/null | grep -E '^(best defence|refutations):' | sed 's/ (#[0-9]*, from the tables)//')
    wo=$(cd "$d/without" && "$cli" solve --fen "$fen" --mate "$n" --defence 2>/dev/null | grep -E '^(best defence|refutations):')
    if [ "$w" != "$wo" ]; then
        echo "$fen #$n: with the tables"; echo "$w"; echo "without"; echo "$wo"; exit 1
    fi
}
same '8/8/3k4/1K4Q1/8/8/8/8 b - - 0 1' 4
same '8/8/8/2K3Q1/8/8/8/2k5 b - - 0 1' 4
same '8/k7/8/1K4Q1/8/8/8/8 b - - 0 1' 3
same '8/8/8/4k3/8/8/1Q6/K7 b - - 0 1' 9
