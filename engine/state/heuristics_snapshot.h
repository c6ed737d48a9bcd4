// The search-data half of a heuristics snapshot: what the special heuristics chosen at a root
// keep in the thread's search data, packed into the snapshot's opaque block so that the
// heuristics dialog (and a later run of the same problem) can show and restore the choice.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

inline constexpr std::size_t kSnapshotSearchStateBytes = 96;

// The guard list of SH_DONTLETFIGUREUNBLOCK, the forced-mate stage, depth, start stage and
// verification, the sea-snake and pawn-block state, the key figure and the relaxation switches.
void SaveHeuristicSearchState(const TChessboard& node, std::array<std::uint8_t, kSnapshotSearchStateBytes>& aState);
// Writes them back into node's search data. The guarded squares were saved as they stood at the
// snapshot's root: each is followed from there to node and written into the list and into node's
// own copy (a taken man frees its slot); the key figure's rook byte is read from node's board.
void RestoreHeuristicSearchState(TChessboard& node, const std::array<std::uint8_t, kSnapshotSearchStateBytes>& aState);

}  // namespace tarnwick
