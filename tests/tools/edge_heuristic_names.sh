#!/bin/sh
# The result line names the edge heuristic in the form the root chose: the strict form (the
# Black king may not move) as SH_DONTLETKINGMOVE, with exceptions as SH_DONTLETKINGMOVE(excptns),
# the plain one (the king stays on the edge) as SH_KEEPKINGONTHEEDGE.
set -eu
cli=$1
line() { "$cli" solve --fen "$1" --mate "$2" 2>/dev/null | grep '^heuristics: '; }
check() {
    got=$(line "$1" "$2")
    case " $got " in
    *" $3 "*) ;;
    *) echo "$1 #$2: expected $3 in: $got" >&2; exit 1 ;;
    esac
}
check '1k1K4/p3p2p/P3Pp1P/2pB1P1R/2P5/p1P3P1/p7/B5R1 w - - 0 1' 4 SH_DONTLETKINGMOVE
check '6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8 w - - 0 1' 5 'SH_DONTLETKINGMOVE(excptns)'
check 'b1k1N3/pnppP3/2pP1b2/8/2Q3pr/1Bp3pr/K5p1/3n3q w - - 0 1' 3 SH_KEEPKINGONTHEEDGE
