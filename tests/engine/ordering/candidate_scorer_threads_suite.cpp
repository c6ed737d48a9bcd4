// The special scorer's switch to SafeMode after a lone rook's quiet move, which Black answers with
// pawn moves alone, reached through a solve on eight threads with the scorers on and the problem
// letting the search decide SafeMode: SafeMode is on afterwards (the plain solve leaves it off) and
// the keys are those of the plain solve. In these problems the switch happens while the root's
// first moves are ordered; a store racing the threads' loads is the SafeMode test of the search
// folder (a writer thread during a threaded solve).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

struct TSolved {
    std::vector<std::string> m_keys;
    bool m_bSafeMode = false;
};

TSolved Solve(const char* szFen, int nMoves, bool bScorers, int nThreads) {
    InstallSearchEngine();
    InstallReplyScorers();
    InstallWhiteMoveScorer();
    SetWhiteMoveScorerEnabled(bScorers);
    SetCandidateScorerEnabled(bScorers);
    struct TBack {
        ~TBack() {
            SetWhiteMoveScorerEnabled(kWhiteMoveScorerDefault);
            SetCandidateScorerEnabled(kCandidateScorerDefault);
        }
    } back;
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, szFen, nMoves, sError)) << sError;
    problem.m_bDynamicSafeMode = 1;  // the search may switch SafeMode on
    TSolveRequest request;
    request.m_nThreads = nThreads;
    request.m_bAllSolutions = true;
    const TSolveOutcome outcome =
        nThreads > 1 ? SolveProblemWithThreads(problem, request) : SolveProblem(problem, request);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
    TSolved s;
    for (const TMove& m : outcome.m_vKeys) s.m_keys.push_back(MoveToLongAlgebraic(m));
    std::sort(s.m_keys.begin(), s.m_keys.end());
    s.m_bSafeMode = IsSafeModeOn(*problem.GetPosition());
    return s;
}

TEST(CandidateScorerThreads, LoneRookSwitchesSafeModeInAThreadedSolve) {
    // A lone rook against a boxed-in Black king whose men answer a quiet rook move with pawn moves
    // only; the last one has a mate in one.
    // A root of four or five plies is ordered by the threat scorer, not the scorer of White's
    // lists: there the rule has no say, and the keys stay those of the plain search.
    struct TCase { const char* m_szFen; int m_nMoves; bool m_bRuleFires; };
    const TCase aCases[] = {
        {"6bk/5ppp/8/8/8/8/R7/K7 w - - 0 1", 3, false},
        {"6bk/4Kppp/8/8/8/8/R7/8 w - - 0 1", 3, false},
        {"6bk/4Kppp/8/8/8/8/R7/8 w - - 0 1", 7, true},
        {"7k/5Kpp/8/8/8/8/R7/2b5 w - - 0 1", 3, false},
    };
    for (const TCase& c : aCases) {
        SCOPED_TRACE(std::string(c.m_szFen) + " #" + std::to_string(c.m_nMoves));
        const TSolved plain = Solve(c.m_szFen, c.m_nMoves, false, 1);
        const TSolved scored = Solve(c.m_szFen, c.m_nMoves, true, 8);
        EXPECT_FALSE(plain.m_bSafeMode);
        EXPECT_EQ(scored.m_bSafeMode, c.m_bRuleFires) << "the rule fired";
        EXPECT_EQ(scored.m_keys, plain.m_keys);
    }
}

}  // namespace
}  // namespace tarnwick
