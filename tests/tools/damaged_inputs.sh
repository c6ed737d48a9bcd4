#!/bin/sh
# Damaged and special input files through the driver. Register files that once changed an answer
# (tests/data/registers): the answer stays right, a file whose record contradicts itself is refused
# by name and the solve goes on without it. FIFOs and a link to /dev/zero in place of a register
# file, a database file, an options file and a problem file: each refused at once with its name,
# never waited on (a hang ends in timeout's 124).
# usage: damaged_inputs.sh CLI DATA-FOLDER
cli="$1"
data="$2"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
fail() { echo "$1"; echo "--- stdout"; cat out 2>/dev/null; echo "--- stderr"; cat err 2>/dev/null; exit 1; }
run() {  # run EXIT-CODE ARGS...
    code="$1"; shift
    timeout 60 "$cli" "$@" >out 2>err
    rc=$?
    [ "$rc" -ne 124 ] || fail "waited: $*"
    [ "$rc" -eq "$code" ] || fail "exit $rc, not $code: $*"
}

mt="6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8 w - - 0 1"
cp54="n1rb4/1p3p1p/1p6/1R5K/8/p3p1PN/1PP1R3/N6k w - - 0 1"
run 0 solve --fen "$mt" --mate 5 --all --quiet --register-load "$data/mt0184.tmpReg"
grep -qx 'keys: g8h7' out || fail "mt0184: wrong keys"
grep -q 'mt0184.tmpReg has no check' err || fail "mt0184: an unchecked file not told"
run 1 solve --fen "$mt" --mate 5 --all --quiet --register-load "$data/mt0184_flip.tmpReg"
grep -qx 'keys: g8h7' out || fail "mt0184_flip: wrong keys"
grep -q 'mt0184_flip.tmpReg: .*says mate within 1 ply and no mate within 7 plies.*solving without it' err ||
    fail "mt0184_flip: the refusal does not name the file and the record"
run 0 solve --fen "$cp54" --mate 5 --all --quiet --register-load "$data/cp54_nomate2mate.tmpReg"
grep -qx 'keys: b2b4' out || fail "cp54_nomate2mate: wrong keys"
# A "mate" record turned into "no mate": a file's no-mates only order the search, so the key
# stays, at any thread count and on the plain road.
for args in "--threads 1" "--threads 4" "--threads 8" "--plain"; do
    # shellcheck disable=SC2086
    run 0 solve --fen "$cp54" --mate 5 --all --quiet $args --register-load "$data/cp54_mate2nomate.tmpReg"
    grep -qx 'keys: b2b4' out || fail "cp54_mate2nomate $args: wrong keys"
    grep -q '^status: complete' out || fail "cp54_mate2nomate $args: not complete"
done
# A copy of an unchecked file is unchecked too: the copy's check would vouch for it.
run 0 register save copy.tmpReg --from "$data/cp54_mate2nomate.tmpReg"
grep -q 'is written without one too' err || fail "register save: the unchecked copy not told"
run 0 register load copy.tmpReg
grep -q '^  check: none' out || fail "register save: the copy of an unchecked file is checked"

# Special files where a file is read.
fen="k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1"
mkfifo fifo.tmpReg fifo.ini fifo.cp || exit 1
ln -s /dev/zero zero.tmpReg
run 1 register load fifo.tmpReg
grep -q 'fifo.tmpReg.*pipe (FIFO)' err || fail "register load: the FIFO not named"
run 1 solve --fen "$fen" --mate 5 --quiet --register-load fifo.tmpReg
grep -q 'fifo.tmpReg.*pipe (FIFO)' err || fail "solve --register-load: the FIFO not named"
grep -qx 'keys: c6c7' out || fail "solve --register-load FIFO: not solved without it"
run 1 solve --fen "$fen" --mate 5 --quiet --register-load zero.tmpReg
grep -q 'zero.tmpReg.*device' err || fail "solve --register-load: the device not named"
run 1 --options fifo.ini solve --fen "$fen" --mate 5 --quiet
grep -q "fifo.ini.*pipe (FIFO)" err || fail "--options: the FIFO not named"
run 1 solve fifo.cp
grep -q 'fifo.cp' err || grep -q 'fifo.cp' out || fail "solve FILE.cp: the FIFO not named"
# The database file of the position as a FIFO, then as a folder: never written over (the record
# fails with why), and the problem still solved.
run 0 solve --fen "$fen" --mate 5 --quiet --solved-db db
name=$(ls db | sed -n 's/\.cspdb$//p')
[ -n "$name" ] || fail "no database file"
rm "db/$name.cspdb" && mkfifo "db/$name.cspdb"
run 1 solve --fen "$fen" --mate 5 --quiet --solved-db db
grep -q "$name.cspdb was refused (it is a pipe (FIFO), not a regular file): nothing is written over it$" err ||
    fail "--solved-db: the FIFO not named"
[ -p "db/$name.cspdb" ] || fail "--solved-db: the FIFO was replaced"
grep -qx 'keys: c6c7' out || fail "--solved-db FIFO: not solved"
rm "db/$name.cspdb" && mkdir "db/$name.cspdb"
run 1 solve --fen "$fen" --mate 5 --quiet --solved-db db
grep -q "$name.cspdb" err || fail "--solved-db: the folder not named"
echo "damaged and special inputs as expected"
