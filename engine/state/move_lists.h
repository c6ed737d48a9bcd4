// Full move lists of a node for the searches. The lists are fixed arrays in the caller's frame;
// no legal position comes near their capacity, and a position that would overflow one is
// refused with an exception instead of being searched with moves left out.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Capacity of a move list (one man never has more than 27 moves, a pawn 12 with promotions).
inline constexpr int kMoveListCapacity = 320;
inline constexpr int kMaxMovesOfOneMan = 40;

// White's moves: the check evasions when White is in check, else every man's moves from a1 on
// (make-move refuses those that leave the king in check).
[[nodiscard]] int GenerateAllWhiteMoves(TChessboard& node, TMove* pMoves);
// Black's replies: the check evasions when Black is in check, else every man's moves from a1 on.
[[nodiscard]] int GenerateAllBlackReplies(TChessboard& node, TMove* pMoves);

}  // namespace tarnwick
