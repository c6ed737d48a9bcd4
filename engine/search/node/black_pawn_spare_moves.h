// Spare moves of the Black pawns beside the Black king: a move that costs Black nothing (no
// material, no mate in one). Under SH_KEYSQUARE the White move scorer doubles a candidate's score
// when Black keeps such a move after it.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Black to move: the Black man on nSq has a move that the make-move accepts (one the heuristics
// judge hopeless counts as harmless) after which the moved piece cannot be won, Black's queen is
// not uncovered to a capture and White has no mate in one.
[[nodiscard]] bool BlackManHasHarmlessMove(TChessboard& node, int nSq);

// As BlackManHasHarmlessMove at a Black-to-move node; at a White-to-move node after White's pass,
// and with White in check after every White evasion (an evasion that takes the man: false).
[[nodiscard]] bool BlackManKeepsHarmlessMove(TChessboard& node, int nSq);

// A Black pawn next to the Black king keeps a harmless move.
[[nodiscard]] bool HasBlackPawnSpareMoveNearKing(TChessboard& node);

}  // namespace tarnwick
