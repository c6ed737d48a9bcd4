// Who gets where: the White king's shortest route over a map of allowed squares, and whether a
// White man can move onto a square.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// King steps of the shortest route from nFrom to nTo over squares whose map byte is 1 or more
// (nFrom itself need not be allowed); 0 when the squares are equal, 255 when there is no route.
[[nodiscard]] std::uint8_t KingRouteLength(int nFrom, int nTo, const std::uint8_t* pMap) noexcept;

// An empty (f, r): some White man can legally move onto it. A Black man there: a White bishop,
// rook, queen or knight can legally take it. A White man there: false.
[[nodiscard]] bool CanWhiteMoveManOnto(TChessboard& b, int f, int r) noexcept;

}  // namespace tarnwick
