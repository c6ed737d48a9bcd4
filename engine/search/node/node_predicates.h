// Node predicates of the core that read or write the thread's search data or the problem record:
// the search-side forms of the safe-move repetition test, the strict king-surround flag and the
// switch to the extended-edge heuristic for the preliminary pass.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// HasSafeMove2 with the problem's stipulation (search plies) as the limit of the repetition test;
// the node's root plies when it has no problem.
[[nodiscard]] bool HasSafeMove2InSearch(TChessboard& node, int nSq) noexcept;

// Sets the thread's strict flag of SH_ASSERTBLACKKINGSURROUNDED when IsStrictBlackKingSurround
// holds; never clears it. The node needs search data.
void DetectStrictBlackKingSurround(TChessboard& node) noexcept;

// For the preliminary pass (thread flag set) of a FindForcedMate search: saves Heur in the thread
// data, replaces SH_KEEPKINGONTHEEDGE and SH_ASSERTBLACKKINGSURROUNDED by SH_KEEPKINGWITHINEXTEDGE
// and recomputes HeurParams. False, nothing changed, otherwise.
bool SwitchToKeepKingWithinExtEdge(TChessboard& node) noexcept;

}  // namespace tarnwick
