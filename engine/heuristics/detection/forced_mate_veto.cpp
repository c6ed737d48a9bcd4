#include "engine/heuristics/detection/forced_mate_veto.h"

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/heur_params.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/search_thread_data.h"
#include "engine/search/run/run_poll.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// The probe looks five moves deep with the White scorer at every node and can run for minutes
// on a crowded board: a stop ends it as "not accepted" (the run then ends stopped, so the choice
// it feeds is never used for an answer).
bool InnerProbe(TChessboard& node, int n, std::uint8_t& ucDynamic) {
    if (node.m_pSearchData && PollRunStop(node)) return false;
    if (LookForQuickerMate<7>(node)) return true;
    TMove aMoves[kMaxMovesPerNode];
    int nCount = GenerateWhiteMoveList(node, aMoves);
    if (const TWhiteMoveScorer fnScore = WhiteMoveScorerInUse()) {
        int nMateFound = 0;
        std::uint8_t ucProved = 0, ucApplied = 0;
        nCount = fnScore(node, nCount, aMoves, &nMateFound, &ucProved, false, &ucApplied);
        if (ucApplied) ucDynamic = 1;
    }
    if (node.Heur & SH_KEYSQUARE) return true;
    if (n <= 0) return false;
    const int nBound = node.m_pProblem ? node.m_pProblem->m_nPlies : node.m_nRootMoves;
    for (int i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
        bool bRefutedAll = true;
        int nMade = 0;
        for (std::uint8_t j = 0; j < nReplies && bRefutedAll; ++j) {
            TChessboard& after = PrepareChild(child);
            TMove reply = aReplies[j];
            const std::int8_t v = MakeBlackMove(after, reply, 0);
            if (v == MAKE_REFUSED) continue;
            ++nMade;
            if (v == MAKE_HOPELESS || FindRepeatedAncestor(after, nBound) != nullptr || !InnerProbe(after, n - 1, ucDynamic))
                bRefutedAll = false;
        }
        if (bRefutedAll && (nMade > 0 || child.IsBlackInCheck())) return true;
    }
    return false;
}

}  // namespace

std::uint8_t ProbeMateWithBlackKingSurrounded(TChessboard& node, int n, bool bTop) {
    if (!bTop) {
        std::uint8_t ucDynamic = 0;
        return InnerProbe(node, n, ucDynamic) ? 1 : 0;
    }
    if (IsWhiteMateInOne(node)) return 1;
    if (node.Heur & SH_KEYSQUARE) return 1;
    // Without a scorer nothing can switch the guard list on: the probe could not accept.
    if (!WhiteMoveScorerInUse() || !node.m_pSearchData) return 0;
    const TChessboard saved = node;
    node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    node.HeurParams = ComputeHeurParams(node);
    std::uint8_t ucDynamic = 0;
    const bool bAccepted = InnerProbe(node, n, ucDynamic);
    node = saved;
    return bAccepted ? ucDynamic : 0;
}

}  // namespace tarnwick
