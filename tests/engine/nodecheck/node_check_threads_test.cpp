#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/heuristic_rules.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "engine/threads/move_split.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

std::vector<std::string> SortedKeys(const std::vector<TMove>& aKeys) {
    std::vector<std::string> a;
    for (const TMove& m : aKeys) a.push_back(MoveToLongAlgebraic(m));
    std::sort(a.begin(), a.end());
    return a;
}

std::vector<std::string> SortedKeys(const std::string& sKeys) {
    std::vector<std::string> a;
    std::stringstream ss(sKeys);
    for (std::string s; ss >> s;)
        if (s != "-") a.push_back(s);
    std::sort(a.begin(), a.end());
    return a;
}

// Short problems at many threads share the workers: a quarter take the passes under the detected
// heuristics, the others the pass without them. Both kinds must keep to their pass: the passes
// under heuristics still ask the node check, the plain workers never do, and the keys stay the
// table's, for all keys (the plain workers from the list's end) and for the first key. Which
// worker searches which first move is the scheduler's: on a small or busy machine the plain
// workers may decide every move before a worker under heuristics gets a processor, so the
// heuristics' side is asked of the searches under heuristics the run's statistics list.
TEST(NodeCheck, WorkersSharedBetweenThePassesKeepToTheirPass) {
    InstallCoreHeuristicRules();
    InstallSearchEngine();
    InstallReplyScorers();
    InstallHeuristics();
    SetSpecialHeuristicsDetection(true);
    const std::vector<std::string> aIds = {"mt0269", "mt0206", "mt0506", "mt0184"};
    std::vector<test::TDirectmateRow> aRows;
    for (const test::TDirectmateRow& row : test::PeerTable())
        if (std::find(aIds.begin(), aIds.end(), row.m_sId) != aIds.end()) aRows.push_back(row);
    ASSERT_EQ(aRows.size(), aIds.size());
    const std::uint64_t nType2Before = NodeChecksCountedInSearchType2();
    SetNodeCheckCounting(true);
    std::uint64_t nChecksBesideSearchesUnderHeuristics = 0;
    int nRunsWithSearchesUnderHeuristics = 0;
    CollectThreadRunStats.store(true);
    for (const bool bAll : {true, false}) {
        int nUnderHeuristics = 0;
        for (const test::TDirectmateRow& row : aRows) {
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
            TSolveRequest request;
            request.m_nThreads = 8;
            request.m_bAllSolutions = bAll;
            const std::uint64_t nBefore = NodeChecksCounted();
            const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << row.m_sId << ": " << outcome.m_sError;
            const std::vector<std::string> aExpected = SortedKeys(row.m_sKeysUci);
            const std::vector<std::string> aFound = SortedKeys(outcome.m_vKeys);
            if (bAll) {
                EXPECT_EQ(aFound, aExpected) << row.m_sId;
            } else {
                ASSERT_FALSE(aFound.empty()) << row.m_sId;
                for (const std::string& s : aFound)
                    EXPECT_NE(std::find(aExpected.begin(), aExpected.end(), s), aExpected.end()) << row.m_sId << " " << s;
            }
            const std::vector<TFirstMoveSpan> aSearches = LastThreadRunStats().m_vFirstMoves;
            if (std::any_of(aSearches.begin(), aSearches.end(), [](const TFirstMoveSpan& s) { return s.m_ucSearchType < 2; })) {
                ++nRunsWithSearchesUnderHeuristics;
                nChecksBesideSearchesUnderHeuristics += NodeChecksCounted() - nBefore;
            }
            nUnderHeuristics += outcome.m_uRootHeur != 0 ? 1 : 0;
        }
        EXPECT_EQ(nUnderHeuristics, int(aRows.size())) << "the detection chooses heuristics for each problem";
    }
    CollectThreadRunStats.store(false);
    if (nRunsWithSearchesUnderHeuristics > 0) {
        EXPECT_GT(nChecksBesideSearchesUnderHeuristics, 0u) << "the passes under heuristics ask the check";
    }
    SetNodeCheckCounting(false);
    EXPECT_EQ(NodeChecksCountedInSearchType2(), nType2Before);
}

}  // namespace
}  // namespace tarnwick
