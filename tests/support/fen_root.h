// A problem set up from a FEN position, for tests that work on its root node with search data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/make_move.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/board_text.h"

namespace tarnwick {

struct TSearchEngineInstalled {
    TSearchEngineInstalled() { InstallSearchEngine(); }
};

// The engine is installed before the problem is made: the problem's root takes its search data then.
struct TFenRoot : TSearchEngineInstalled {
    TChessProblem m_problem;
    TRootHistory m_history;
    TChessboard* m_pNode = nullptr;
    TFenRoot(const std::string& sFen, int nMoves) {
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(m_problem, m_history, sFen, nMoves, sError)) << sError << " " << sFen;
        m_pNode = m_problem.GetPosition();
    }
    // The root as a search of the type starts it: fresh search state and a small temporary register.
    void StartSearch(std::uint8_t ucSearchType) {
        m_pNode->m_pSearchData->m_State.Reset(true);
        m_pNode->m_ucSearchType = ucSearchType;
        if (TAggregatedTemporaryChessboardRegister* pRegister = m_problem.EnsureTempRegister())
            pRegister->SetHashSize(0x4000, false);
    }
    // Starts a search of type 2 and plays White's move szMove ("e1f1", "e7e8q") from the root: the
    // node after it, Black to move with nPlies left, on the top slot of the root's stack, so that
    // the slots its own children take stay free.
    TChessboard& BlackToMoveAfter(const char* szMove, std::uint16_t nPlies = 16) {
        StartSearch(2);
        TChessboard& after = PrepareChild(*m_pNode);
        TMove move = MakeMove(MoveTextSquare(szMove), MoveTextSquare(szMove + 2), szMove[4] == 'q' ? FIG_QUEEN : 0);
        EXPECT_TRUE(MakeWhiteMove(after, move)) << szMove;
        TChessboard& node = m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
        node = after;
        node.m_nMoves = nPlies;
        node.m_nRootMoves = std::uint16_t(nPlies + 1);
        return node;
    }
};

// Black's reply szMove ("c8d8", "a2a1q") played from node on its child slot: the position after it,
// White to move. A reply the make-move refuses fails the test.
inline TChessboard& PlayBlackReply(TChessboard& node, const char* szMove) {
    TChessboard& child = PrepareChild(node);
    TMove reply = MakeMove(MoveTextSquare(szMove), MoveTextSquare(szMove + 2), szMove[4] == 'q' ? FIG_QUEEN : 0);
    EXPECT_NE(MakeBlackMove(child, reply, 0), 0) << szMove;
    return child;
}

}  // namespace tarnwick
