// Has a tracked White pawn an open road? The sea-snake heuristic follows some White pawns from
// the root; after a Black pawn capture the level searches ask whether one of them near the
// capture now runs freely to the last rank.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Some pawn of the tracked list (root squares, followed to the node; taken ones skipped) on nSq's
// file or a neighbouring one has every square above it empty (or holding the White king) up to
// the last rank, with no Black pawn beside those squares from the second one on.
[[nodiscard]] bool IsTrackedPawnPathFree(const TChessboard& node, const TSquareList& tracked, int nSq) noexcept;

}  // namespace tarnwick
