#include "solving/engine_setup.h"

#include <mutex>

#include "core/heuristic_rules.h"
#include "engine/forcedmate/candidate_generators.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/nodecheck/node_check.h"
#include "engine/nodecheck/one_colour_admission.h"
#include "engine/nodecheck/zugzwang_triangle.h"
#include "engine/ordering/replies/reply_mate_probe.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/ordering/trial/white_move_trial.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/workers/worker_loop.h"

namespace tarnwick {

void InstallEngineFamilies() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        InstallCoreHeuristicRules();      // inert while no special heuristic is on
        InstallNodeCheckMakeMoveSteps();  // the grace marks of Black replies become node bits
        InstallNodeCheck();               // the heuristics' own searches ask it through the hook
        InstallOneColourAdmission();      // reached only under SH_ONECOLORPLAYPOSSIBLE
        InstallReplyMateProbe();          // the reply scorers and the detection's probes
        InstallZugzwangTriangle();        // the diagonal-rook shortcut's pattern and queen moves
        InstallSearchEngine();
        InstallMoveOrdering();            // the White move trial, used when its setting is on
        InstallReplyScorers();
        InstallFFMCandidateGenerators();  // the reply scorers' candidate question in the forced-mate passes
        RegisterFindMateLevelInstances(); // the level threads' dispatch table and the level-search hooks
        InstallWhiteMoveScorer();         // used when its setting turns it on
        InstallHeuristics();
        InstallWorkerLoops();  // the forced-mate passes' first-move loops, run when a root holds SH_FINDFORCEDMATE
    });
}

void SetEngineRoad(const TEngineRoad& road) noexcept {
    SetSpecialHeuristicsDetection(road.m_bHeuristics);
    SetDetectedForcedMateSearched(road.m_bForcedMatePasses);
    SetWhiteMoveScorerEnabled(road.m_bWhiteScorer);
    SetCandidateScorerEnabled(road.m_bSpecialScorer);
    SetBlackReplyScorersEnabled(road.m_bReplyScorers);
    SetFirstMoveTrialEnabled(road.m_bMoveTrial);
    SetQuickerMateLadderEnabled(road.m_bQuickerMates);
}

TEngineRoad CurrentEngineRoad() noexcept {
    TEngineRoad road;
    road.m_bHeuristics = IsSpecialHeuristicsDetectionOn();
    road.m_bForcedMatePasses = IsDetectedForcedMateSearched();
    road.m_bWhiteScorer = IsWhiteMoveScorerEnabled();
    road.m_bSpecialScorer = IsCandidateScorerEnabled();
    road.m_bReplyScorers = AreBlackReplyScorersEnabled();
    road.m_bMoveTrial = IsFirstMoveTrialEnabled();
    road.m_bQuickerMates = IsQuickerMateLadderEnabled();
    return road;
}

}  // namespace tarnwick
