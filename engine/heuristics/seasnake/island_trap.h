// Whether a square of the island is a trap for the White king under the sea snake.
#pragma once

#include "core/chessboard.h"
#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

// With the shuttling piece lifted and the White king put on (f, r): true when Black attacks the
// square, or when a Black pawn push on its file leads to a position whose island analysis (from
// the cache; none when pCache is null or holds none) leaves the king no route to the approach
// square. The square must be empty or hold a Black pawn; anything else throws
// std::runtime_error "Error in CanWhiteKingBeCaughtOnAnIsland". The node is left as it was found.
[[nodiscard]] bool CanWhiteKingBeCaughtOnAnIsland(TChessboard& node, int f, int r, TAnalysisCache* pCache);

}  // namespace tarnwick
