// Tests of the Black king's ring and the Black pawns beside it that read only the node: whether
// the king is walled in by its own men, whether it can run two steps, and whether a Black pawn
// guarded by a piece can still move. The board is lifted and restored where a test says so; the
// node leaves as it came.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Every square next to the Black king holds a Black man (3 in a corner, 5 on an edge, else 8).
[[nodiscard]] bool IsBlackKingWalledIn(const TChessboard& b) noexcept;

// Some Black pawn guarded by a Black man other than a pawn (the king not counted) can move: the
// square in front (one rank down) is empty or holds the Black king, or a White man stands
// diagonally in front of it.
[[nodiscard]] bool HasMobileGuardedBlackPawn(const TChessboard& b) noexcept;

// With the Black king lifted: some flight square (no Black man, not attacked by White) leads on to
// a square two steps from the king that holds no Black man and that White does not attack.
[[nodiscard]] bool HasBlackKingTwoStepEscape(TChessboard& b) noexcept;

}  // namespace tarnwick
