#!/usr/bin/env bash
# Reach of the product: which of its functions the command-line program can call.
#
# Builds every product library and tarnwick-cli in build/reach with each function and datum in a
# section of its own (-ffunction-sections -fdata-sections) and links with -Wl,--gc-sections, so
# that the program keeps only what its start-up, its commands and the hook tables they install
# refer to, directly or through other kept code. The build is at -O0: no call is inlined away, so
# a function the program calls keeps its own copy and counts as reached.
#
# Product functions: the functions of the tarnwick namespace defined in the object files of the
# libraries and of the program (tests, benchmarks and the test support are not built), each one
# counted once, under the file that defines it (a header for inline functions and templates).
#
# usage: tools/reach.sh [--files] [--list] [--window] [-j N] [-O2]
#   --files  also the table by file
#   --window the reach of tarnwick-cli and the window together (a function either program keeps)
#   --list   also every unreached function (demangled), by file
#   -O2      build optimised instead: functions inlined into all their callers then count as
#            unreached, so the share comes out lower
# The table is written to build/reach/reach.txt, the unreached functions to
# build/reach/unreached.txt.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=8
opt=-O0
by_file=0
list=0
window=0
while [ $# -gt 0 ]; do
  case "$1" in
    --files) by_file=1 ;;
    --list) list=1 ;;
    --window) window=1 ;;
    -j) jobs=$2; shift ;;
    -j*) jobs=${1#-j} ;;
    -O[0-3s]) opt=$1 ;;
    *) echo "usage: tools/reach.sh [--files] [--list] [--window] [-j N] [-O2]" >&2; exit 2 ;;
  esac
  shift
done

out=build/reach
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Reach \
  -DCMAKE_CXX_FLAGS_REACH="$opt -g1 -ffunction-sections -fdata-sections" \
  -DCMAKE_EXE_LINKER_FLAGS_REACH="-Wl,--gc-sections" \
  -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF -DTARNWICK_WERROR=OFF >/dev/null
cmake --build "$out" -j "$jobs" >/dev/null
exe="$out/tools/tarnwick-cli"
[ -x "$exe" ] || { echo "no $exe after the build" >&2; exit 1; }
exes=("$exe")
programs=tarnwick-cli
if [ "$window" = 1 ]; then
  [ -x "$out/ui/tarnwick" ] || { echo "no $out/ui/tarnwick after the build" >&2; exit 1; }
  exes+=("$out/ui/tarnwick")
  programs="tarnwick-cli and the window"
fi

# Functions of the tarnwick namespace (nested names, also const members and the lambdas inside
# them), complete-object constructors and destructors folded into the base-object ones, which the
# compiler emits as one body under two names.
product_symbols() {  # object file -> "mangled<TAB>defining file"
  local obj=$1 rel src
  rel=${obj#"$out"/}
  src=${rel%%CMakeFiles/*}${rel#*CMakeFiles/*.dir/}
  src=${src%.o}
  nm -l --defined-only "$obj" 2>/dev/null | awk -F'\t' -v src="$src" -v root="$root/" '
    # The debug line paths name the sources from the build folder ("build/reach/../../core/x.cpp");
    # folded to "core/x.cpp" so that a function counts under its own folder.
    function fold(path,   n, i, k, part, out) {
      n = split(path, part, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (part[i] == "." || (part[i] == "" && i > 1)) continue
        if (part[i] == ".." && k > 0 && out[k] != "..") { k--; continue }
        out[++k] = part[i]
      }
      path = ""
      for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
      return path
    }
    {
      split($1, f, " ")
      if (f[2] !~ /^[TtW]$/ || f[3] !~ /^_Z(Z)?N[KVRO]*8tarnwick/) next
      file = $2
      sub(/:[0-9]+( \(discriminator [0-9]+\))?$/, "", file)
      if (file == "") file = src
      file = fold(file)
      if (index(file, root) == 1) file = substr(file, length(root) + 1)
      name = f[3]
      gsub(/C1E/, "C2E", name)
      gsub(/D1E/, "D2E", name)
      print name "\t" file
    }'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$out" -name '*.o' -path '*/CMakeFiles/*.dir/*' ! -path '*/CMakeFiles/[0-9]*' \
     ! -path '*/tests/*' ! -path '*/bench/*' | sort > "$work/objects"
while read -r obj; do product_symbols "$obj"; done < "$work/objects" |
  sort -t $'\t' -k1,1 -u > "$work/product"
for e in "${exes[@]}"; do nm --defined-only "$e"; done | awk '{ name = $3; gsub(/C1E/, "C2E", name); gsub(/D1E/, "D2E", name); print name }' |
  sort -u > "$work/linked"

# product line + reached flag
join -t $'\t' -a 1 -e '' -o '1.1,1.2,2.1' "$work/product" "$work/linked" |
  awk -F'\t' '{ print $1 "\t" $2 "\t" ($3 == "" ? 0 : 1) }' > "$work/marked"

report() {  # key column builder: folder or file
  awk -F'\t' -v by="$1" '
    {
      key = $2
      if (by == "folder") { n = split(key, p, "/"); key = (n > 1) ? substr(key, 1, length(key) - length(p[n]) - 1) : "." }
      total[key]++; reached[key] += $3; all++; hit += $3
    }
    END {
      printf "%-48s %9s %8s %7s\n", (by == "folder" ? "folder" : "file"), "functions", "reached", "share"
      for (k in total) printf "%-48s %9d %8d %6.1f%%\n", k, total[k], reached[k], 100 * reached[k] / total[k] | "sort"
      close("sort")
      printf "%-48s %9d %8d %6.1f%%\n", "all product functions", all, hit, all ? 100 * hit / all : 0
    }' "$work/marked"
}

{
  echo "$programs reach (built at $opt with -ffunction-sections -fdata-sections, linked with -Wl,--gc-sections)"
  echo
  report folder
  if [ "$by_file" = 1 ]; then echo; report file; fi
} | tee "$out/reach.txt"

awk -F'\t' '$3 == 0 { print $2 "\t" $1 }' "$work/marked" | sort | c++filt |
  awk -F'\t' '{ if ($1 != last) { print $1 ":"; last = $1 } print "    " $2 }' > "$out/unreached.txt"
if [ "$list" = 1 ]; then
  echo
  echo "unreached functions by file:"
  cat "$out/unreached.txt"
fi
echo
echo "unreached functions: $out/unreached.txt"
