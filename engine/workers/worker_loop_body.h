// The body of FindMateWithScheduler, included only by the files that hold its instances.
#pragma once

#include <algorithm>
#include <array>

#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/run/level_run_control.h"
#include "engine/forcedmate/candidate_generators.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/state/heur_params.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/search_thread_data.h"
#include "engine/threads/level_threads.h"
#include "engine/workers/worker_loop.h"

namespace tarnwick::detail {

// The level searches a worker loop calls, taken from the level-thread dispatch table. A tuple
// without an instance is searched by the plain search (a mate it proves is real); the level-3
// retry and the top-node fallback are left out when their tuples have none.
struct TWorkerLevelSearches {
    TFindMateLevelFn m_fnMain = nullptr;
    TFindMateLevelFn m_fnRetry = nullptr;         // pass levels 0-2
    TFindMateLevelFn m_fnTopLevel2 = nullptr;     // pass levels 7-9: level 2 below the assigned move
    TFindMateLevelFn m_fnTopRetry = nullptr;      // its level-3 retry
};
[[nodiscard]] TWorkerLevelSearches ResolveWorkerLevelSearches(const TWorkerTuple& tuple) noexcept;

// The condition of the pass levels 7-9 entry step: White's last move took a Black queen that
// did not come from a Black pawn of the line (or the node is at most 2 plies below the root),
// and the heuristics fallback is on.
[[nodiscard]] bool TopFallbackApplies(const TChessboard& node) noexcept;

// The plain-search fallback for a Black reply the level search did not mate after White's
// candidate took material: true when it proves the reply mated.
[[nodiscard]] bool ReplyMatedByFallback(const TChessboard& node, const TMove& candidate, TChessboard& whiteChild,
                                        TChessboard& blackChild, bool bLogMoves);

void NotifyWorkerLoopObserver(const TWorkerTuple& tuple) noexcept;
void NotifyTopFallbackObserver(const TWorkerTuple& tuple, bool bMate) noexcept;

// The moves-log records of the loop itself. The mate record stands under the proved candidate,
// whose position is still in the node's child slot; the doubtful record stands under the move
// that led to the worker node (none at the thread's root).
inline void LogProvedCandidate(TChessboard& node) { LogResult(node.m_pSearchData->StackNode(node.m_nMoves), RESULT_MATE); }
inline void LogWorkerNodeDoubtful(const TChessboard& node) { LogResult(node, 0xFF); }

// The worker's candidate list is the same for every first move of a node but for the first move
// itself, which joins it when no category listed it and it threatens mate: the thread keeps the
// list of the last node, pass level and group, and each first move only adds its own test. (Which
// moves are tried changes no answer: a trial proves only mates.)
struct TWorkerCandidateCache {
    const TChessboard* m_pNode = nullptr;
    const TChessboard* m_pParent = nullptr;
    const void* m_pProblem = nullptr;
    std::array<std::uint8_t, 64> m_aucBoard{};
    std::array<std::uint8_t, 8> m_aucDLFU{};
    std::uint32_t m_uHeur = 0, m_uHeurParams = 0;
    std::uint16_t m_nPlies = 0, m_nRootPlies = 0;
    std::uint8_t m_ucLineState = 0, m_bKingAreaCaptures = 0;
    int m_nKey = -1;  // pass level, group and knight-cycle flag
    std::array<TMove, 248> m_aList{};
    int m_nCount = 0;
};
[[nodiscard]] TWorkerCandidateCache& WorkerCandidateCache() noexcept;
[[nodiscard]] bool WorkerCandidateCacheHolds(const TWorkerCandidateCache& cache, const TChessboard& node, int nKey) noexcept;
void KeepWorkerCandidateCacheKey(TWorkerCandidateCache& cache, const TChessboard& node, int nKey) noexcept;

// One trial of the candidate from the worker node: true when it is proved to mate against every
// Black reply. nLevel is the pass level whose rules apply (the template's own, or 2 for the
// top-node fallback); fnLevel the search after each reply and fnRetry the level-3 retry.
template <std::int8_t V, std::uint8_t L>
[[nodiscard]] bool TryWorkerMove(TChessboard& node, const TMove& candidate, int nLevel, bool bKnightCycle,
                                 TFindMateLevelFn fnLevel, TFindMateLevelFn fnRetry) {
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    TChessboard& child = PrepareChild(node);
    TMove move = candidate;
    if (!MakeWhiteMove(child, move)) return false;
    const bool bCheck = child.IsBlackInCheck();
    if (nLevel == 0 && !bCheck) return false;
    if constexpr (L != 0) LogMove(child);
    if (IsRepetitionInLine(child)) return false;
    if (bCheck && !CanBlackDefendCheck(child)) return true;
    if (child.m_nMoves < 2) return false;  // no White move left after a reply

    std::array<TMove, kMaxMovesPerNode> aReplies;
    int nReplies = 0;
    if (bCheck) {
        nReplies = GenerateBlackCheckEvasions(child, aReplies.data());
    } else {
        for (int sq = 0; sq < 64 && nReplies < int(kMaxMovesPerNode) - 28; ++sq)
            if (IsBlackMan(child.m_board[sq])) nReplies += GenerateBlackManMoves(child, sq, aReplies.data() + nReplies);
        if (child.OneColorPlayState() != 0 && nReplies < int(kMaxMovesPerNode))
            aReplies[std::size_t(nReplies++)] = MakeMove(child.BlackKingSquare(), child.BlackKingSquare());
    }
    if (nReplies >= 2 && node.m_nMoves >= 4) {
        nReplies = ScoreBlackReplies<L != 0, V == 1, false>(child, nReplies, aReplies.data());
        if (nReplies < 0) return false;
    }
    const std::size_t nChildPly = child.m_nMoves;
    td.m_aucPlyMoveCount[nChildPly] = std::uint8_t(std::min(nReplies, 255));
    td.m_apPlyMoveList[nChildPly] = aReplies.data();

    int nMade = 0;
    for (int i = 0; i < nReplies; ++i) {
        TChessboard& reply = PrepareChild(child);
        TMove m = aReplies[std::size_t(i)];
        const std::int8_t cMade = MakeBlackMove(reply, m, 0);
        if (cMade == MAKE_REFUSED) continue;
        if (cMade != MAKE_DONE) return false;  // the active heuristics reject the position
        ++nMade;
        td.m_aucPlyMoveIndex[nChildPly] = std::uint8_t(i);
        td.m_aucPlyMoveSlot[nChildPly] = std::uint8_t(i);
        if constexpr (L != 0) LogMove(reply);
        if (IsRepetitionInLine(reply)) return false;
        TSearchResult r = fnLevel(reply, 0x7FFE);
        EndSwitchLeftBelow(child);
        if (td.m_bSearchInterrupted) return false;
        if (r != RESULT_MATE && nLevel <= 2 && bKnightCycle && fnRetry) {
            const std::uint8_t ucSaved = td.FFMPassLevel;
            td.FFMPassLevel = 3;
            reply.HeurParams = ComputeHeurParams(reply);
            r = fnRetry(reply, 0x7FFE);
            EndSwitchLeftBelow(child);
            td.FFMPassLevel = ucSaved;
            if (td.m_bSearchInterrupted) return false;
        }
        if (r == RESULT_MATE) continue;
        // A reply proved mated by the fallback counts like any mated reply: the replies after it
        // are still tried.
        if (ReplyMatedByFallback(node, candidate, child, reply, L != 0) && !td.m_bSearchInterrupted) continue;
        return false;
    }
    // Stalemate, or every reply refused, is no mate once Black may answer a quiet move.
    if (nLevel != 0 && !bCheck && nMade == 0) return false;
    return true;
}

}  // namespace tarnwick::detail

