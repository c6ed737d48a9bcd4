// The score terms of a Black pawn's advance: a pawn whose way down is blocked goes back where few
// officers are left; a free pawn comes first, more so the nearer it gets to the first rank, and
// with the edge-king traits a pawn stepping to the second rank under Black's guard much more.
// Ordering only.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TReplyPawnThreats;

// node: Black to move; child: after the pawn's reply (not a promotion). bReduced: the scorer's
// reduced mode; threats: the call's running pawns (with a pawn running, the way down is not
// looked at, and under the edge-king traits a step behind a lower listed pawn weighs less).
// Pawns too far from the first rank for the plies left change nothing here.
void ScorePawnAdvanceTerms(TChessboard& node, TChessboard& child, const TMove& reply, bool bReduced,
                           const TReplyPawnThreats& threats, int& nPrimary, int& nFine) noexcept;

}  // namespace tarnwick
