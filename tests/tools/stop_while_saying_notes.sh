#!/bin/sh
# A stop signal while the notes on a long options.ini are said (a key no reader takes, one per
# line) ends the saying: the run says that it stopped while reading the file, and the notes after
# the stop are left unsaid (they once ran on to the file's last line, a second and more of them).
# usage: stop_while_saying_notes.sh CLI
cli=$(readlink -f "$1")
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/signal_waits.sh"
lines=300000
mkdir "$tmp/home" "$tmp/work" || exit 1
awk -v n="$lines" 'BEGIN { print "[chess]"; for (i = 0; i < n; ++i) printf "Key%d=1\n", i }' >"$tmp/work/options.ini" || exit 1
for signal in INT TERM; do
    rm -f "$tmp/out" "$tmp/err"
    (cd "$tmp/work" && exec env --default-signal=HUP,INT,TERM HOME="$tmp/home" "$cli" tables list >"$tmp/out" 2>"$tmp/err") &
    pid=$!
    await_handler "$pid" "$signal" "SIG$signal: no handler after 10 s"
    # The signal once the first note is out: the saying has begun.
    waited=0
    until grep -q "unknown key" "$tmp/err" 2>/dev/null; do
        waited=$((waited + 1))
        if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -gt 2000 ]; then
            echo "SIG$signal: no note said"; head -3 "$tmp/out" "$tmp/err"; kill -KILL "$pid" 2>/dev/null; exit 1
        fi
        sleep 0.005
    done
    kill -"$signal" "$pid"
    wait "$pid"
    rc=$?
    case $signal in TERM) reason=terminated ;; *) reason=interrupted ;; esac
    said=$(grep -c "unknown key" "$tmp/err")
    if [ "$rc" -ne 1 ] || ! grep -qx "stopped ($reason) while reading $tmp/work/options.ini" "$tmp/out" ||
        [ "$said" -ge "$lines" ]; then
        echo "SIG$signal: exit $rc, $said of $lines notes said"; head -3 "$tmp/out"; tail -2 "$tmp/err"; exit 1
    fi
done
echo "the notes end at a stop"
