// The single-queen mate: White is about to have (or has) one queen and nothing else of White's or
// Black's can move, so the queen alone mates the Black king on one of a few squares. The pattern
// switches SH_SINGLEQUEENMATE on; the squares and the variant are kept in the thread's data.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The no-move position for a White side that has its single queen or is about to promote to it
// (a safe promotion now, a pawn one step before a safe promotion, in check any pawn that can
// promote at once, or a lone White pawn). nVariant
// 0: every Black man but the king blocked now; otherwise blocked for good. The node is the same
// on return.
[[nodiscard]] bool CanPromoteIntoNoMovePosition(TChessboard& node, int nVariant);

// Black not in check: tests both variants of the pattern; SH_SINGLEQUEENMATE on (already on, or
// set here with the variant) is the answer. Black in check: false, variant 255. HeurParams are
// not recomputed. Needs search data.
bool DetectSingleQueenMate(TChessboard& node);

}  // namespace tarnwick
