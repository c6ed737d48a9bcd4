// King route estimates on a fixed board: whether the White king can walk next to a target over
// safe squares (squares the caller forbids kept out), and in how many moves the Black king can.
// Depth-first, nearest squares first, with shortcut refusals and per-search caches; the route
// found is not always the shortest.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Entry 0 the start square, entry k the k-th step; on success the square next to the target is
// followed by the target itself.
using TKingRoute = std::array<std::uint8_t, 66>;
// Per square: 255 not computed, 0 safe, anything else unsafe (the caller may preset 1 to forbid).
using TRouteSafety = std::array<std::uint8_t, 64>;
// Per square: 255 not computed; the White search stores 1 (succeeded) or 0 (failed), the Black
// search the move count found from there (0 failed).
using TRouteResults = std::array<std::uint8_t, 64>;

// nSq is within one king step of one of the first nCount route squares, or two steps from one of
// them (not the last of those) with a square between them that holds no White man and that Black
// does not attack: a route through nSq would have had a shorter way.
[[nodiscard]] bool IsRouteShortcutSquare(const TChessboard& node, const std::uint8_t* pRoute, int nCount, int nSq) noexcept;

// The White king's walk from route[k - 1] = nFrom to a square next to nTarget (call with k = 1
// and the king's square in route[0]). False when a stop concerns this thread.
[[nodiscard]] bool FindWhiteKingRouteNear(TChessboard& node, int k, TKingRoute& route, int nFrom, int nTarget,
                                          TRouteSafety& safety, TRouteResults& results);

// The Black twin's recursion: the moves still needed from nFrom, or -1.
[[nodiscard]] std::int8_t CountBlackKingStepsNearAt(TChessboard& node, int k, TKingRoute& route, int nFrom, int nTarget,
                                                    TRouteSafety& safety, TRouteResults& results);
// Black king moves from nStart to a square next to nTarget, 255 when there is no route or a stop
// concerns this thread; pRoute (may be null) receives the start and one square per move.
[[nodiscard]] std::uint8_t CountBlackKingStepsNear(TChessboard& node, int nStart, int nTarget, TKingRoute* pRoute);

}  // namespace tarnwick
