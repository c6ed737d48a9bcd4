// A position for the window's model tests: a plain copy of a FEN root's node (no parent, no problem,
// no search data) with nPlies left (odd: White to move).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "solving/user_moves.h"
#include "tests/support/fen_root.h"

namespace tarnwick::ui::test {

inline TChessboard Position(const char* szFen, int nPlies) {
    TFenRoot root(szFen, 3);
    TChessboard node = PlainCopy(*root.m_pNode);
    node.m_pParent = nullptr;
    node.m_pProblem = nullptr;   // the root's problem ends with this function
    node.m_nMoves = std::uint16_t(nPlies);
    node.m_nRootMoves = node.m_nMoves;
    return node;
}

}  // namespace tarnwick::ui::test
