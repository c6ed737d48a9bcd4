// A solve as the command line runs it with --plain, with or without the special heuristics'
// detection (--heuristics on|off), for tests that compare the keys of both: every other layer of
// the default road is off while the scope lasts, and the hook tables and the switches are put
// back when it ends. (tests/support/engine_road.h runs the programs' default road.)
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/heuristic_hooks.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"

namespace tarnwick::test_heuristics {

class TScopedDetection {
public:
    TScopedDetection() : m_saved(SpecialHeuristicsHooks()), m_savedCore(g_heuristicHooks), m_bOn(IsSpecialHeuristicsDetectionOn()) {
        InstallSearchEngine();
        InstallHeuristics();
        SetLayers(false);
    }
    ~TScopedDetection() {
        SpecialHeuristicsHooks() = m_saved;
        g_heuristicHooks = m_savedCore;
        SetSpecialHeuristicsDetection(m_bOn);
        SetLayers(true);
    }
    TScopedDetection(const TScopedDetection&) = delete;
    TScopedDetection& operator=(const TScopedDetection&) = delete;

private:
    // The layers besides the detection, as the default road has them (on) or --plain (off).
    static void SetLayers(bool bOn) {
        SetDetectedForcedMateSearched(bOn);
        SetWhiteMoveScorerEnabled(bOn);
        SetWhiteMoveScorerRouteEnabled(bOn);
        SetBlackReplyScorersEnabled(bOn);
        SetFirstMoveTrialEnabled(bOn);
        SetQuickerMateLadderEnabled(bOn);
    }
    TSpecialHeuristicsHooks m_saved;
    THeuristicHooks m_savedCore;
    bool m_bOn;
};

inline std::string SolvedKeys(const char* szFen, int nMoves, int nThreads, bool bHeuristics, std::uint32_t* puHeur) {
    SetSpecialHeuristicsDetection(bHeuristics);
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, szFen, nMoves, sError)) << sError;
    TSolveRequest request;
    request.m_nThreads = nThreads;
    const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << szFen;
    if (puHeur) *puHeur = outcome.m_uRootHeur;
    std::vector<std::string> v;
    for (const TMove& m : outcome.m_vKeys) v.push_back(MoveToLongAlgebraic(m));
    std::sort(v.begin(), v.end());
    std::string s;
    for (const std::string& k : v) s += k + " ";
    return s;
}

}  // namespace tarnwick::test_heuristics
