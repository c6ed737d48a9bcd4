// White's candidate moves at a node whose Heur holds SH_SEASNAKE.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TSeaSnakeCandidates {
    std::uint8_t m_nCount = 0;  // moves written to the caller's list
    std::uint8_t m_bMate = 0;   // a mate from the node has been proven
};

// Writes the candidates into pMoves (room for kMoveListCapacity moves). Near the horizon every
// White move, Heur unchanged; a pawn below an empty back-rank square of the shuttling piece that
// Black does not cover promotes to a queen first, and the sea snake is off for good from there.
// Where the pattern has nothing to say (no shuttling piece, or a branch the generator does not
// plan) the sea snake is cleared for good on the node and every White move is returned. The mate
// flag is set only on a proof (a quicker-mate probe, or the budgeted mate search after White took
// a promoted man, whose first move then leads the full list); the list is searched all the same.
TSeaSnakeCandidates GenerateWhiteCandidateMoves(TChessboard& node, TMove* pMoves);

// Installs the generator into the search's hook table.
void InstallSeaSnakeHooks() noexcept;

}  // namespace tarnwick
