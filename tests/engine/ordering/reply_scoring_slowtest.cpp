// Deeper few-men problems (13 to 21 plies, where the scorers run their costlier terms, the
// register and the probes of checking replies): the same keys with the reply scorers on and off,
// both runs exhaustive.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

struct TDeepCase {
    const char* m_szName;
    const char* m_szFen;
    int m_nMoves;
};

const TDeepCase kDeepCases[] = {
    {"rook_corner_king_7", "k7/8/2K5/8/8/8/8/7R w - - 0 1", 7},
    {"rook_corner_king_8", "k7/8/2K5/8/8/8/8/7R w - - 0 1", 8},
    {"rook_opposition_8", "4k3/8/4K3/8/8/8/8/7R w - - 0 1", 8},
    {"rook_with_castling_right_none_8", "8/8/8/8/8/8/1k6/R3K3 w Q - 0 1", 8},
    {"queen_centre_king_none_7", "8/8/8/2k5/8/8/8/4K2Q w - - 0 1", 7},
    {"rook_with_castling_right_10", "8/8/8/8/8/8/1k6/R3K3 w Q - 0 1", 10},
    {"rook_with_castling_right_11", "8/8/8/8/8/8/1k6/R3K3 w Q - 0 1", 11},
    {"rook_opposition_11", "4k3/8/4K3/8/8/8/8/7R w - - 0 1", 11},
    // Black keeps a man: the queen wins the rook first; against the rook of the defence's
    // standard position no mate in seven; the rook against a knight that forks and checks.
    {"queen_takes_rook_7", "8/8/8/8/8/1k6/7r/1K5Q w - - 0 1", 7},
    {"queen_against_rook_none_7", "3k4/3r4/3K4/8/8/8/8/7Q w - - 0 1", 7},
    {"rook_against_knight_7", "7k/8/5K2/8/8/8/1n6/R7 w - - 0 1", 7},
    {"rook_against_knight_8", "7k/8/5K2/8/8/8/1n6/R7 w - - 0 1", 8},
};

std::vector<std::string> Keys(const TDeepCase& c, bool bScorers) {
    InstallSearchEngine();
    InstallReplyScorers();
    SetBlackReplyScorersEnabled(bScorers);
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, c.m_szFen, c.m_nMoves, sError)) << sError;
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    SetBlackReplyScorersEnabled(kBlackReplyScorersDefault);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
    std::vector<std::string> v;
    for (const TMove& m : outcome.m_vKeys) v.push_back(MoveToLongAlgebraic(m));
    std::sort(v.begin(), v.end());
    return v;
}

class DeepReplyScoring : public testing::TestWithParam<TDeepCase> {};

TEST_P(DeepReplyScoring, SameKeysWithTheScorersOnAndOff) {
    EXPECT_EQ(Keys(GetParam(), true), Keys(GetParam(), false));
}

INSTANTIATE_TEST_SUITE_P(Deep, DeepReplyScoring, testing::ValuesIn(kDeepCases),
                         [](const testing::TestParamInfo<TDeepCase>& p) { return std::string(p.param.m_szName); });

}  // namespace
}  // namespace tarnwick
