// The engine's road: every layer on by default, the plain road with all off, each switch setting
// its own layer; and solves on both roads that must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/main/solve.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "solving/engine_setup.h"
#include "tests/support/engine_road.h"

namespace tarnwick {
namespace {

using test::TRoadScope;

TEST(EngineRoad, DefaultHasEveryLayerOnAndPlainNone) {
    InstallEngineFamilies();
    EXPECT_EQ(CurrentEngineRoad(), TEngineRoad{});
    EXPECT_TRUE(IsSpecialHeuristicsDetectionOn());
    EXPECT_TRUE(IsDetectedForcedMateSearched());
    EXPECT_TRUE(IsWhiteMoveScorerEnabled());
    EXPECT_TRUE(IsCandidateScorerEnabled());
    EXPECT_TRUE(AreBlackReplyScorersEnabled());
    EXPECT_TRUE(IsFirstMoveTrialInUse());
    EXPECT_TRUE(IsQuickerMateLadderEnabled());
    const TRoadScope plain(TEngineRoad::Plain());
    EXPECT_EQ(CurrentEngineRoad(), TEngineRoad::Plain());
    EXPECT_FALSE(IsSpecialHeuristicsDetectionOn());
    EXPECT_EQ(WhiteMoveScorerInUse(), nullptr);
    EXPECT_EQ(BlackReplyScorerFor(false, false), nullptr);
    EXPECT_FALSE(IsFirstMoveTrialInUse());
}

// Each layer alone, on the plain road or left out of the default one: the switch moves its own
// layer and no other. The trial-based route alone still reaches the search through the scorer.
TEST(EngineRoad, EachSwitchSetsItsLayerAlone) {
    InstallEngineFamilies();
    bool TEngineRoad::*const apLayers[] = {&TEngineRoad::m_bHeuristics,   &TEngineRoad::m_bForcedMatePasses,
                                          &TEngineRoad::m_bWhiteScorer,  &TEngineRoad::m_bSpecialScorer,
                                          &TEngineRoad::m_bReplyScorers, &TEngineRoad::m_bMoveTrial,
                                          &TEngineRoad::m_bQuickerMates};
    for (bool TEngineRoad::*pLayer : apLayers)
        for (const bool bFromPlain : {true, false}) {
            TEngineRoad road = bFromPlain ? TEngineRoad::Plain() : TEngineRoad{};
            road.*pLayer = bFromPlain;
            const TRoadScope scope(road);
            EXPECT_EQ(CurrentEngineRoad(), road);
        }
    TEngineRoad special = TEngineRoad::Plain();
    special.m_bSpecialScorer = true;
    const TRoadScope scope(special);
    EXPECT_FALSE(IsWhiteMoveScorerEnabled());
    EXPECT_NE(WhiteMoveScorerInUse(), nullptr);
}

struct TRoadSolve {
    std::vector<std::string> m_vKeys;
    TSearchCompletion m_eCompletion = TSearchCompletion::Failed;
};

TRoadSolve Solve(const char* szFen, int nMoves, int nThreads, bool bAll) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    TRoadSolve out;
    if (!SetUpProblemFromFen(problem, history, szFen, nMoves, sError)) return out;
    TSolveRequest request;
    request.m_nThreads = nThreads;
    request.m_bAllSolutions = bAll;
    const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
    for (const TMove& m : outcome.m_vKeys) out.m_vKeys.push_back(MoveToLongAlgebraic(m));
    std::sort(out.m_vKeys.begin(), out.m_vKeys.end());
    out.m_eCompletion = outcome.m_eCompletion;
    return out;
}

// A pawn ending whose quicker-mate probes run on copies of nodes: the node check must not read
// a probe's start node after the probe (it once did, and the solve crashed at 1 and 2 threads
// with the heuristics and the reply scorers on). The default road finds both keys.
TEST(EngineRoad, PawnEndingSolvesAlikeOnEveryRoad) {
    InstallEngineFamilies();
    const char* szFen = "6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - - 0 1";
    const std::vector<std::string> vExpected = {"c5c6", "f6f7"};
    TEngineRoad crashed = TEngineRoad::Plain();
    crashed.m_bHeuristics = crashed.m_bReplyScorers = true;
    for (const int nThreads : {1, 2}) {
        const TRoadScope scope(crashed);
        const TRoadSolve s = Solve(szFen, 8, nThreads, false);
        EXPECT_EQ(s.m_eCompletion, TSearchCompletion::Complete) << nThreads;
        ASSERT_FALSE(s.m_vKeys.empty()) << nThreads;
        for (const std::string& sKey : s.m_vKeys)
            EXPECT_NE(std::find(vExpected.begin(), vExpected.end(), sKey), vExpected.end()) << sKey;
    }
    const TRoadSolve s = Solve(szFen, 8, 2, true);
    EXPECT_EQ(s.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(s.m_vKeys, vExpected);
}

}  // namespace
}  // namespace tarnwick
