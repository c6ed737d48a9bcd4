#!/bin/sh
# The driver as a Unix tool, with the descriptors and pipes scripts give it:
# 1. Standard output closed (">&-", also with standard error closed): no result reaches a file
#    the program opens (they once went into its lock file, with exit 0); the run fails at once,
#    exit 1, said on standard error while it is open.
# 2. Standard output that cannot be written: a pipe whose reader has its line ("| head -1"),
#    with SIGPIPE at its default and ignored, and /dev/full: the run stops at once, though its
#    problem would be searched for ever (it was searched to its end), exit 1 and the error said
#    (or, SIGPIPE at its default, the end by SIGPIPE that every tool meets).
# 3. "--" ends the options: a file named "-x.cp" follows it, in solve, regress, read and links.
# usage: standard_descriptors.sh CLI PROBLEMS.cp
cli="$1"
problems="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
export HOME="$tmp/home"
mkdir "$HOME"
cp "$problems" sample.cp || exit 1
# Problem 1 has no mate in 12 (the start position): only a stop ends its search.
printf '1 #12 { FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR }\n2 #2 { FEN: 8/Q7/8/8/8/8/8/2k1K2R }\n' >long.cp
# regress says a problem once it has run: a short one first gives the reader its line.
printf '1 #2 { FEN: 8/Q7/8/8/8/8/8/2k1K2R }\n2 #12 { FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR }\n' >later.cp
fen="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
fail() { echo "$*"; exit 1; }
said_unwritable() { grep -q "error: cannot write to the standard output" "$1"; }

# 1. Closed standard output.
for command in solve regress; do
    rm -rf "$HOME/.cache"
    "$cli" "$command" sample.cp >&- 2>err
    rc=$?
    [ "$rc" -eq 1 ] || fail "$command with standard output closed: exit $rc"
    said_unwritable err || { cat err; fail "$command with standard output closed said nothing of it"; }
    if grep -rl "problem 1" "$HOME" . 2>/dev/null | grep -qv '\.cp$'; then
        fail "$command with standard output closed wrote its results into a file"
    fi
    "$cli" "$command" sample.cp >&- 2>&-
    rc=$?
    [ "$rc" -eq 1 ] || fail "$command with standard output and error closed: exit $rc"
    if grep -rl "problem 1" "$HOME" . 2>/dev/null | grep -qv '\.cp$'; then
        fail "$command with standard output and error closed wrote its results into a file"
    fi
done
timeout 120 "$cli" solve --fen "$fen" --mate 12 >&- 2>err
rc=$?
[ "$rc" -eq 1 ] && said_unwritable err || fail "a solve of a position with standard output closed: exit $rc"

# 2. Output that cannot be written, while a problem is searched for ever (a run that goes on
#    regardless ends by timeout's signal, 124, and fails the test).
# The first line read, the reader leaves; the run's exit is in rc.
( timeout 120 "$cli" solve long.cp --threads 1 2>err; echo $? >rc ) | head -1 >first
rc=$(cat rc)
grep -q '^problem 1: #12' first || fail "| head -1 read no first line"
# 141: ended by SIGPIPE at its next write, as any tool whose reader left.
[ "$rc" -eq 141 ] || [ "$rc" -eq 1 ] || fail "solve | head -1: exit $rc"
( sh -c "trap '' PIPE; exec timeout 120 \"\$0\" solve long.cp --threads 1" "$cli" 2>err; echo $? >rc ) | head -1 >first
rc=$(cat rc)
[ "$rc" -eq 1 ] && said_unwritable err || { cat err; fail "solve | head -1, SIGPIPE ignored: exit $rc"; }
( sh -c "trap '' PIPE; exec timeout 120 \"\$0\" regress later.cp" "$cli" 2>err; echo $? >rc ) | head -1 >first
rc=$(cat rc)
[ "$rc" -eq 1 ] && said_unwritable err || { cat err; fail "regress | head -1, SIGPIPE ignored: exit $rc"; }
if [ -w /dev/full ]; then
    timeout 120 "$cli" solve --fen "$fen" --mate 12 --threads 1 >/dev/full 2>err
    rc=$?
    [ "$rc" -eq 1 ] && said_unwritable err || { cat err; fail "solve >/dev/full: exit $rc"; }
    timeout 120 "$cli" solve long.cp --threads 1 >/dev/full 2>err
    rc=$?
    [ "$rc" -eq 1 ] && said_unwritable err || { cat err; fail "solve FILE >/dev/full: exit $rc"; }
fi

# 3. "--" ends the options.
cp sample.cp ./-x.cp
"$cli" solve -- -x.cp >out 2>err || { cat out err; fail "solve -- -x.cp failed"; }
grep -q '^summary: .* run finished$' out || { cat out; fail "solve -- -x.cp gave no summary"; }
"$cli" regress -- -x.cp >out 2>err || { cat out err; fail "regress -- -x.cp failed"; }
"$cli" read -- -x.cp >out 2>err || { cat out err; fail "read -- -x.cp failed"; }
"$cli" links -- -x.cp >out 2>err || { cat out err; fail "links -- -x.cp failed"; }
# Before "--" an unknown option is still refused, after it a word is a file whatever it reads.
"$cli" solve -x.cp >out 2>err
[ $? -eq 2 ] || fail "solve -x.cp was not refused as an unknown argument"
"$cli" solve -- --help >out 2>err
[ $? -eq 1 ] && grep -q -- '--help' err || { cat out err; fail "solve -- --help did not take --help as a file"; }
echo "closed and unwritable standard output failed the run at once; -- ended the options"
