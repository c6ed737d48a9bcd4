// A Black reply that attacks a pinned White man beside the White king which White cannot save:
// guarded by the king alone, hit twice, no capture of the mover, no guard in one move and no safe
// check to gain time. The reply scorers move such replies forward.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Position after a Black reply (White to move, the reply as the last move): the highest value of
// such a man (pawn 1, bishop and knight 3, rook 5, queen 9), 0 for none. The board is unchanged.
[[nodiscard]] std::uint8_t RateWinnablePinnedManNearWhiteKing(TChessboard& b) noexcept;
// The same, counting only men that a Black slider hits along the line it pins on: the queen on any
// square, a bishop-mover beside the king's file, a rook-mover on the king's file.
[[nodiscard]] std::uint8_t RateWinnablePinnedManNearWhiteKingBySlider(TChessboard& b) noexcept;

}  // namespace tarnwick
