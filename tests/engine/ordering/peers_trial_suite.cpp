// The peer problems up to four moves, solved with the move trial ordering the first moves: each
// must give exactly the key set of the table. The trial only orders, so the keys are those of
// the default order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ordering/trial/white_move_trial.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

std::vector<test::TDirectmateRow> PeerRowsUpToFour() {
    std::vector<test::TDirectmateRow> aRows = test::ReadDirectmates(std::string(TARNWICK_PEER_TABLE));
    std::erase_if(aRows, [](const test::TDirectmateRow& r) { return r.m_nMoves > 4; });
    return aRows;
}

class PeerWithTrial : public testing::TestWithParam<test::TDirectmateRow> {};

TEST_P(PeerWithTrial, KeysMatchTheTable) {
    InstallSearchEngine();
    InstallMoveOrdering();
    SetFirstMoveTrialEnabled(true);
    const test::TDirectmateRow& row = GetParam();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    SetFirstMoveTrialEnabled(false);
    ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
    std::vector<std::string> aKeys;
    for (const TMove& m : outcome.m_vKeys) aKeys.push_back(MoveToLongAlgebraic(m));
    std::sort(aKeys.begin(), aKeys.end());
    EXPECT_EQ(aKeys, row.m_keysUci) << row.m_sId << " " << row.m_sFen;
}

INSTANTIATE_TEST_SUITE_P(PeerTableWithTrial, PeerWithTrial, testing::ValuesIn(PeerRowsUpToFour()),
                         [](const testing::TestParamInfo<test::TDirectmateRow>& param) { return param.param.m_sId; });

TEST(PeerSuiteWithTrial, TableIsRead) { EXPECT_GE(PeerRowsUpToFour().size(), 100u); }

}  // namespace
}  // namespace tarnwick
