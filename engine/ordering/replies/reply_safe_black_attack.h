// Whether Black can bring a man to bear on a square from a square where White cannot simply take
// it: the reply scorers ask it for the squares the White king may step to, to see whether Black
// would then have a check that stands.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Some Black man not pinned to its king has a move after which it (or a slider it uncovers)
// attacks nTarget, landing where no White man but the king can take it and, next to the White
// king, where another Black man guards it. The board is changed for the tests and restored.
[[nodiscard]] bool CanBlackAttackSquareSafely(TChessboard& b, int nTarget) noexcept;

// CanBlackAttackSquareSafely after moving the man on nFrom to nTo (a man on nTo taken off for the
// test); the board, king squares, counters and cached squares are restored.
[[nodiscard]] bool CanBlackAttackSquareAfterMove(TChessboard& b, int nTarget, int nFrom, int nTo) noexcept;

}  // namespace tarnwick
