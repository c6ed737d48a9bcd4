// Few-men problems of seven to nine moves: the search with the scorer of White's lists on and off
// gives the same key set, both runs exhaustive (all keys asked for). The scorer only orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ordering/replies/score_black_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

std::vector<std::string> SolveKeys(const std::string& sFen, int nMoves, bool bScorer) {
    InstallSearchEngine();
    InstallReplyScorers();
    InstallWhiteMoveScorer();
    SetWhiteMoveScorerEnabled(bScorer);
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, sFen, nMoves, sError)) << sError;
    TSolveRequest request;
    request.m_bAllSolutions = true;
    const TSolveOutcome outcome = SolveProblem(problem, request);
    SetWhiteMoveScorerEnabled(kWhiteMoveScorerDefault);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << sFen;
    std::vector<std::string> keys;
    for (const TMove& m : outcome.m_vKeys) keys.push_back(MoveToLongAlgebraic(m));
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(WhiteScorerDeepKeys, SameKeysWithTheScorerOnAndOff) {
    struct TCase { const char* szFen; int nMoves; };
    const TCase aCases[] = {
        {"8/8/8/3k4/8/8/8/K5Q1 w - - 0 1", 9},
        {"8/8/8/8/4k3/8/8/K2Q4 w - - 0 1", 8},
        {"8/8/8/8/8/8/1k6/4K2R w K - 0 1", 7},
        {"8/8/8/8/8/2k5/8/R3K2R w KQ - 0 1", 7},
        // Black pawns against White's officers: the pawn-threat lists, the officer-against-pawn
        // tests and the pawn-race terms take part.
        {"8/8/8/8/1p6/8/k1K5/7R w - - 0 1", 7},
        {"8/p7/8/8/8/5k2/8/4K1QR w - - 0 1", 7},
    };
    for (const TCase& c : aCases) {
        const std::vector<std::string> with = SolveKeys(c.szFen, c.nMoves, true);
        const std::vector<std::string> without = SolveKeys(c.szFen, c.nMoves, false);
        EXPECT_FALSE(with.empty()) << c.szFen;
        EXPECT_EQ(with, without) << c.szFen;
    }
}

}  // namespace
}  // namespace tarnwick
