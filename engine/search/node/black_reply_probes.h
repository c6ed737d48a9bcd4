// Tests that look one Black move ahead: every reply made on a linked copy of the node with the
// make-move's own verdicts (a refused reply is skipped; one the active heuristics reject answers
// as the test says). The node itself is not changed.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Black to move: every Black reply leaves White a pawn that promotes at once without Black taking
// the new man. Checkmate counts as true, stalemate as false; a rejected reply makes it false.
[[nodiscard]] bool CanWhitePromoteAfterEveryBlackReply(TChessboard& node);
// Black to move: some reply saves the Black man on (f, r) from White's capture (the man moves to
// a square White cannot take on, or takes a White piece, or another man's move leaves White
// without a capture on its square), or is rejected by the active heuristics.
[[nodiscard]] bool CanBlackRescueAttackedMan(TChessboard& node, int f, int r);

}  // namespace tarnwick
