#!/bin/sh
# read_files.sh BUILD_DIR [N] [MB]: times "tarnwick-cli read" on the files of make_files (good and
# bad problems; random bytes and good problems of one size) and prints seconds, peak resident
# memory and the lines written to the standard error, with the ratios bad/good and random/good.
# CLI=path times another build of the driver on the same files.
set -eu
build=${1:?usage: read_files.sh BUILD_DIR [N] [MB]}
cli=${CLI:-$build/tools/tarnwick-cli}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench/reading/make_files" "$dir" "${2:-200000}" "${3:-200}"
run() {
    /usr/bin/time -f "%e %M" -o "$dir/time" "$cli" read "$dir/$1" >/dev/null 2>"$dir/err" || true
    set -- "$1" $(tail -n 1 "$dir/time")
    echo "$1 $2 $3 $(wc -l <"$dir/err")"
}
printf '%-14s %8s %10s %10s\n' file seconds max_kB err_lines
for f in good.cp bad.cp good_large.cp random.cp; do run "$f"; done | tee "$dir/all" |
    awk '{printf "%-14s %8s %10s %10s\n", $1, $2, $3, $4}'
awk '{s[$1]=$2} END {printf "bad/good %.2f  random/good_large %.2f\n", s["bad.cp"]/s["good.cp"], s["random.cp"]/s["good_large.cp"]}' "$dir/all"
