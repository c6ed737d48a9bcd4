// The single-queen mate: White is about to have (or has) one queen and nothing else of White's or
// Black's can move, so the queen alone mates the Black king on one of a few squares. The pattern
// switches SH_SINGLEQUEENMATE on; the squares and the variant are kept in the thread's data.
#pragma once

#include <vector>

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
// SH_SINGLEQUEENMATE chosen and the root not covered by the verified tables, the installed
// queen-only search runs under that heuristic alone and notes its mating first moves in the
// thread's root-mates list: from each of the root's target squares when the detection found the
// pattern holding now (variant 0), else once, choosing the targets itself (the thread's target
// state set to "none chosen") where Black's pawns freeze. Those moves go to the front of
// pMoves (nCount moves). Each is then searched again as plain chess (no heuristics): the
// queen-only search reads register entries that narrowed searches stored under its key, so its
// mate alone is no proof. The moves so proved are returned, in the order found: they are keys. A
// move the plain search refutes is counted as an unconfirmed heuristic key and left to the
// passes. The root's heuristics, its root-mates list and its target state and squares come back
// as they were. A stop leaves the thread marked interrupted (no move is returned that was not proved
// before it).
[[nodiscard]] std::vector<TMove> TryQueenMateSquaresAtRoot(TChessboard& node, TMove* pMoves, int nCount,
                                                           bool bLogMoves);

}  // namespace tarnwick
