// The first-move threads on the engine's default road (special heuristics detected at the root,
// every layer on), where the workers of a short search share the passes under heuristics and the
// pass without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/threads/first_move_threads.h"
#include "engine/threads/move_split.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "tests/support/directmates.h"
#include "tests/support/engine_road.h"

namespace tarnwick {
namespace {

std::string SortedKeys(const std::vector<TMove>& aKeys) {
    std::string s;
    for (const TMove& m : aKeys) s += " " + MoveToLongAlgebraic(m);
    return test::SortedKeyText(s);
}

// A short search for all keys searches every first move once without heuristics: a worker out
// of free moves serves the splits (the setting that lets two workers take one move stays on)
// and never searches a move that another worker searches in the same pass. The five-mover has
// 47 first moves: the first worker searches the front ones under heuristics, the others take the
// rest without them and, once the list is taken, those the first worker left.
TEST(FirstMovesDefaultRoad, AllKeysShortSearchTakesEachFirstMoveOnceWithoutHeuristics) {
    const test::TRoadScope road{TEngineRoad{}};
    ASSERT_TRUE(Options().m_bLetAnalyzeTheSameMoveInTwoThreads);
    CollectThreadRunStats.store(true);
    struct TRestore {
        ~TRestore() { CollectThreadRunStats.store(false); }
    } restore;
    const std::vector<test::TDirectmateRow> aRows = test::PeerTable();
    const auto it = std::find_if(aRows.begin(), aRows.end(), [](const auto& r) { return r.m_sId == "mt0179"; });
    ASSERT_NE(it, aRows.end());
    for (int nRun = 0; nRun < 3; ++nRun) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, it->m_sFen, it->m_nMoves, sError)) << sError;
        TSolveRequest request;
        request.m_bAllSolutions = true;
        request.m_nThreads = 32;
        const TSolveOutcome o = SolveProblemWithThreads(problem, request);
        ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << o.m_sError;
        EXPECT_EQ(SortedKeys(o.m_vKeys), test::SortedKeyText(it->m_sKeysUci));
        std::vector<int> aPlainSearches;
        for (const TFirstMoveSpan& span : LastThreadRunStats().m_vFirstMoves)
            if (span.m_ucSearchType == 2) aPlainSearches.push_back(span.m_nMove);
        std::sort(aPlainSearches.begin(), aPlainSearches.end());
        EXPECT_FALSE(aPlainSearches.empty());
        const auto twice = std::adjacent_find(aPlainSearches.begin(), aPlainSearches.end());
        EXPECT_EQ(twice, aPlainSearches.end()) << "run " << nRun << ": first move #" << (twice != aPlainSearches.end() ? *twice : -1)
                                               << " searched twice without heuristics";
    }
}

}  // namespace
}  // namespace tarnwick
