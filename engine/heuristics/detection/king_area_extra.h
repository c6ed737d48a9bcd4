// Further Black men White should keep shut in, found at the root after the analysis of the Black
// king's area, mainly in endings where White attacks with a queen. They go into the thread's extra
// list, which the guard list takes in while it has room.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Rebuilds the extra list (and its flag) from the root's collected squares and the counts the
// area analysis left in the thread data.
void CollectExtraDLFUSquares(TChessboard& node, const std::uint8_t* pCollected, int nCount);

// Walking from (f1, r1) towards (f2, r2) a step at a time, a pawn of either colour stands on a
// square passed (both ends excluded).
[[nodiscard]] bool IsPawnBetween(const TChessboard& node, int f1, int r1, int f2, int r2) noexcept;
// The Black man on nSq can step to a square another Black man defends and White cannot simply
// take on (a king: a defended, unattacked neighbour; a knight or line piece: a target no unpinned
// White pawn attacks and Black defends with the mover lifted).
[[nodiscard]] bool CanBlackManStepToGuardedSquare(TChessboard& node, int nSq) noexcept;
// Some White pawn runs freely to promotion within White's remaining moves.
[[nodiscard]] bool CanWhitePawnPromoteInTime(const TChessboard& node) noexcept;

}  // namespace tarnwick
