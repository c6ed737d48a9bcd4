#!/bin/sh
# solve --defence with verified tables answers from them, and names the same defences, ranked the
# same way, as without any table file: a KQK position whose two replies hold out equally long by
# the tables, of which the trials keep one.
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
