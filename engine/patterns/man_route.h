// Piece route search: the shortest walk of a man that steps like a king from one square to
// another through the squares a caller-made map allows, within the moves left in the search.
// Walks never repeat a square, and a walk of 12 squares or more that comes back next to an
// earlier square of its own (a detour) is cut; of several shortest walks the one that steps
// towards the target first is given.
//
// When the squares a walk may enter do not depend on the walk (no Black pawn guards a square
// the walk could open by passing over it), the answer is a breadth-first search of the square
// graph: a few hundred steps whatever the map, also when the target cannot be reached. A walk
// that must pass over guarding pawns is searched depth-first, cut by the steps it needs at
// least with every guard passed.
//
// The route search reads nothing of the thread data or the problem: whether the move limit
// applies, the optional step cache and the run-control poll come in a TRouteContext (engine/search
// binds them to the thread's probe state, its analysis cache and the problem's run-control word).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Square map values.
inline constexpr std::uint8_t ROUTE_CLOSED = 0;
inline constexpr std::uint8_t ROUTE_OPEN_UNLESS_PAWN = 255;  // open unless an unpassed Black pawn attacks it
inline constexpr std::uint8_t ROUTE_NONE = 255;               // result: no walk (or stopped)
inline constexpr std::size_t kRoutePathCapacity = 64;

struct TRouteContext {
    // Inside a quicker-mate probe the limit of m_nMoves / 2 + 1 squares does not apply.
    bool m_bNoMoveLimit = false;
    // Optional step cache: writes into out the squares a walk may step to from nSq and answers
    // true, or answers false when the cache has no entry for nSq. The entry is copied out, so the
    // caller's lock (if any) is held only for the look-up.
    bool (*m_pfnStepEntry)(const void* pCache, int nSq, TSquareList& out) = nullptr;
    const void* m_pStepCache = nullptr;
    // Optional run-control poll: true when the search must give up now (a stop for this thread,
    // or a switch for a ply above the node's). Pausing is the poll's business (it waits).
    bool (*m_pfnShouldStop)(void* pRunContext, const TChessboard& node) = nullptr;
    void* m_pRunContext = nullptr;
};

// The length (squares, both ends included) of the shortest walk from (ff, fr) to (tf, tr), the
// walk in pPath[0 .. length - 1]; ROUTE_NONE when there is none or the search was stopped.
// pMap: 64 bytes (see above). pPath: at least kRoutePathCapacity bytes. nDepth: the index at which
// the from-square is written (0 for callers). nBest: the best length known, ROUTE_NONE for none.
std::uint8_t FindPieceRoute(const TChessboard& node, int ff, int fr, int tf, int tr, const std::uint8_t* pMap,
                            std::uint8_t* pPath, int nDepth, const TRouteContext& ctx,
                            std::uint8_t nBest = ROUTE_NONE) noexcept;

}  // namespace tarnwick
