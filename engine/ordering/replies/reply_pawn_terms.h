// The score terms of a Black pawn's advance: a pawn whose way down is blocked goes back where few
// officers are left; a free pawn comes first, more so the nearer it gets to the first rank and the
// surer its run, and with the edge-king traits a pawn stepping to the second rank under Black's
// guard much more. A step to the second rank is weighed by who holds the promotion square and, while
// White keeps its heavy men, by whether a Black man guarding that square stands safe. Ordering only.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TReplyPawnThreats;

// How well Black can bring a man to nSq (the position after a reply, White to move): 0 when no
// Black man but the king can come there in one move (a knight's jump, an open line, a pawn's step
// or capture, pins kept) without White taking it there, 1 when only pawns can, 2 when a bishop,
// rook, queen or knight can, 3 when such a man is Black's only officer or its only rook or queen.
// The board is as it was on return.
[[nodiscard]] std::uint8_t RateByDistanceTable(TChessboard& b, int nSq) noexcept;

// node: Black to move; child: after the pawn's reply (not a promotion). bReduced: the scorer's
// reduced mode; threats: the call's running pawns (with a pawn running, the way down is not
// looked at, and under the edge-king traits a step behind a lower listed pawn weighs less).
// Pawns too far from the first rank for the plies left change nothing here.
void ScorePawnAdvanceTerms(TChessboard& node, TChessboard& child, const TMove& reply, bool bReduced,
                           const TReplyPawnThreats& threats, int& nPrimary, int& nFine) noexcept;

}  // namespace tarnwick
