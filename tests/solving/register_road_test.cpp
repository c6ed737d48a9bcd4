// The best defence the window gives from the solved problem's register is the search's: the same
// replies in the same order and the same length, or no answer from the register (the search
// decides then).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/perft.h"
#include "engine/search/main/search_engine.h"
#include "solving/defence_ranking.h"
#include "solving/longest_defence.h"
#include "solving/solve_run.h"
#include "solving/user_moves.h"
#include "tests/support/engine_road.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

std::string Uci(const std::vector<TMove>& v) {
    std::string s;
    for (const TMove& m : v) s += (s.empty() ? "" : " ") + MoveToUci(m);
    return s;
}

// The defence as `solve --defence` names it after its search: every reply's shortest mate found
// exactly, the longest of them, ranked where the trials rank, in the order the report names them.
TLongestDefence SearchedDefence(const TChessboard& node) {
    TChessProblem problem;
    TReplyMates mates(node, nullptr, nullptr);
    mates.TakeAllMated();
    TLongestDefence longest = ChooseLostPositionDefence(problem, node, mates, false, nullptr);
    longest.m_vBest = DefencesInReportOrder(longest);
    return longest;
}

// A seven-mover of the long bench (22 men), solved as the window solves it, its key Qb1-f1 played
// and the best defence asked (12 plies left). The solve's register bounds the replies' mates:
// Rd4-d8 and Rc6:c5 by 11 plies like the longest, though White mates within 9 after them. The
// window names what the search names: Bh3:f1, Qb5-b8, Qb5:f1, Kg7:h8, each mated in six; with one
// thread (the register the same every time) without the defence search.
TEST(RegisterRoad, TheRegistersLongestDefencesAreTheSearchs) {
    InstallSearchEngine();
    const test::TRoadScope road(TEngineRoad{});
    const char* const szFen = "7R/n1p1pBk1/2r2pP1/1qN5/3rP1PP/4p1Kb/1Bn5/bQ6 w - - 0 1";
    std::optional<TLongestDefence> searched;
    for (const int nThreads : {1, 4}) {
        SCOPED_TRACE(nThreads);
        TChessProblem shown;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(shown, history, szFen, 7, sError)) << sError;
        {
            TSolveRun run;
            ASSERT_TRUE(run.Start(shown, TSolveRequest{false, nThreads}, nullptr));
            run.Join();
            ASSERT_EQ(run.Outcome().m_eCompletion, TSearchCompletion::Complete);
            ASSERT_EQ(Uci(run.Outcome().m_vKeys), "b1f1");
        }
        const TChessboard& start = *shown.GetPosition();
        TChessboard node;
        ASSERT_TRUE(MakeGuiMove(start, MakeMove(Sq("b1"), Sq("f1")), node));
        if (!searched) searched = SearchedDefence(node);
        ASSERT_TRUE(searched->m_bComplete);
        EXPECT_EQ(Uci(searched->m_vBest), "h3f1 b5b8 b5f1 g7h8");
        EXPECT_EQ(searched->m_nMateMoves, 6);
        std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(node, 12, sError);
        ASSERT_TRUE(pWork) << sError;
        TSolveRun defence;
        std::atomic<bool> bLongestSearched{false};
        defence.m_fnDefenceStep = [&](TDefenceStep eStep) {
            if (eStep == TDefenceStep::LongestDefence || eStep == TDefenceStep::Engine) bLongestSearched = true;
        };
        ASSERT_TRUE(defence.StartPosition(shown, std::move(pWork), TRunKind::BestDefence, TSolveRequest{false, 1},
                                          nullptr));
        defence.Join();
        ASSERT_EQ(defence.Outcome().m_eCompletion, TSearchCompletion::Complete);
        const TLongestDefence longest = defence.LongestDefence();
        ASSERT_TRUE(longest.m_bComplete);
        EXPECT_EQ(Uci(DefencesInReportOrder(longest)), Uci(searched->m_vBest));
        EXPECT_EQ(longest.m_nMateMoves, searched->m_nMateMoves);
        if (nThreads == 1) {
            EXPECT_TRUE(defence.MateProvedWithoutSearch() && !bLongestSearched.load()) << "answered from the register";
        }
    }
}

}  // namespace
}  // namespace tarnwick
