#!/bin/sh
# solve --fen names what is wrong with the side to move, and reads a FEN whose fields are
# separated by tabs as one separated by blanks.
set -eu
cli=$1
out=$("$cli" solve --fen '8/8/8/8/8/2k5/8/K2Q4 W - - 0 1' --mate 2 2>&1 || true)
echo "$out" | grep -q "the side to move must be w or b, not 'W'"
out=$("$cli" solve --fen '8/8/8/8/8/2k5/8/K2Q4 b - - 0 1' --mate 2 2>&1 || true)
echo "$out" | grep -q -- 'ask for the best defence: --defence'
tabbed=$(printf '8/8/8/8/8/2k5/8/K2Q4\tw\t-\t-\t0\t1')
"$cli" solve --fen "$tabbed" --mate 2 2>&1 | grep -q '^status: complete'
