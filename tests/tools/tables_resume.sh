#!/bin/sh
# Tables through the driver: a generation stopped by Ctrl-C once a few levels are saved is
# listed as unfinished, left alone without an answer and continued with --resume to the table an
# unbroken run gives; the longest mate; a custom table listed as complete, and its longest mate.
# usage: tables_resume.sh CLI
cli="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
fail() { echo "$1"; echo "--- stdout"; cat out 2>/dev/null; echo "--- stderr"; cat err 2>/dev/null; exit 1; }

"$cli" tables generate Q r --threads 2 >out 2>err || fail "successors"
# The signals as a terminal hands them on: a script's background job starts with SIGINT
# ignored, and the program keeps a signal ignored at its start.
env --default-signal=HUP,INT,TERM "$cli" tables generate Qr --threads 4 >out 2>err &
pid=$!
# Stop once the third level is under way (levels 1 and 2 saved); the progress line comes once a
# second at most, so wait for it rather than for a time.
n=0
until grep -q 'Qr: Searching for #3' err 2>/dev/null; do
    n=$((n + 1))
    [ $n -gt 1200 ] && { kill $pid; fail "no third level within two minutes"; }
    kill -0 $pid 2>/dev/null || fail "the run ended before its third level"
    sleep 0.1
done
kill -INT $pid
wait $pid
[ $? -eq 1 ] || fail "a stopped run exits 1"
grep -q 'stopped' err || fail "no stop message"
"$cli" tables list >out 2>err || fail "list"
grep -q 'Qr .*generation unfinished, saved up to #[2-9]' out || fail "not listed as unfinished"
"$cli" tables generate Qr >out 2>err
[ $? -eq 1 ] || fail "an unfinished run is left alone without --resume or --restart"
grep -q -- '--resume' err || fail "no hint"
grep -q '^tarnwick-cli tables: Qr: an unfinished generation is saved' err || fail "the type is not named once"
"$cli" tables generate Qr --resume --threads 8 >out 2>err || fail "resume"
grep -q 'longest mate #35' out || fail "longest mate after resume"
grep -q 'continued after #' err || fail "not continued"
"$cli" tables list >out 2>err || fail "list"
grep -q '^Qr .*verified' out || fail "resumed table not verified"
"$cli" tables longest Qr --count 2 >out 2>err || fail "longest"
grep -q '^Qr: longest mate #35' out || fail "longest Qr"
"$cli" tables generate --threads 4 --fen '6k1/8/8/p1p1p1p1/P1P1P1P1/8/8/2Q4K w - - 0 1' >out 2>err || fail "custom"
grep -q 'longest mate #4' out || fail "custom longest"
"$cli" tables list >out 2>err || fail "list"
grep -q 'Qkp(a7)p(c7)p(e7)p(g7)+Kh1+Pa4c4e4g4  complete' out || fail "custom not listed"
"$cli" tables longest 'Qkp(a7)p(c7)p(e7)p(g7)+Kh1+Pa4c4e4g4' --count 1 >out 2>err || fail "longest of the custom type"
grep -q '^Qkp(a7)p(c7)p(e7)p(g7)+Kh1+Pa4c4e4g4: longest mate #4, ' out || fail "custom type's longest mate"
"$cli" tables longest 'Qkp(a7)+Kh1' >out 2>err && fail "a custom type without a table"
grep -q 'Qkp(a7)+Kh1: ' err || fail "the missing custom table not named"
exit 0
