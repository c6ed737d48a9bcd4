// The best defence read from the precalculated tables: when every Black reply leads to a
// position a verified table decides exactly, the replies that refute, or those after which
// White's mate is longest, are known without a search.
#pragma once

#include <optional>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "tables/global_register.h"

namespace tarnwick {

struct TTableDefence {
    bool m_bRefuted = false;        // some reply escapes the mate within the plies
    std::vector<TMove> m_vMoves;    // the refutations, or the replies that hold out longest
    int m_nMateMoves = 0;           // White's mate after the longest defences (moves)
    int m_nLegalReplies = 0;
};

// Black to move at node with its plies left. Nothing when some reply reaches a position the
// tables cannot decide exactly (no verified table, a castling right or en-passant capture left).
[[nodiscard]] std::optional<TTableDefence> DefenceFromTables(const TChessboard& node, tables::TGlobalRegisterMap& map);

// White to move at node with its plies left: the keys the tables prove, each with its mate length
// (moves), shortest first. Nothing when some line after one White move and one Black reply
// reaches a position the tables cannot decide exactly (the search decides then).
struct TTableKeys {
    std::vector<TMove> m_vKeys;
    std::vector<int> m_vMoves;
};
[[nodiscard]] std::optional<TTableKeys> KeysFromTables(const TChessboard& node, tables::TGlobalRegisterMap& map);

}  // namespace tarnwick
