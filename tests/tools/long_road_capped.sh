#!/bin/sh
# One row of the long bench on the default road, first key, stopped by SIGTERM at the cap: the
# run must end by itself or answer the stop (exit 0 or 1, never killed), print a status, report
# no sanitizer fault, and not call a row with a known key "no solution". The sanitizer builds run
# it on every row, so that the long problems' paths are checked as the short ones are.
# usage: long_road_capped.sh CLI ID FEN N KEY CAP THREADS
cli="$1"; id="$2"; fen="$3"; n="$4"; key="$5"; cap="$6"; threads="$7"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
timeout --preserve-status -s TERM -k 60 "$cap" "$cli" solve --fen "$fen" --mate "$n" --threads "$threads" --quiet \
    >"$tmp/out" 2>"$tmp/err"
rc=$?
fail() { echo "$id: $1 (exit $rc)"; echo "--- stdout"; cat "$tmp/out"; echo "--- stderr"; head -c 20000 "$tmp/err"; exit 1; }
if grep -q 'runtime error:\|Sanitizer\|SUMMARY:' "$tmp/err"; then fail "a sanitizer report"; fi
[ "$rc" -eq 0 ] || [ "$rc" -eq 1 ] || fail "the run did not end by itself or at the stop"
grep -q '^status: \(complete\|stopped\)' "$tmp/out" || fail "no status line"
if [ "$key" != "-" ] && grep -q '^status: complete' "$tmp/out" && grep -qx 'keys: none' "$tmp/out"; then
    fail "no key found where $key mates"
fi
echo "$id: $(grep '^status:' "$tmp/out")"
