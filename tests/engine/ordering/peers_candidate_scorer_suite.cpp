// The peer problems up to four moves, solved with the scorer of White's lists and its trial-based
// route on, at one and at 32 threads: each must give exactly the key set of the table. The route
// only orders, so the keys are those of the default order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

std::vector<test::TDirectmateRow> PeerRowsUpToFour() {
    std::vector<test::TDirectmateRow> aRows = test::ReadDirectmates(std::string(TARNWICK_PEER_TABLE));
    std::erase_if(aRows, [](const test::TDirectmateRow& r) { return r.m_nMoves > 4; });
    return aRows;
}

class PeerWithTrialRoute : public testing::TestWithParam<std::tuple<test::TDirectmateRow, int>> {};

TEST_P(PeerWithTrialRoute, KeysMatchTheTable) {
    InstallSearchEngine();
    InstallReplyScorers();
    InstallWhiteMoveScorer();
    // White's scorer with its trial-based route; the reply scorers stay off.
    SetWhiteMoveScorerEnabled(true);
    SetCandidateScorerEnabled(true);
    SetBlackReplyScorersEnabled(false);
    struct TBack {
        ~TBack() {
            SetWhiteMoveScorerEnabled(kWhiteMoveScorerDefault);
            SetCandidateScorerEnabled(kCandidateScorerDefault);
            SetBlackReplyScorersEnabled(kBlackReplyScorersDefault);
        }
    } back;
    const auto& [row, nThreads] = GetParam();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
    TSolveRequest request;
    request.m_nThreads = nThreads;
    // SolveProblem always searches on one thread; the threads driver takes the count.
    const TSolveOutcome outcome =
        nThreads > 1 ? SolveProblemWithThreads(problem, request) : SolveProblem(problem, request);
    ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
    std::vector<std::string> aKeys;
    for (const TMove& m : outcome.m_vKeys) aKeys.push_back(MoveToLongAlgebraic(m));
    std::sort(aKeys.begin(), aKeys.end());
    EXPECT_EQ(aKeys, row.m_keysUci) << row.m_sId << " " << row.m_sFen;
}

INSTANTIATE_TEST_SUITE_P(PeerTableWithTrialRoute, PeerWithTrialRoute,
                         testing::Combine(testing::ValuesIn(PeerRowsUpToFour()), testing::Values(1, 32)),
                         [](const testing::TestParamInfo<std::tuple<test::TDirectmateRow, int>>& param) {
                             return std::get<0>(param.param).m_sId + "_t" + std::to_string(std::get<1>(param.param));
                         });

TEST(PeerSuiteWithTrialRoute, TableIsRead) { EXPECT_GE(PeerRowsUpToFour().size(), 100u); }

}  // namespace
}  // namespace tarnwick
