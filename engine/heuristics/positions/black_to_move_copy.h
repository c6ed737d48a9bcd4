// The position Black moves in, for tests that count Black's moves whoever is to move: the node
// itself when Black is to move, else a White pass made on a linked copy.
#pragma once

#include "core/chessboard.h"
#include "core/make_move.h"
#include "core/movegen.h"

namespace tarnwick {

struct TBlackToMove {
    TChessboard m_node;
    // The square that checked White before the pass (255: none, or Black was to move).
    int m_nChecker = 255;
    explicit TBlackToMove(TChessboard& node) {
        if (node.m_nMoves & 1) {
            CopyChild(m_node, node);
            if (node.m_cWhiteKingCheck < 64) m_nChecker = node.m_cWhiteKingCheck;
            (void)MakeWhitePass(m_node);
        } else {
            m_node = node;
        }
    }
};

}  // namespace tarnwick
