// Pawn and capture tests of the White move trial: whether White's only queen (or only rook)
// hangs, what a Black king step to the edge leaves behind, whether a Black pawn is stuck on its
// file, and whether Black can take on a square safely (whether White can promote at once is
// engine/heuristics/positions/safe_promotion.h). Each leaves its node as it found it; those that
// make moves use node-stack copies.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "engine/search/node/black_safe_capture.h"

namespace tarnwick {

// Black to move: 9 (5) when White's only queen (with no queen, only rook) can be taken and is not
// defended, or a Black pawn takes it below the seventh rank; 0 when it has just moved there, when
// Black is in check from another man, or when it is safe.
[[nodiscard]] int WhiteQueenLossValue(const TChessboard& node) noexcept;

// Black to move: the value of the most valuable Black piece that the Black king leaves hanging
// when it steps from the inside onto the edge square (f, r); 0 for an inner square, a square not
// next to the king, a square another Black man defends, or an illegal step.
[[nodiscard]] int KingStepAbandonValue(TChessboard& node, int f, int r);
// After a Black king move from an inner square to the edge: the largest value among the Black
// pieces (pawns left out) around its old square, now more than a step from it, that White attacks
// and no other Black man defends; 0 otherwise.
[[nodiscard]] int AbandonedBlackManValue(const TChessboard& node) noexcept;

// The Black pawn (when bRequirePawn) on nSq cannot make its way down the file: every square below
// is blocked, or a capture it could make leads into another blocked path.
[[nodiscard]] bool IsBlackPawnPathBlocked(const TChessboard& node, int nSq, bool bRequirePawn) noexcept;

}  // namespace tarnwick
