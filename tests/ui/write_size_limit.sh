#!/bin/sh
# A file-size limit (ulimit -f, as a full quota) fails a write as any write error does: the
# command line says which file, the step that failed and why ("cannot write (File too large (over
# the system's limit on the size of a file))") and exits 1, the file it was to replace
# keeps its bytes and no temporary file is left; the window lives on (its log, which it cannot
# write, is no reason to end) and a stop signal then closes it as ever. Without the limit the
# same commands write.
# usage: write_size_limit.sh CLI WINDOW
cli="$1"
window="$2"
tmp=$(mktemp -d) || exit 1
trap 'kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
fail() { echo "$1"; echo "--- stdout"; cat out 2>/dev/null; echo "--- stderr"; cat err 2>/dev/null; ls -la; exit 1; }
fen="k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1"  # a mate in 5: a register of some 5 KB

"$cli" solve --fen "$fen" --mate 5 --register-save first.tmpReg >out 2>err || fail "the register without a limit"
"$cli" register save kept.tmpReg --from first.tmpReg --mb 1 >out 2>err || fail "the copy without a limit"
cp kept.tmpReg before.tmpReg

# 1024 bytes: less than either register.
why="cannot write (File too large (over the system's limit on the size of a file))"
(ulimit -f 2; exec "$cli" register save kept.tmpReg --from first.tmpReg) >out 2>err
rc=$?
[ "$rc" -eq 1 ] || fail "register save under the limit: exit $rc, not 1"
grep -qF "error: cannot write the register file kept.tmpReg ($why)" err || fail "register save: no file, step and reason"
cmp -s kept.tmpReg before.tmpReg || fail "register save: the file it was to replace changed"
ls -A | grep -q 'tarnwick-part' && fail "register save: a temporary file is left"

(ulimit -f 2; exec "$cli" solve --fen "$fen" --mate 5 --register-save kept.tmpReg) >out 2>err
rc=$?
[ "$rc" -eq 1 ] || fail "solve --register-save under the limit: exit $rc, not 1"
grep -q '^keys: c6c7$' out || fail "solve --register-save: the keys"
grep -q '^status: complete .*(a file asked for was not written)' out || fail "solve: the status line gives no reason"
grep -qF "error: cannot write the register file kept.tmpReg ($why)" err || fail "solve: no file, step and reason"
cmp -s kept.tmpReg before.tmpReg || fail "solve: the file it was to replace changed"
ls -A | grep -q 'tarnwick-part' && fail "solve: a temporary file is left"

# The window, its working folder and home here, under a limit of 512 bytes: its log's first line
# goes beyond it.
mkdir home run
printf 'UTF-8\n\n1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n' >p.cp
(ulimit -f 1; HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=offscreen exec "$window" p.cp) >out 2>err &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the window ended under the limit (exit $?)"; }
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "the window closed by SIGTERM under the limit: exit $rc, not 0"
exit 0
