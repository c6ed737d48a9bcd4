// A Black bishop shut in a region of its own colour by blocked pawn chains: it can shuttle, but
// neither it nor White's men can cross into or out of its region.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Empty squares on the four diagonals from the Black bishop on nSq, each ray ending at a Black
// pawn; -1 when another man stands first on one of the rays.
[[nodiscard]] int CountBishopRaySquares(const TChessboard& node, int nSq) noexcept;

// Walks from the Black bishop on nSq through empty squares along diagonals. True when the region
// is closed: every empty square reached has no man beside it on its rank and none directly above
// or below it, and every man met is a Black pawn standing on a White pawn (the White pawn directly
// below it) that can take nothing (no White man diagonally below it) and has no Black man beside
// it. pRegion (64 bytes, may be null) gets 1 on the squares reached (the bishop's own included),
// pClosing the closing pawns.
[[nodiscard]] bool IsBishopRegionSealedByPawns(const TChessboard& node, int nSq, std::uint8_t* pRegion,
                                               TSquareList* pClosing) noexcept;

}  // namespace tarnwick
