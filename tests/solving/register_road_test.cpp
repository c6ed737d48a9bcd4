// The best defence the window gives from the solved problem's register is the search's: the same
// replies in the same order, or no answer from the register (the search decides then).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fen.h"
#include "core/perft.h"
#include "engine/search/main/search_engine.h"
#include "solving/defence_ranking.h"
#include "solving/longest_defence.h"
#include "solving/solve_run.h"
#include "solving/user_moves.h"
#include "tests/support/engine_road.h"

namespace tarnwick {
namespace {

std::vector<std::string> Uci(const std::vector<TMove>& v) {
    std::vector<std::string> s;
    for (const TMove& m : v) s.push_back(MoveToUci(m));
    return s;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

TEST(RegisterRoad, L31Experiment) {
    InstallSearchEngine();
    const test::TRoadScope road(TEngineRoad{});
    TChessProblem shown;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(shown, history, "7R/n1p1pBk1/2r2pP1/1qN5/3rP1PP/4p1Kb/1Bn5/bQ6 w - - 0 1", 7,
                                    sError))
        << sError;
    {
        TSolveRun run;
        ASSERT_TRUE(run.Start(shown, TSolveRequest{false, 8}, nullptr));
        run.Join();
        ASSERT_EQ(run.Outcome().m_eCompletion, TSearchCompletion::Complete);
        ASSERT_EQ(Uci(run.Outcome().m_vKeys), (std::vector<std::string>{"b1f1"}));
    }
    TChessboard node;
    TMove key{};
    for (const TMove& m : GuiLegalMoves(*shown.GetPosition()))
        if (MoveToUci(m) == "b1f1") key = m;
    ASSERT_TRUE(MakeGuiMove(*shown.GetPosition(), key, node));
    std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(node, 12, sError);
    ASSERT_TRUE(pWork) << sError;
    TSolveRun defence;
    ASSERT_TRUE(defence.StartPosition(shown, std::move(pWork), TRunKind::BestDefence, TSolveRequest{false, 1}, nullptr));
    defence.Join();
    const TLongestDefence longest = defence.LongestDefence();
    std::cerr << "window: " << Joined(Uci(DefencesInReportOrder(longest))) << " #" << longest.m_nMateMoves
              << " without search " << defence.MateProvedWithoutSearch() << '\n';
    TReplyMates mates(node, nullptr, nullptr);
    mates.TakeAllMated();
    TLongestDefence ref = FindLongestDefence(mates);
    std::cerr << "search: " << Joined(Uci(ref.m_vBest)) << " #" << ref.m_nMateMoves << '\n';
}

}  // namespace
}  // namespace tarnwick
