// The squares a marching White king must avoid, found by a small and-or search: White, moving
// only its queen or passing, loses a tempo and comes back to the same board against every Black
// defence; the squares Black's men could take or reach along the proved lines are the ones the
// king's route treats as closed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/ordering/white_scorer/queen_manoeuvre_proof.h"

namespace tarnwick {

// Replays the tree from node and lists the squares Black's men could take or reach after each
// White move of it (room for 64).
void CollectKingMarchAvoidSquares(TChessboard& node, const TMoveTreeLevel& tree, std::uint8_t* pSquares, int& nCount);

// Rebuilds the thread's avoid list for the king's march from node (White to move).
void ComputeKingMarchAvoidSquares(TChessboard& node);

}  // namespace tarnwick
