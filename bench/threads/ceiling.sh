#!/usr/bin/env bash
# ceiling.sh [CLI] [N]: the speed-up N threads could reach on this machine if they shared nothing.
# Runs one one-thread solve alone (twice, the quicker counts), then N copies of it at once, each a
# process of its own with its own register, and prints how much longer a copy took than the solve
# alone and N divided by that: the ceiling for bench_threads' ratio at N threads, which no split
# or lock rule can pass (processors that share a core or a memory bus, clock rates that fall when
# every core is busy and the neighbours' load all show here). CLI defaults to the release build's
# tarnwick-cli, N to the number of processors.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
cli="${1:-$here/build/release/tools/tarnwick-cli}"
n="${2:-$(nproc)}"
# A #6 of the peer table that takes a few seconds at one thread on the plain road.
fen="r2qkb1r/1ppn1ppp/p4P2/7P/2B5/5N1P/P4P2/q1BQ1RK1 w kq - 0 1"
solve() { "$cli" solve --fen "$fen" --mate 6 --all --threads 1 --plain > /dev/null; }
seconds() { local t0 t1; t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N); awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'; }

[ -x "$cli" ] || { echo "no tarnwick-cli at $cli" >&2; exit 1; }
a=$(seconds solve)
b=$(seconds solve)
alone=$(awk -v a="$a" -v b="$b" 'BEGIN {print (a < b) ? a : b}')

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in $(seq "$n"); do
  ( seconds solve > "$out/$i" ) &
done
wait
median=$(cat "$out"/* | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
slowest=$(cat "$out"/* | sort -n | tail -1)

printf 'alone %.3f s; %d at once: median %.3f s, slowest %.3f s\n' "$alone" "$n" "$median" "$slowest"
awk -v m="$median" -v a="$alone" -v n="$n" \
  'BEGIN {printf "each copy %.2fx as long as alone; ceiling at %d threads %.1fx\n", m / a, n, n * a / m}'
