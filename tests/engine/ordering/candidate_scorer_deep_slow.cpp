// Few-men problems of seven to nine moves where the trial-based scorer of White's lists is chosen:
// the same key set with it on and off (the scorer of White's lists on in both), both runs
// exhaustive (all keys asked for), one problem without a solution among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

std::vector<std::string> SolveKeys(const std::string& sFen, int nMoves, bool bSpecial) {
    InstallSearchEngine();
    InstallReplyScorers();
    InstallWhiteMoveScorer();
    SetWhiteMoveScorerEnabled(true);
    SetCandidateScorerEnabled(bSpecial);
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, sFen, nMoves, sError)) << sError;
    TSolveRequest request;
    request.m_bAllSolutions = true;
    const TSolveOutcome outcome = SolveProblem(problem, request);
    SetWhiteMoveScorerEnabled(kWhiteMoveScorerDefault);
    SetCandidateScorerEnabled(kCandidateScorerDefault);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << sFen;
    std::vector<std::string> keys;
    for (const TMove& m : outcome.m_vKeys) keys.push_back(MoveToLongAlgebraic(m));
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(CandidateScorerDeepKeys, SameKeysWithTheTrialRouteOnAndOff) {
    struct TCase { const char* szFen; int nMoves; bool bSolved; };
    const TCase aCases[] = {
        {"8/8/8/8/8/2k5/8/R3K2R w KQ - 0 1", 7, true},
        {"8/8/8/8/8/8/1k6/4K2R w K - 0 1", 7, true},
        {"8/8/8/3k4/8/8/8/K5Q1 w - - 0 1", 9, true},
        {"4k3/8/8/8/8/8/8/R3K1N1 w Q - 0 1", 8, false},
        // Two rooks and a bishop against a knight: a rook move first shows the corner ending and the
        // scorer starts over under the corner analysis.
        {"7k/8/8/8/3n4/8/2R5/2RBK3 w - - 0 1", 7, true},
    };
    for (const TCase& c : aCases) {
        const std::vector<std::string> with = SolveKeys(c.szFen, c.nMoves, true);
        const std::vector<std::string> without = SolveKeys(c.szFen, c.nMoves, false);
        EXPECT_EQ(with.empty(), !c.bSolved) << c.szFen;
        EXPECT_EQ(with, without) << c.szFen;
    }
}

}  // namespace
}  // namespace tarnwick
