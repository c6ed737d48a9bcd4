// The single-queen mate: White is about to have (or has) one queen and nothing else of White's or
// Black's can move, so the queen alone mates the Black king on one of a few squares. The pattern
// switches SH_SINGLEQUEENMATE on; the squares and the variant are kept in the thread's data.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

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

// The single-queen-mate pre-pass at the root (White to move), before the passes: with
// SH_SINGLEQUEENMATE chosen, the installed queen-only probe runs for each of the root's target
// squares under that heuristic alone. A first move it mates with goes to the front of pMoves
// (nCount moves), nothing else: the passes prove it as any other move before it is reported. The
// root's heuristics, its mates list and its target state come back as they were.
void TryQueenMateSquaresAtRoot(TChessboard& node, TMove* pMoves, int nCount);

}  // namespace tarnwick
