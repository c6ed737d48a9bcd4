// The register pass of a run from a later position: before any search, the White moves that the
// solved problem's temporary register already proves to mate, each at the least depth the
// register proves it for. Only the register's main store is read (results proved without
// special heuristics), and only mates: a "no mate" there decides nothing here.
#pragma once

#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

struct TRegisterKeys {
    std::vector<TMove> m_vKeys;   // ordered by mate length
    std::vector<int> m_vMoves;    // each key's mate length bound (moves): "#n or less"
};

// White to move at root with its plies left. A White move is proved to mate within d plies
// (d = 1 when it mates at once; else 3, 5, ... up to the plies left) when every Black reply leaves a
// position whose board alone identifies it (no en-passant capture or castling right open) and the
// register's main store holds White's mate within d - 2 plies for it.
[[nodiscard]] TRegisterKeys MatingMovesFromRegister(const TChessboard& root,
                                                    const TAggregatedTemporaryChessboardRegister& reg);

}  // namespace tarnwick
