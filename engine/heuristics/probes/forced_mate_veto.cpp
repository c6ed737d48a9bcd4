#include "engine/heuristics/probes/forced_mate_veto.h"

#include <array>
#include <cstring>
#include <unordered_set>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/state/search_thread_data.h"
#include "engine/state/run_poll.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// What an inner call's answer can depend on besides the path above it: the board, the fields the
// heuristics and the scorer read and change along a line (the set and its parameters, the guard
// list, the flags, the last move for en passant), the plies remaining and the moves left to the
// probe.
struct TProbeKey {
    std::array<std::uint8_t, 100> m_bytes{};
    bool operator==(const TProbeKey&) const = default;
};

struct TProbeKeyHash {
    std::size_t operator()(const TProbeKey& k) const noexcept {
        std::uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (const std::uint8_t b : k.m_bytes) h = (h ^ b) * 1099511628211ull;
        return std::size_t(h);
    }
};

TProbeKey MakeProbeKey(const TChessboard& node, int n) {
    TProbeKey k;
    std::uint8_t* p = k.m_bytes.data();
    auto Put = [&p](const void* pSrc, std::size_t nSize) {
        std::memcpy(p, pSrc, nSize);
        p += nSize;
    };
    Put(node.m_board, sizeof node.m_board);
    Put(&node.Heur, sizeof node.Heur);
    Put(&node.HeurParams, sizeof node.HeurParams);
    Put(node.DLFUSquares, sizeof node.DLFUSquares);
    Put(&node.m_lastMove, sizeof node.m_lastMove);
    Put(&node.m_nMoves, sizeof node.m_nMoves);
    Put(&node.m_shPositionTraits, sizeof node.m_shPositionTraits);
    Put(&node.m_usNodeFlags, sizeof node.m_usNodeFlags);
    Put(&node.m_ucLineState, sizeof node.m_ucLineState);
    const std::uint8_t ucN = std::uint8_t(n);
    Put(&ucN, 1);
    return k;
}

// One top call's memory of the inner calls that rejected: the same positions come back by other
// move orders (a third to a half of the calls on the long rows of bench/long). Only rejections are
// kept, and only those reached without a repetition below them: a repetition refutes a White
// move, so on another path with other ancestors a rejection found without one stays a rejection
// (more repetitions can only refute more), while an acceptance may not. A stopped call keeps
// nothing.
struct TProbeMemo {
    std::unordered_set<TProbeKey, TProbeKeyHash> m_rejected;
    std::uint64_t m_nRepetitions = 0;
    std::uint64_t m_nSearched = 0;
    bool m_bStopped = false;  // by the run's stop or the budget: nothing more is kept
};

// The probe is five moves of every White move the scorer keeps against every Black reply, with a
// quicker-mate search of seven plies and the scorer's trials at each node: 1-3 ms a node on the
// crowded boards of the long rows of bench/long that ask for it (L05, L08, L20, L33, L57, L58 at
// mate in 13-14), where it ran for minutes (past 150 s on L05) before the solve's first move, and
// at 20000 nodes none of them had an answer yet. Past this many nodes searched the probe answers
// "not accepted", as a stop does, and the material rule's setting stands: 1.5-3 s on those rows.
// (The probe deepens one move at a time, so the mates it can accept soonest are not lost to it.)
constexpr std::uint64_t kProbeSearchedNodes = 1000;

// The probe looks five moves deep with the White scorer at every node: a stop ends it as "not
// accepted" (the run then ends stopped, so the choice it feeds is never used for an answer).
bool InnerProbe(TChessboard& node, int n, std::uint8_t& ucDynamic, TProbeMemo& memo) {
    if (node.m_pSearchData && PollRunStop(node)) {
        memo.m_bStopped = true;
        return false;
    }
    const TProbeKey key = MakeProbeKey(node, n);
    if (memo.m_rejected.contains(key)) return false;
    if (++memo.m_nSearched > kProbeSearchedNodes) {
        memo.m_bStopped = true;
        return false;
    }
    const std::uint64_t nRepetitionsBefore = memo.m_nRepetitions;
    auto Reject = [&] {
        if (!memo.m_bStopped && memo.m_nRepetitions == nRepetitionsBefore) memo.m_rejected.insert(key);
        return false;
    };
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
    // A quicker-mate search cut short by a stop answers "no mate" as well.
    if (node.m_pSearchData && node.m_pSearchData->m_State.m_Plain.m_bSearchInterrupted) memo.m_bStopped = true;
    if (n <= 0) return Reject();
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
            if (v == MAKE_HOPELESS) {
                bRefutedAll = false;
            } else if (FindRepeatedAncestor(after, nBound) != nullptr) {
                ++memo.m_nRepetitions;
                bRefutedAll = false;
            } else if (!InnerProbe(after, n - 1, ucDynamic, memo)) {
                bRefutedAll = false;
            }
        }
        if (bRefutedAll && (nMade > 0 || child.IsBlackInCheck())) return true;
    }
    return Reject();
}

// The probe's answer for n moves, deepened from no move to n under one budget: an acceptance
// with fewer moves is one with n (n only bounds the recursion), and a short mate is met before a
// wrong first move's subtree of the full depth uses the budget up.
bool ProbeDeepening(TChessboard& node, int n, std::uint8_t& ucDynamic) {
    TProbeMemo memo;
    for (int k = 0; k <= n; ++k) {
        if (InnerProbe(node, k, ucDynamic, memo)) return true;
        if (memo.m_bStopped) break;
    }
    return false;
}

}  // namespace

std::uint8_t ProbeMateWithBlackKingSurrounded(TChessboard& node, int n, bool bTop) {
    if (!bTop) {
        std::uint8_t ucDynamic = 0;
        return ProbeDeepening(node, n, ucDynamic) ? 1 : 0;
    }
    if (IsWhiteMateInOne(node)) return 1;
    if (node.Heur & SH_KEYSQUARE) return 1;
    // Without a scorer nothing can switch the guard list on: the probe could not accept.
    if (!WhiteMoveScorerInUse() || !node.m_pSearchData) return 0;
    const TChessboard saved = node;
    node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    node.HeurParams = ComputeHeurParams(node);
    std::uint8_t ucDynamic = 0;
    const bool bAccepted = ProbeDeepening(node, n, ucDynamic);
    node = saved;
    return bAccepted ? ucDynamic : 0;
}

}  // namespace tarnwick
