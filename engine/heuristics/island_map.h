// The White king's island under the sea snake: for every square whether the king may stand there
// with Black to move and every Black reply held.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Values of the island map.
inline constexpr std::int8_t ISLAND_UNCLASSIFIED = -2;
inline constexpr std::int8_t ISLAND_PAWN_GUARDED = -1;  // attacked only by Black pawns the king can take
inline constexpr std::int8_t ISLAND_CLOSED = 0;
inline constexpr std::int8_t ISLAND_OPEN = 1;
inline constexpr std::int8_t ISLAND_OPEN_OFF_ROUTE = 2;  // open, but off a tempo route

struct TIslandMap {
    std::array<std::int8_t, 64> Squares;
    std::array<std::uint8_t, 64> Route{};
    std::int8_t RouteLength = 0;     // negative: the route search found none
    std::uint8_t MarkedCount = 0;    // blocked White pawns
    std::array<std::uint8_t, 8> MarkedSquares{};
    std::uint16_t m_usWord = 0;

    TIslandMap() { Squares.fill(ISLAND_UNCLASSIFIED); }
    [[nodiscard]] bool IsOpen(int nSq) const noexcept { return Squares[std::size_t(nSq)] >= ISLAND_OPEN; }
};

// Whether the Black pawn on (f, r) may make the move in direction nDf (-1 capture toward the lower
// file, 0 push, +1 capture toward the higher file) without exposing its king: off every line with
// the king, moving along its line to the king, or standing on the board's edge where nothing can
// stand behind it (unless the king shares that edge line on the edge), and otherwise not pinned.
[[nodiscard]] bool IsBlackPawnMoveFreeOfPin(const TChessboard& node, int f, int r, int nDf) noexcept;

}  // namespace tarnwick
