// Few-men problems of seven to nine moves: the first-move preparation with the trial and without
// it gives the same key set, both runs exhaustive. The peer problems up to four moves keep their
// keys with the trial on when the first moves are shared among 32 threads. The trial only orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ordering/trial/white_move_trial.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "tests/support/directmates.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

// Solves fixed positions end to end and compares the sorted lists of keys in long algebraic form.
// SolveKeys installs the engine and the move ordering, sets the trial switch before the solve and
// turns it off afterwards, so a run with the trial does not leak into the next one. The first test
// calls it twice per position and needs equal lists; the second solves peer problems with threads
// and holds the keys against the table. A solve has to report Complete, because a run cut short
// could lack keys.
std::vector<std::string> SolveKeys(const std::string& sFen, int nMoves, bool bTrial) {
    InstallSearchEngine();
    InstallMoveOrdering();
    SetFirstMoveTrialEnabled(bTrial);
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, sFen, nMoves, sError)) << sError;
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    SetFirstMoveTrialEnabled(false);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << sFen;
    std::vector<std::string> keys;
    for (const TMove& m : outcome.m_vKeys) keys.push_back(MoveToLongAlgebraic(m));
    // Sorted by text, so that the order in which the solver lists the keys plays no part in the
    // comparison.
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(TrialDeepKeys, SameKeysWithAndWithoutTheTrial) {
    struct TCase {
        const char* szFen;
        int nMoves;
    };
    const TCase aCases[] = {
        {"8/8/8/3k4/8/8/8/K5Q1 w - - 0 1", 9},
        {"8/8/8/8/4k3/8/8/K2Q4 w - - 0 1", 8},
        {"8/8/8/8/8/8/1k6/4K2R w K - 0 1", 7},
    };
    for (const TCase& c : aCases) {
        const std::vector<std::string> withTrial = SolveKeys(c.szFen, c.nMoves, true);
        const std::vector<std::string> without = SolveKeys(c.szFen, c.nMoves, false);
        // Two empty lists would be equal as well, so a key must have been found before the
        // equality means anything.
        EXPECT_FALSE(withTrial.empty()) << c.szFen;
        EXPECT_EQ(withTrial, without) << c.szFen;
    }
}

TEST(TrialDeepKeys, PeerKeysWithTheTrialOnThirtyTwoThreads) {
    InstallSearchEngine();
    InstallMoveOrdering();
    SetFirstMoveTrialEnabled(true);
    const auto rows = test::ReadDirectmates(std::string(TARNWICK_PEER_TABLE));
    int nSolved = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves > 4) continue;
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
        TSolveRequest request;
        request.m_nThreads = 32;
        const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << row.m_sId;
        std::vector<std::string> keys;
        for (const TMove& m : outcome.m_vKeys) keys.push_back(MoveToLongAlgebraic(m));
        std::sort(keys.begin(), keys.end());
        // Vectors compare element by element, so the table's keys have to be in ascending text
        // order too, or a problem with several keys would fail here.
        EXPECT_EQ(keys, row.m_keysUci) << row.m_sId;
        ++nSolved;
    }
    SetFirstMoveTrialEnabled(false);
    // Longer problems are skipped without a word; this floor keeps a short or empty table from
    // passing the test with hardly anything solved.
    EXPECT_GT(nSolved, 100);
}

}  // namespace
}  // namespace tarnwick
