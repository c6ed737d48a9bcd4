// The edge-holding test: can White keep the Black king on the board's edge (and, when asked, two
// squares from the White king) by checks for a given number of checking moves, or win by
// promotion or material once the king gets off the edge? It examines only captures of pieces and
// checks at White nodes and only king moves to the inner squares at Black nodes. An answer only
// shapes the order of White's moves; it proves nothing.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// White to move (odd plies): the Black king on the edge holds at once (with bOpposition only at
// king distance 2); else a safe capture of a Black piece by a queen side, or a check after which
// every Black reply keeps the hold. Black to move (even plies): no escape by check and every king
// step to the inner squares keeps the hold. Children are made in the thread's node stack; nodes
// with no plies left to make a child answer false.
[[nodiscard]] bool CanHoldBlackKingOnEdge(TChessboard& node, std::uint8_t ucDepth, bool bOpposition);
// Black to move after a White check: every reply keeps the king on the edge (within distance 2
// of the White king with bOpposition), or with depth left keeps the hold, or at the last depth
// runs into a mate in one or a win of the last-move analysis.
[[nodiscard]] bool CanHoldBlackKingOnEdgeAfterCheck(TChessboard& node, std::uint8_t ucDepth, bool bOpposition);

// White to move with the Black king just off the edge: a seventh-rank pawn promotes or takes
// safely, a sixth-rank pawn gets through, or White's queen side wins the first movable Black
// piece. Exposed for its tests.
[[nodiscard]] bool HasLastMoveWin(TChessboard& node);

}  // namespace tarnwick
