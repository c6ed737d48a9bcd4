// The White king's walks over its island under the sea snake: the path search towards a square
// and the step search that finds a triangle on which the king loses a tempo.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Depth-first search of the White king's path from pPath[nDepth - 1] (= nFrom) to nTo over
// squares without White men that Black does not attack with the king lifted, nearest to the
// target first, never taking a detour an earlier square of the path could have cut short.
// aAttacked caches the attack test per square (255 unknown, 1 attacked or closed, 0 free);
// aDeadEnds marks squares whose search failed (0). On success pPath[0 .. ] ends with the target
// (a start next to the target writes it twice). A stop request of the thread answers false.
[[nodiscard]] bool FindWhiteKingPath(const TChessboard& node, int nDepth, std::uint8_t* pPath, int nFrom, int nTo,
                                     std::array<std::uint8_t, 64>& aAttacked,
                                     std::array<std::uint8_t, 64>& aDeadEnds);

// Steps of the White king from nFrom to nTo over the squares the map leaves open (values above
// 0), or -1 without a path; nFirstStep receives the first square of the path (nTo for a start
// next to it, 255 without a path). 0 when nFrom is nTo.
[[nodiscard]] int WhiteKingPathLength(const TChessboard& node, int nFrom, int nTo,
                                      const std::array<std::int8_t, 64>& aIsland, std::uint8_t& nFirstStep);

// What the step search reads of an island analysis: the map, the king's distance to the approach
// square per square (negative unknown) and, where the route searches remembered them, the squares
// the king may take next from a square.
struct TIslandStepView {
    const std::array<std::int8_t, 64>* m_pIsland = nullptr;
    const std::array<std::int8_t, 64>* m_pDistance = nullptr;
    const std::map<std::uint8_t, TSquareList>* m_pRoutes = nullptr;
};

// n = 1: a triangle at nSq: a neighbour Y (not nAvoided) and a square next to both, both open;
// the candidate nearest the approach square wins. n > 1: the first neighbour (open, not on the
// path, allowed by the route entry) from which the search with n - 1 succeeds. Returns the square
// found, or 255; pFirstStep receives the first step taken from nSq.
[[nodiscard]] std::uint8_t FindIslandNeighbourStep(const TChessboard& node, int n, int nSq, const TIslandStepView& view,
                                                   const TSquareList64& path, int nAvoided,
                                                   std::uint8_t* pFirstStep);

}  // namespace tarnwick
