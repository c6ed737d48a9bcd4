// The piece route search (engine/patterns/man_route.h) as the search threads run it: the move
// limit is lifted inside quicker-mate probes, the problem's run-control word is obeyed (a stop for
// this thread, or a switch for a ply above the node's, gives up; a pause waits), and an optional
// step cache shared between threads is read under its reader-writer lock.
#pragma once

#include <cstdint>
#include <map>

#include "core/chessboard.h"
#include "engine/patterns/man_route.h"
#include "platform/locks.h"

namespace tarnwick {

// Squares a walk may step to from given squares. Writers fill it under the exclusive side of
// m_lock; the route search copies an entry out under the shared side.
struct TRouteStepCache {
    std::map<std::uint8_t, TSquareList> m_mapSteps;
    mutable CSpinRWLock m_lock;

    // The entry of nSq copied into out; false when there is none.
    [[nodiscard]] bool Lookup(int nSq, TSquareList& out) const noexcept;
};

// FindPieceRoute for a node of a search thread (the node needs search data and may have a problem).
[[nodiscard]] std::uint8_t FindPieceRouteInSearch(const TChessboard& node, int ff, int fr, int tf, int tr,
                                                  const std::uint8_t* pMap, std::uint8_t* pPath,
                                                  const TRouteStepCache* pCache = nullptr) noexcept;

}  // namespace tarnwick
