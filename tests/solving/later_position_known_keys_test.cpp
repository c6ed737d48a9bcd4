// What a later position's run shows before its search: with every key wanted, the keys the
// solved problem's register proves are among the keys found so far as soon as the search starts.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "registers/temporary/temporary_register.h"
#include "solving/solve_run.h"
#include "solving/user_moves.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(LaterPositionSteps, RegisterKeysAreShownBeforeTheSearchWhenAllAreWanted) {
    InstallSearchEngine();
    for (const bool bAll : {true, false}) {
        SCOPED_TRACE(bAll ? "all keys" : "one key");
        // The shown problem's register knows the position (rook and king against the cornered
        // king, eleven plies left) as a mate within 11 plies.
        TFenRoot shown("k7/8/1K6/8/8/8/8/7R w - - 0 1", 6);
        TAggregatedTemporaryChessboardRegister* pRegister = shown.m_problem.EnsureTempRegister();
        ASSERT_NE(pRegister, nullptr);
        pRegister->SetHashSize(0x4000, false);
        TChessboard start = PlainCopy(*shown.m_pNode);
        start.m_pParent = nullptr;
        pRegister->StoreResult(11, start.m_board, true, 0, 0, 1);
        std::string sError;
        std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(start, 11, sError);
        ASSERT_NE(pWork, nullptr) << sError;
        TSolveRun run;
        std::vector<TMove> vSeenAtSearch;
        int nSearches = 0;
        run.m_fnEngine = [&](TChessProblem&, const TSolveRequest&) {
            if (nSearches++ == 0) vSeenAtSearch = run.Snapshot().m_vKeys;
            TSolveOutcome o;
            o.m_eCompletion = TSearchCompletion::Complete;
            return o;
        };
        ASSERT_TRUE(run.StartPosition(shown.m_problem, std::move(pWork), TRunKind::LaterPosition,
                                      TSolveRequest{bAll, 1}, nullptr));
        run.Join();
        const TSolveOutcome outcome = run.Outcome();
        ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
        ASSERT_FALSE(outcome.m_vKeys.empty()) << "the register proves keys";
        if (!bAll) {
            // One key is enough: the register's answer stands without a search.
            EXPECT_EQ(nSearches, 0);
            continue;
        }
        ASSERT_GT(nSearches, 0) << "every key wanted: the search climbs on";
        ASSERT_EQ(vSeenAtSearch.size(), outcome.m_vKeys.size());
        for (const TMove& k : outcome.m_vKeys)
            EXPECT_TRUE(std::any_of(vSeenAtSearch.begin(), vSeenAtSearch.end(), [&](const TMove& m) { return IsSameMove(m, k); }))
                << MoveToLongAlgebraic(k);
    }
}

}  // namespace
}  // namespace tarnwick
