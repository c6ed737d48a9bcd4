// A problem set up from a FEN position, for tests that work on its root node with search data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/search/search_engine.h"
#include "engine/search/search_thread_data.h"
#include "engine/search/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"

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
};

}  // namespace tarnwick
