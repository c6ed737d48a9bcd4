#!/bin/sh
# solve --defence reads the verified tables for every reply whose position keeps no castling right
# by its line, whatever the board shows: the FEN gives none though king and rook stand on their
# squares, or a reply brings a rook into its corner. Such long defences are answered from the
# tables at once (a search of them would run for minutes), and where a search finishes, it names
# the same defences.
set -eu
cli=$1
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
mkdir "$d/with" "$d/without"
(cd "$d/with" && "$cli" tables generate Qr R --dir . --threads 4 >/dev/null)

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

# The same defences as the search, where it finishes.
same() {
    fen=$1 n=$2
    w=$(cd "$d/with" && "$cli" solve --fen "$fen" --mate "$n" --defence 2>/dev/null | grep -E '^(best defence|refutations):' | sed 's/ (#[0-9]*, from the tables)//')
    wo=$(cd "$d/without" && "$cli" solve --fen "$fen" --mate "$n" --defence 2>/dev/null | grep -E '^(best defence|refutations):')
    if [ "$w" != "$wo" ]; then
        echo "$fen #$n: with the tables"; echo "$w"; echo "without"; echo "$wo"; exit 1
    fi
}
same '8/8/8/8/8/8/8/k3K2R b - - 0 1' 6
same '8/8/8/8/8/8/8/2k1K2R b - - 0 1' 6
same '8/8/8/8/8/8/8/1k2K2R b - - 0 1' 6
# A right the FEN gives is kept: the tables, which know none, stay out.
held=$(cd "$d/with" && "$cli" solve --fen '8/8/8/8/8/8/8/k3K2R b K - 0 1' --mate 6 --defence 2>&1)
echo "$held" | grep -q '^best defence: a1a2 a1b2 (#6, without a search)$'
