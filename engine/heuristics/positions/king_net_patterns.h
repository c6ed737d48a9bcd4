// Patterns of the net around the Black king that the relaxation and the detection decide on:
// whether the flight net is tight enough for the edge heuristics, the queen against a wall of
// pawns, and Black men frozen in place beside their king. They read the node and its thread data
// (the key figure's square, the blocked officers, the guard list); the wall pattern makes a White
// pass in the node's child slot. The node leaves as it came.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The flights the Black king has (lifted) stay below 3 and no listed exception applies: the edge
// heuristic still fits the position (see the definition for the exceptions).
[[nodiscard]] bool IsBlackKingFlightNetTight(TChessboard& node) noexcept;

// A lone White queen with pawns against a Black king one step off the edge behind a pawn wall,
// with Black's pieces unable to move and no White pawn running: 255 with the king on rank index
// 3, 1 elsewhere, 0 when the pattern does not hold.
[[nodiscard]] std::uint8_t MatchesQueenAgainstPawnWallPattern(TChessboard& node) noexcept;

// The Black man on nSq cannot move for good: it is a blocked officer, or a pawn without a capture
// standing on a frozen man (down the file to its king).
[[nodiscard]] bool IsFrozenBlackMan(const TChessboard& node, int nSq) noexcept;
// Off the edge, at least five but not all of the king's neighbours are frozen and one side of
// its 3x3 box holds as many frozen men as there are free neighbours.
[[nodiscard]] bool IsBlackKingHemmedByFrozenMen(const TChessboard& node) noexcept;

}  // namespace tarnwick
