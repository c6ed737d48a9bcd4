// A sea-snake record for positions that have no pattern: the first Black officer with a legal
// move is taken for the shuttling piece, between its square and that move's. The generator then
// plans a walk the position does not have, which stresses the rule that it only narrows.
#pragma once

#include "core/make_move.h"
#include "core/perft.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick::test_heuristics {

// White to move in node, with search data. Leaves a record the detection found as it is; true
// when a record was made up.
inline bool MakeUpPendulum(TChessboard& node) {
    TSeaSnakeState& record = ThreadState(node).m_SeaSnake;
    if (!record.IsVoid()) return false;
    TChessboard pass = node;
    pass.m_pParent = &node;
    if (!MakeWhitePass(pass)) return false;
    for (const TMove& m : LegalMoves(pass)) {
        const std::uint8_t c = node.m_board[m.m_from & 63];
        if (c == BLACK_KING || c == BLACK_PAWN) continue;
        record.m_FirstSquare = std::uint8_t(m.m_from & 63);
        record.m_SecondSquare = std::uint8_t(m.m_to & 63);
        record.m_ManCode = c;
        return true;
    }
    return false;
}

}  // namespace tarnwick::test_heuristics
