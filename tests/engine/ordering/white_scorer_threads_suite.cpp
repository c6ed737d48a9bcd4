// The scorer of White's lists at eight search threads: a few peer two- and three-movers, solved for all keys
// with the scorer on, give exactly the keys of the exhaustive reference solver (and of the peer
// table). The scorer only orders, so no thread count may change a key set.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ordering/replies/score_black_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

TEST(WhiteScorerThreads, EightThreadsKeepTheReferenceKeys) {
    InstallSearchEngine();
    InstallReplyScorers();
    InstallWhiteMoveScorer();
    SetWhiteMoveScorerEnabled(true);
    struct TBack {
        ~TBack() { SetWhiteMoveScorerEnabled(kWhiteMoveScorerDefault); }
    } back;
    std::vector<test::TDirectmateRow> aRows = test::ReadDirectmates(std::string(TARNWICK_PEER_TABLE));
    // The first six two-movers and the first four three-movers of the table.
    std::vector<test::TDirectmateRow> aChosen;
    for (const int nMoves : {2, 3}) {
        int nTaken = 0;
        for (const test::TDirectmateRow& r : aRows)
            if (r.m_nMoves == nMoves && nTaken < (nMoves == 2 ? 6 : 4)) {
                aChosen.push_back(r);
                ++nTaken;
            }
    }
    ASSERT_EQ(aChosen.size(), 10u);
    aRows = aChosen;
    for (const test::TDirectmateRow& row : aRows) {
        SCOPED_TRACE(row.m_sId + " " + row.m_sFen);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
        TChessboard reference = *problem.GetPosition();
        const std::vector<std::string> aExpected = SortedMoveTexts(test::ReferenceMatingKeys(reference, row.m_nMoves));
        EXPECT_EQ(aExpected, row.m_keysUci);
        TSolveRequest request;
        request.m_nThreads = 8;
        const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
        ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
        EXPECT_EQ(SortedMoveTexts(outcome.m_vKeys), aExpected);
    }
}

}  // namespace
}  // namespace tarnwick
