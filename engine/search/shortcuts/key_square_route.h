// The key-square route of the candidate scorer: how soon White can win from the thread's key
// square (m_cKeySquare) with the queen against a lone rook. The deepening loops run the key-square
// win searches with a growing number of White moves and keep the first number that succeeds with
// its first White move; the route search walks the White king there. All of it only orders.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// FindKeySquareWin with 1 to 7 White moves, never more than the node's remaining White moves:
// the first number that succeeds (its move in out), 0 none or without a key square. out is left
// as it was when nothing succeeds.
[[nodiscard]] std::uint16_t FindKeySquareRouteA(TChessboard& node, TMove& out);
// The same with the pawn-guard form of the search.
[[nodiscard]] std::uint16_t FindKeySquareRouteB(TChessboard& node, TMove& out);
// FindKeySquareWin with 1 to 3 White moves, then the extended form (two more moves after the
// queen's opposition to the rook) with 4; the same horizon.
[[nodiscard]] std::uint16_t FindKeySquareRouteC(TChessboard& node, TMove& out);

// The White king's walk onto the key square over squares Black does not attack: its number of
// king moves when it is 1 to nBudget (out: the first step), else 0. 0 without a key square or
// with the king already on it, and when a stop concerns this thread.
[[nodiscard]] std::uint16_t SearchKeySquareRoute(TChessboard& node, TMove& out, int nBudget);

// How far the White king is from standing next to nKey: king distance minus one (0 next to it,
// -1 on it).
[[nodiscard]] std::int8_t KeySquareDistance(const TChessboard& node, int nKey) noexcept;

}  // namespace tarnwick
