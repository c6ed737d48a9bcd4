// Whether a bishop, rook, queen or knight bears on the squares next to the Black king, by short
// geometric rules (a man of either colour), and the filter that keeps White's captures of Black
// officers that watch those squares.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The man on nSq (by its kind; false for a king, a pawn or an empty square) bears on the Black
// king's zone.
[[nodiscard]] bool PieceControlsBlackKingZone(const TChessboard& b, int nSq) noexcept;

// Keeps, in order, the moves whose target holds a bishop, rook, queen or knight that bears on the
// Black king's zone. Returns the new count.
std::uint8_t KeepOfficerCaptures(const TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept;

}  // namespace tarnwick
