#!/bin/sh
# solve --defence with verified tables answers from them, and names the same defences, ranked the
# same way and in the same order, as without any table file: KQK positions whose replies hold out
# equally long by the tables (the trials keep one of two, or both), and one with refutations.
# The tables are read for every reply whose position keeps no castling right by its line,
# whatever the board shows: the FEN gives none though king and rook stand on their squares, or a
# reply brings a rook into its corner. Such long defences are answered at once (a search of them
# would run for minutes).
set -eu
cli=$1
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
mkdir "$d/with" "$d/without"
(cd "$d/with" && "$cli" tables generate Q Qr R --dir . --threads 4 >/dev/null)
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

# Each answered from the tables within the minute.
from_tables() {
    fen=$1 n=$2
    out=$(cd "$d/with" && timeout 60 "$cli" solve --fen "$fen" --mate "$n" --defence 2>&1) || true
    if ! echo "$out" | grep -Eq '^best defence: .* \(#[0-9]+, from the tables\)$' ||
        ! echo "$out" | grep -q '^status: complete'; then
        echo "$fen #$n: not answered from the tables"; echo "$out"; exit 1
    fi
    echo "$out" | grep '^best defence:'
}
from_tables '4k3/7K/8/2r5/8/8/1Q6/8 b - - 0 1' 30
from_tables '4k3/7K/8/r7/8/8/1Q6/8 b - - 0 1' 30
from_tables '2r1k3/7K/8/8/1Q6/8/8/8 b - - 0 1' 40
from_tables '8/8/8/8/8/3k4/8/4K2R b - - 0 1' 20
from_tables '8/8/8/8/8/3k4/8/4K1R1 b - - 0 1' 20
# Where the search finishes, the same defences.
same '8/8/8/8/8/8/8/k3K2R b - - 0 1' 6
same '8/8/8/8/8/8/8/2k1K2R b - - 0 1' 6
same '8/8/8/8/8/8/8/1k2K2R b - - 0 1' 6
# A right the FEN gives is kept: the tables, which know none, stay out.
held=$(cd "$d/with" && "$cli" solve --fen '8/8/8/8/8/8/8/k3K2R b K - 0 1' --mate 6 --defence 2>&1)
echo "$held" | grep -q '^best defence: a1a2 a1b2 (#6, without a search)$'
