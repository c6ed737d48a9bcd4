// The thread's sea-snake record: a Black piece that only shuttles between two squares while the
// White king walks to a square next to it and loses a tempo. The searches keep it in the thread
// data; the heuristics above the search fill and read it.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace tarnwick {

struct TSeaSnakeState {
    std::uint8_t m_FirstSquare = 255;    // where the shuttling piece stands (255: no pattern)
    std::uint8_t m_SecondSquare = 255;   // its other square, the one the White king approaches
    std::uint8_t m_TargetSquare = 255;   // the square the White king has to reach
    std::uint8_t m_IslandStep = 255;     // the king's turn-back square
    std::uint8_t m_ManCode = 255;        // code of the shuttling piece
    std::uint8_t m_bIndispensable = 0;   // with the piece lifted White mates at once
    std::uint8_t m_bWideBishopRegion = 0;
    std::array<std::uint8_t, 23> m_aBishopRegion{};
    std::uint8_t m_nBishopRegion = 0;
    std::uint8_t m_PinnedRookSquare = 255;
    std::uint8_t m_KeeperSquare = 255;   // the White bishop that keeps that pin
    std::uint8_t m_bEdgeRulesLifted = 0; // two White pawns flank the Black king on the back rank
    std::uint8_t m_bWatchedManSet = 0;   // Black's runner pawns are all stopped
    std::uint8_t m_WatchedSquare = 255;
    std::uint8_t m_WatchedManCode = 0;

    [[nodiscard]] bool IsVoid() const noexcept { return m_FirstSquare == 255; }
};

static_assert(sizeof(TSeaSnakeState) == 37);
static_assert(std::is_trivially_copyable_v<TSeaSnakeState>);

}  // namespace tarnwick
