#!/bin/sh
# One all-keys solve repeated: every run must end complete, exit 0, with exactly the given keys.
# A multithreaded run that left a first move to no worker ended "stopped" with nobody having
# stopped it, sometimes without a key; this catches it in a share of the runs, so the runs are
# many. All runs are made before the verdict, which counts the faulty ones.
# usage: solve_repeated.sh CLI FEN MOVES THREADS RUNS KEY...
cli="$1" fen="$2" moves="$3" threads="$4" runs="$5"
shift 5
want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
bad=0
i=1
while [ "$i" -le "$runs" ]; do
    "$cli" solve --fen "$fen" --mate "$moves" --all --threads "$threads" --quiet >"$tmp/out" 2>&1
    rc=$?
    keys=$(sed -n 's/^keys: //p' "$tmp/out" | tr ' ' '\n' | sort | tr '\n' ' ')
    status=$(sed -n 's/^status: //p' "$tmp/out")
    case "$status" in
    complete\ *) complete=1 ;;
    *) complete=0 ;;
    esac
    if [ "$rc" -ne 0 ] || [ "$complete" -ne 1 ] || [ "$keys" != "$want" ]; then
        bad=$((bad + 1))
        echo "run $i: exit $rc, keys '$keys', status '$status'"
        sed 's/^/    | /' "$tmp/out"
    fi
    i=$((i + 1))
done
echo "$bad of $runs runs not complete with the keys $want"
[ "$bad" -eq 0 ]
