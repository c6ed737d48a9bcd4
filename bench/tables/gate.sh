#!/usr/bin/env bash
# The endgame tables' gate: the peer problems solved with and without the tables must give the
# same key sets, problem by problem; the timed figures (bench_peers, bench_threads, bench_tables)
# are kept beside them. Run it on an idle machine for times worth comparing.
#
# Usage: bench/tables/gate.sh BUILD_DIR TABLES_DIR [OUT_DIR]
#   BUILD_DIR   the release build (bench/peers/bench_peers, bench/threads/bench_threads, ...)
#   TABLES_DIR  the folder whose Precalc/ holds the generated and verified tables
#               (tarnwick-cli tables generate ... --dir TABLES_DIR; tables verify likewise)
#   OUT_DIR     where the outputs go (default ./tables-gate-out)
# Settings from the environment:
#   PEER_THREADS     thread counts of the bench_peers runs, each with and without tables ("1 8")
#   THREAD_COUNTS    the counts of bench_threads (default 8,16,32; one thread is always added)
#   FIVE_MEN         the five-men material bench_tables generates and times (default QRr; empty: none)
#   GEN_THREADS      generation threads of bench_tables (default 8)
#   LIMIT            the seconds each ending's solve of bench_tables may take (default 120)
#   SKIP             any of "peers threads tables" to leave out
# Exit status: 0 when every compared key set is the same, 1 otherwise.
set -u
BUILD=${1:?build folder}
TABLES=${2:?tables folder}
OUT=${3:-tables-gate-out}
PEER_THREADS=${PEER_THREADS:-1 8}
THREAD_COUNTS=${THREAD_COUNTS:-8,16,32}
FIVE_MEN=${FIVE_MEN-QRr}
GEN_THREADS=${GEN_THREADS:-8}
LIMIT=${LIMIT:-120}
SKIP=${SKIP:-}
mkdir -p "$OUT"
status=0

# Per problem of a bench_peers output: the id and its keys ("=keys_uci" when they matched).
peer_keys() {
  awk '$2 ~ /^[0-9]+$/ && ($6 == "match" || $6 == "MISMATCH") {
         if ($6 == "match") { print $1, "=keys_uci"; next }
         s = $0; sub(/.*\(found /, "", s); sub(/, expected.*/, "", s); print $1, s }' "$1" | sort
}

# Per problem of a bench_threads output: the id and its verdict with any keys shown.
thread_keys() {
  awk '$2 ~ /^[0-9]+$/ && $1 != "total:" && $1 != "tables:" {
         i = 3; while (i <= NF && $i ~ /^[0-9.]+$/) i++
         s = $1; for (; i <= NF; i++) s = s " " $i; print s }' "$1" | sort
}

compare() {  # name, file without tables, file with tables, extractor
  local a b
  a=$($4 "$2"); b=$($4 "$3")
  if [ -z "$a" ] || [ "$(wc -l <<<"$a")" != "$(wc -l <<<"$b")" ]; then
    echo "$1: runs incomplete ($(wc -l <<<"$a") and $(wc -l <<<"$b") problems)"; status=1; return
  fi
  if [ "$a" == "$b" ]; then
    echo "$1: key sets identical for all $(wc -l <<<"$a") problems"
  else
    echo "$1: key sets DIFFER:"; diff <(echo "$a") <(echo "$b") | sed 's/^/  /'; status=1
  fi
}

"$BUILD/tools/tarnwick-cli" tables list --dir "$TABLES" > "$OUT/tables_list.txt"
echo "tables under $TABLES: $(grep -c ' verified ' "$OUT/tables_list.txt") verified files of" \
  "$(awk '$2 == "verified" { print $1 }' "$OUT/tables_list.txt" | sort -u | wc -l) materials," \
  "$(grep -c ' unverified ' "$OUT/tables_list.txt") unverified files"

if [[ " $SKIP " != *" peers "* ]]; then
  for t in $PEER_THREADS; do
    "$BUILD/bench/peers/bench_peers" --threads "$t" > "$OUT/peers_plain_t$t.txt"
    "$BUILD/bench/peers/bench_peers" --threads "$t" --tables "$TABLES" > "$OUT/peers_tables_t$t.txt" \
      2> "$OUT/peers_tables_t$t.err"
    sed "s/^/bench_peers $t thread(s): /" "$OUT/peers_tables_t$t.err"
    tail -n 1 "$OUT/peers_plain_t$t.txt" | sed "s/^/bench_peers $t thread(s), no tables: /"
    tail -n 1 "$OUT/peers_tables_t$t.txt" | sed "s/^/bench_peers $t thread(s), tables:    /"
    compare "bench_peers $t thread(s)" "$OUT/peers_plain_t$t.txt" "$OUT/peers_tables_t$t.txt" peer_keys
  done
fi

if [[ " $SKIP " != *" threads "* ]]; then
  "$BUILD/bench/threads/bench_threads" --threads "$THREAD_COUNTS" > "$OUT/threads_plain.txt"
  "$BUILD/bench/threads/bench_threads" --threads "$THREAD_COUNTS" --tables "$TABLES" > "$OUT/threads_tables.txt" \
    2> "$OUT/threads_tables.err"
  sed "s/^/bench_threads: /" "$OUT/threads_tables.err"
  tail -n 1 "$OUT/threads_plain.txt" | sed "s/^/bench_threads, no tables: /"
  tail -n 1 "$OUT/threads_tables.txt" | sed "s/^/bench_threads, tables:    /"
  compare "bench_threads" "$OUT/threads_plain.txt" "$OUT/threads_tables.txt" thread_keys
fi

if [[ " $SKIP " != *" tables "* ]]; then
  # A folder of its own, so that every material is generated and timed.
  rm -rf "$OUT/bench_tables_dir"
  "$BUILD/bench/tables/bench_tables" --dir "$OUT/bench_tables_dir" --threads "$GEN_THREADS" --limit "$LIMIT" Q R P Qr Rn $FIVE_MEN \
    > "$OUT/bench_tables.txt"
  echo "bench_tables: $OUT/bench_tables.txt"
  grep -q ' NO$' "$OUT/bench_tables.txt" && { echo "bench_tables: keys differ with tables"; status=1; }
fi
exit $status
