#!/bin/sh
# Lists the longest functions of the product (not its tests or benchmarks), longest first:
# lines, file:first line, name. Needs universal-ctags (apt-get install universal-ctags).
#   tests/layout/longest_functions.sh [count] [source dir]
count=${1:-10}
root=${2:-$(dirname "$0")/../..}
cd "$root" || exit 1
ctags -R --languages=C++ --kinds-C++=f --fields=+ne -f - \
    core engine tables problem registers storage online solving ui tools platform 2>/dev/null |
  awk -F'\t' '{
      line = ""; end = ""
      for (i = 4; i <= NF; i++) {
          if ($i ~ /^line:/) line = substr($i, 6)
          if ($i ~ /^end:/) end = substr($i, 5)
      }
      if (end != "") print end - line + 1, $2 ":" line, $1
  }' | sort -k1,1nr -k2,2 | head -n "$count"