namespace tarnwick {

template <std::uint8_t P, std::int8_t V, std::uint8_t L, std::int16_t Q>
TSearchResult FindMateWithScheduler(TChessboard& node, std::uint16_t /*nDepth*/) {
    static_assert(P <= 9 && V >= -1 && V <= 1 && L <= 1);
    static_assert(Q == 32767 || Q == LimitedQuickerMateBound(P));
    constexpr TWorkerTuple kTuple{P, V, L, Q};
    detail::NotifyWorkerLoopObserver(kTuple);
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;

    // 1. Entry.
    const std::uint8_t ucMode = td.m_ucMoveHandOverMode;
    td.m_ucMoveHandOverMode = 0;
    const TMove assigned = td.m_FFMFirstMove;
    const detail::TWorkerLevelSearches searches = detail::ResolveWorkerLevelSearches(kTuple);
    bool bKnightCycle = false;
    if constexpr (P <= 2) bKnightCycle = node.IsKnightCheckingCycle(8);
    if constexpr (P >= 7) {
        // The level-2 try after a queen capture searches the assigned move alone: a mate by
        // another first move must not make this one a key.
        // It writes no moves-log records, like the level searches it calls.
        if (detail::TopFallbackApplies(node) && searches.m_fnTopLevel2) {
            const bool bMate = detail::TryWorkerMove<V, 0>(node, assigned, 2, node.IsKnightCheckingCycle(8),
                                                           searches.m_fnTopLevel2, searches.m_fnTopRetry);
            detail::NotifyTopFallbackObserver(kTuple, bMate);
            // Proved by the assigned move alone under the narrow level: the loop ends with the
            // mate and stores nothing of its own.
            if (bMate) return RESULT_MATE;
        }
        if (td.m_bSearchInterrupted) return RESULT_NO_MATE;
    }

    // 2. The candidate list.
    std::array<TMove, 248> aList;
    int nCount = 0, nIndex = 0;
    TSharedMoveList* pShared = nullptr;
    if (ucMode == 0) {
        detail::TWorkerCandidateCache& cache = detail::WorkerCandidateCache();
        const int nKey = (P * 3 + (V + 1)) * 2 + (bKnightCycle ? 1 : 0);
        TMove first = assigned;
        if (!detail::WorkerCandidateCacheHolds(cache, node, nKey)) {
            if constexpr (P == 0)
                cache.m_nCount = GenerateFFMCandidatesForMove<0, false>(node, cache.m_aList.data(), first, bKnightCycle,
                                                                        cache.m_aList.size());
            else
                cache.m_nCount = GenerateFFMCandidatesForMove<P, V == 1>(node, cache.m_aList.data(), first,
                                                                         P <= 2 && bKnightCycle, cache.m_aList.size());
            // A stop cut the list short (its tests read the stop): it is neither kept for the
            // next first move nor tried.
            if (td.m_bSearchInterrupted) {
                cache.m_nKey = -1;
                return RESULT_NO_MATE;
            }
            detail::KeepWorkerCandidateCacheKey(cache, node, nKey);
        }
        nCount = cache.m_nCount;
        std::copy(cache.m_aList.begin(), cache.m_aList.begin() + nCount, aList.begin());
        first = assigned;
        if (!IsMoveListed(aList.data(), std::size_t(nCount), assigned) && nCount < int(aList.size()) &&
            FirstMoveThreatensMate(node, first))
            aList[std::size_t(nCount++)] = assigned;
        if (td.m_bSearchInterrupted) return RESULT_NO_MATE;
        if (nCount == 0) {
            if constexpr (L != 0) {
                td.m_nDoubtfulReason = std::int32_t(SH_FINDFORCEDMATE);
                detail::LogWorkerNodeDoubtful(node);
            }
            return RESULT_NO_MATE;
        }
    } else if (ucMode <= 2) {
        if (td.m_pHandOverMoves) {
            nCount = std::min<int>(td.m_ucHandOverMoveCount, int(aList.size()));
            std::copy(td.m_pHandOverMoves, td.m_pHandOverMoves + nCount, aList.begin());
        }
    } else if (td.m_pSharedMoveList) {
        pShared = td.m_pSharedMoveList;
        nCount = std::min<int>(pShared->m_nCount, int(aList.size()));
        std::copy(pShared->m_aMoves.begin(), pShared->m_aMoves.begin() + nCount, aList.begin());
        nIndex = pShared->TakeNext();
    }

    // 3-7. Only entries equal to the assigned move are tried.
    for (; nIndex < nCount; nIndex = pShared ? int(pShared->TakeNext()) : nIndex + 1) {
        if (!IsSameMove(aList[std::size_t(nIndex)], assigned)) continue;
        if (PollLevelRunControl(node, aList.data(), nCount, nIndex, pShared == nullptr)) return RESULT_NO_MATE;
        if (!IsSameMove(aList[std::size_t(nIndex)], assigned)) continue;  // a switch moved it
        if (detail::TryWorkerMove<V, L>(node, aList[std::size_t(nIndex)], P, bKnightCycle, searches.m_fnMain,
                                        searches.m_fnRetry)) {
            StoreProvedWorkerNode(node);
            RememberHeuristicMate(node, aList[std::size_t(nIndex)]);
            if constexpr (L != 0) detail::LogProvedCandidate(node);
            return RESULT_MATE;
        }
        if (td.m_bSearchInterrupted) return RESULT_NO_MATE;
    }
    if constexpr (L != 0) detail::LogWorkerNodeDoubtful(node);
    return RESULT_NO_MATE;
}

}  // namespace tarnwick
