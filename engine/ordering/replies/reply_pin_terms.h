// The pin terms of the reply scorers: a Black bishop, rook or queen reply that lands pinning a White
// man against the White king. Ordering only; the board is as it was on return.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// node: Black to move; child: after the reply nFrom -> nTo. Black well ahead (bBlackAhead): the
// pin rating of every pinned man changes the primary score (-2, -5 when White cannot protect the
// man; a pawn -1 or -2, and only one that would promote), unless the pinning piece hangs. Otherwise,
// for the full scorer (bFull) outside light mode, the rating of a pinned piece (pawns rated 0)
// lowers the fine score where White cannot simply take the pinning piece (after a discovered
// check: unless the White king takes it). Nothing when the piece only stepped off a line where it
// held a White man that cannot move along it and that White could not take it from.
void ScorePinTerms(TChessboard& node, TChessboard& child, int nFrom, int nTo, bool bBlackAhead, bool bFull,
                   bool bLight, int& nPrimary, int& nFine) noexcept;

}  // namespace tarnwick
