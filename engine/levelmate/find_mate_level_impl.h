// The body of FindMateLevel. Included only by the instance files of this folder, so that each
// instance is compiled once; every other file calls instances through their declarations or
// through FindMateLevelInstance.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "core/evasions.h"
#include "core/make_move.h"
#include "engine/search/run/level_run_control.h"
#include "engine/forcedmate/candidate_generators.h"
#include "engine/forcedmate/level_predicates.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/levelmate/level_steps.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/run/progress.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/search_thread_data.h"
#include "engine/spawn/level_spawners.h"
#include "engine/threads/level_threads.h"
#include "engine/threads/level_tuples.h"

namespace tarnwick {

namespace levelmate {

// Sets the thread's pass level for a level-3 retry and puts the old one back on every path.
class TPassLevelScope {
public:
    TPassLevelScope(TSearchStatePlain& td, std::uint8_t ucLevel) noexcept : m_td(td), m_ucSaved(td.FFMPassLevel) {
        td.FFMPassLevel = ucLevel;
    }
    ~TPassLevelScope() { m_td.FFMPassLevel = m_ucSaved; }
    TPassLevelScope(const TPassLevelScope&) = delete;
    TPassLevelScope& operator=(const TPassLevelScope&) = delete;

private:
    TSearchStatePlain& m_td;
    std::uint8_t m_ucSaved;
};

}  // namespace levelmate

namespace levelmate {

// What one candidate of a level node came to.
enum class TCandidateAnswer { NoMate, Mate, Stopped };

// The steps of one instance of the level search: its candidates, their order, the split, and
// the search of one candidate against every Black reply. All of them inline into the node.
template <std::uint8_t P, std::int8_t V, std::uint8_t L, std::uint8_t T, std::uint8_t D, std::int16_t Q, TLevelForm F>
struct TLevelNodeSteps {
    static constexpr bool bSingle = F == TLevelForm::SingleThreaded;
    static constexpr bool bTopNode = Q < 0;
    static constexpr bool bLog = L != 0;
    static constexpr bool bVerify = V == 1;
    static constexpr bool bProbeRegister = T != 0 && !bSingle;
    static constexpr bool bStore = T != 0;
    static constexpr bool bLadder = Q > 0;
    static constexpr bool bProgress = Q == 9 || Q == 3 || Q == 7;
    static constexpr bool bPlyRecords = Q != 0;
    static constexpr bool bOrdering = Q != 0;
    static constexpr bool bMaySplit = !bSingle && Q != 0 && Q != 3;
    static constexpr int nSelf = LevelTupleIndex(TLevelTuple{P, V, L, T, D, Q});
    static_assert(bSingle || nSelf >= 0, "every threaded instance is a row of the tuple table");
    static constexpr TLevelTupleRow kRow = kLevelTuples[std::size_t(nSelf < 0 ? 0 : nSelf)];
    static constexpr int nChildRow = bSingle ? -1 : LevelTupleIndex(kRow.m_child);
    static constexpr int nRetryRow = bSingle || !kRow.m_bHasRetry ? -1 : LevelTupleIndex(kRow.m_retry);
    static constexpr int nProbeRow = bSingle || !kRow.m_bHasProbe ? -1 : LevelTupleIndex(kRow.m_probe);

    // A split's shared list (t its first index this thread may work), the raised level after a
    // repetition, or the level's own candidates.
    [[gnu::always_inline]] static inline int ListCandidates(TChessboard& node, const TLevelRepetition& rep,
                                                            TSharedMoveList* pShared, TMove* aList, int& t,
                                                            bool bKnightCycle) {
        int nCount = 0;
        if (pShared) {
            nCount = std::min<int>(pShared->m_nCount, int(kFFMListCapacity));
            std::copy(pShared->m_aMoves.begin(), pShared->m_aMoves.begin() + nCount, aList);
            t = pShared->TakeNext();
        } else if (rep.m_bRaiseByTwo || rep.m_bRaiseByOne) {
            const int nLevel = P + (rep.m_bRaiseByTwo ? 2 : 1);
            nCount = bVerify ? GenerateFFMCandidatesByLevelVerify(node, nLevel, aList, bKnightCycle)
                             : GenerateFFMCandidatesByLevel(node, nLevel, aList, bKnightCycle);
        } else {
            nCount = GenerateFFMCandidates<P, bVerify>(node, aList, bKnightCycle);
        }
        if constexpr (bLog) {
            if (!pShared && nCount == 0) node.m_pSearchData->m_State.m_Plain.m_nDoubtfulReason = std::int32_t(SH_FINDFORCEDMATE);
        }
        return nCount;
    }

    // Only a list this node made is ordered: a handed-over list was ordered by the node that
    // split it, and the threads index one shared order. The scorer's own switches decide, as at
    // the search's other White nodes.
    [[gnu::always_inline]] static inline int OrderCandidates(TChessboard& node, const TSharedMoveList* pShared,
                                                             TMove* aList, int nCount, std::uint16_t b, int r) {
        if (!pShared && nCount > 1 && std::min<int>(b, r) > 12) {
            if (const TWhiteMoveScorer fnScore = WhiteMoveScorerInUse()) {
                int nMateFound = 0;
                std::uint8_t ucProved = 0;
                nCount = fnScore(node, nCount, aList, &nMateFound, &ucProved, false, nullptr);
            }
        }
        return nCount;
    }

    // The level split: true when it was made, with the node's answer in out.
    [[gnu::always_inline]] static inline bool SplitMade(TChessboard& node, std::uint8_t ucMode, std::uint16_t nDepth,
                                                        TMove* aList, int nCount, int t, TSearchResult& out) {
        if ((bTopNode || nDepth > 0x3FFF) && LevelSplitAllowed(node, ucMode, nCount - t)) {
            RunningSearchThreads.fetch_sub(1);  // a waiting parent does not count as running
            TSearchResult s = kSplitNotMade;
            try {
                s = SpawnLevelThreads<P, V, L, T, D, Q>(node, std::uint8_t(nCount), aList);
            } catch (...) {
                RunningSearchThreads.fetch_add(1);
                throw;
            }
            RunningSearchThreads.fetch_add(1);
            // Only a thread's proof is a mate; a repetition answer is none.
            if (s != kSplitNotMade) {
                EndSwitchOfThreadsUnderNode(node);
                out = s == RESULT_MATE ? RESULT_MATE : RESULT_NO_MATE;
                return true;
            }
        }
        return false;
    }

    // Black's replies to the candidate (child, Black to move), each searched below: Mate when
    // every reply made was refuted, Stopped when a search below was stopped. No reply made is no
    // proof: stalemate, or every defence refused by a rule of the heuristics.
    [[gnu::always_inline]] static inline TCandidateAnswer RefuteReplies(TChessboard& node, TChessboard& child,
                                                                        int nReplies, TMove* aReplies,
                                                                        std::uint16_t nDepth, bool bKnightCycle) {
        TSearchStatePlain& td = node.m_pSearchData->m_State.m_Plain;
        const int r = node.m_nMoves;
        int nMade = 0;
        bool bFailed = false;
        for (int j = 0; j < nReplies && !bFailed; ++j) {
            TChessboard& grandchild = PrepareChild(child);
            TMove reply = aReplies[j];
            const std::int8_t cMade = MakeBlackMove(grandchild, reply, 0);
            if (cMade == MAKE_REFUSED) continue;
            if (cMade != MAKE_DONE) {
                bFailed = true;
                break;
            }
            ++nMade;
            if constexpr (bPlyRecords) {
                td.m_aucPlyMoveIndex[std::size_t(r - 1)] = std::uint8_t(j);
                td.m_aucPlyMoveSlot[std::size_t(r - 1)] = std::uint8_t(j);
            }
            if constexpr (bLog) LogMove(grandchild);
            const std::uint16_t nChildDepth = bTopNode ? std::uint16_t(0x7FFE) : ChildDepth(node, child, nDepth, D != 0);
            if (IsLevelLineRepeated(grandchild)) {
                bFailed = true;
                break;
            }
            TSearchResult x = RESULT_NO_MATE;
            if constexpr (bTopNode)
                x = FindMateLevelInstance(std::size_t(nChildRow))(grandchild, nChildDepth);
            else
                x = FindMateLevel<P, V, L, T, D, Q, F>(grandchild, nChildDepth);
            if constexpr (P <= 2) {
                if (x != RESULT_MATE && bKnightCycle && !td.m_bSearchInterrupted) {
                    const TPassLevelScope scope(td, 3);
                    grandchild.HeurParams = ComputeHeurParams(grandchild);
                    if constexpr (bSingle)
                        x = FindMateLevel<3, V, L, T, D, Q, F>(grandchild, nChildDepth);
                    else
                        x = FindMateLevelInstance(std::size_t(nRetryRow))(grandchild, nChildDepth);
                }
            }
            EndSwitchLeftBelow(child);
            if (x == RESULT_MATE) continue;
            // A stopped search below proves nothing, and neither does anything after it.
            if (td.m_bSearchInterrupted) return TCandidateAnswer::Stopped;
            if (FallbackProvesReply(node, child, grandchild, nChildDepth, bLog)) continue;
            bFailed = true;
        }
        return !bFailed && nMade > 0 ? TCandidateAnswer::Mate : TCandidateAnswer::NoMate;
    }

    // White's candidate move (index t of the list) made into child and answered.
    [[gnu::always_inline]] static inline TCandidateAnswer SearchCandidate(TChessboard& node, TChessboard& child,
                                                                          TMove move, int t, std::uint16_t nDepth,
                                                                          bool bKnightCycle, TMove* aReplies) {
        TSearchStatePlain& td = node.m_pSearchData->m_State.m_Plain;
        const int r = node.m_nMoves;
        if (!MakeWhiteMove(child, move)) return TCandidateAnswer::NoMate;
        // Pass level 0 searches checks only.
        if constexpr (P == 0) {
            if (!child.IsBlackInCheck()) return TCandidateAnswer::NoMate;
        }
        if constexpr (bPlyRecords) {
            td.m_aucPlyMoveIndex[std::size_t(r)] = std::uint8_t(t);
            td.m_aucPlyMoveSlot[std::size_t(r)] = std::uint8_t(t);
        }
        if constexpr (bLog) LogMove(child);
        if (IsLevelLineRepeated(child)) return TCandidateAnswer::NoMate;
        const bool bCheck = child.IsBlackInCheck();
        if (bCheck && !CanBlackDefendCheck(child)) return TCandidateAnswer::Mate;
        int nReplies = GenerateLevelReplies(child, P == 0, aReplies, kMoveListCapacity + 8);
        if (nReplies >= 2 && r >= 4 && AreBlackReplyScorersEnabled()) {
            const int nScored = ScoreBlackReplies<bLog, bVerify, false>(child, nReplies, aReplies);
            if (nScored < 0) return TCandidateAnswer::NoMate;
            nReplies = std::min(nScored, nReplies);
        }
        if constexpr (bPlyRecords) {
            td.m_aucPlyMoveCount[std::size_t(r - 1)] = std::uint8_t(std::min(nReplies, 255));
            td.m_apPlyMoveList[std::size_t(r - 1)] = aReplies;
        }
        return RefuteReplies(node, child, nReplies, aReplies, nDepth, bKnightCycle);
    }
};

}  // namespace levelmate

template <std::uint8_t P, std::int8_t V, std::uint8_t L, std::uint8_t T, std::uint8_t D, std::int16_t Q, TLevelForm F>
TSearchResult FindMateLevel(TChessboard& node, std::uint16_t nDepth) {
    using namespace levelmate;
    static_assert(P <= 9 && V >= -1 && V <= 1);
    using TSteps = TLevelNodeSteps<P, V, L, T, D, Q, F>;
    constexpr bool bTopNode = TSteps::bTopNode;
    constexpr bool bLog = TSteps::bLog;
    constexpr bool bProbeRegister = TSteps::bProbeRegister;
    constexpr bool bStore = TSteps::bStore;
    constexpr bool bLadder = TSteps::bLadder;
    constexpr bool bProgress = TSteps::bProgress;
    constexpr bool bPlyRecords = TSteps::bPlyRecords;
    constexpr bool bOrdering = TSteps::bOrdering;
    constexpr bool bMaySplit = TSteps::bMaySplit;
    constexpr int nProbeRow = TSteps::nProbeRow;

    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    const int r = node.m_nMoves;
    const std::uint32_t uHeurAtEntry = node.Heur;

    // Entry: the hand-over reaches exactly this call.
    const std::uint8_t ucMode = td.m_ucMoveHandOverMode;
    td.m_ucMoveHandOverMode = 0;
    TSharedMoveList* const pShared = ucMode >= 3 ? td.m_pSharedMoveList : nullptr;
    if constexpr (bTopNode) nDepth = 0x7FFF;
    const std::uint16_t b = PlyBudget(nDepth);

    // Short budget: the fixed mate tests.
    if (r <= 3 || b <= 3) {
        const bool bMate = ShortHorizonMate(node, b);
        if constexpr (bLog) LogResult(node, bMate ? RESULT_MATE : b < r ? 0xFC : RESULT_NO_MATE);
        return bMate ? RESULT_MATE : RESULT_NO_MATE;
    }

    // A qualifying node goes on in a one-colour mode (its register key then carries the marker).
    const TLevelBishopLift lift(node);

    if constexpr (bProbeRegister) {
        const int a = ProbeLevelRegister(node, std::uint16_t(std::min<int>(b, r)), uHeurAtEntry);
        if (a >= 0) return a ? RESULT_MATE : RESULT_NO_MATE;
    }

    const TLevelRepetition rep = LevelRepetitionFlags(node);
    if constexpr (bProgress) ReportLevelProgress(node);
    // The line in hand, where the plies above keep their move lists (the node-check instance is a
    // probe and keeps none).
    if constexpr (bPlyRecords) ReportNodeInHandWhenDue(node, td);

    if constexpr (bLadder) {
        if (const int nLength = RunQuickerMateLadder(node, Q, V, b, rep); nLength > 0) {
            if constexpr (bStore) StoreLevelMate(node, LevelMateLength(node, nLength));
            return RESULT_MATE;
        }
    }

    // The wide levels first try the narrow level-2 search after White took Black's queen.
    if constexpr (nProbeRow >= 0) {
        if (td.m_bHeuristicsFallback && IsQueenCaptureProbeDue(node) &&
            FindMateLevelInstance(std::size_t(nProbeRow))(node, nDepth) == RESULT_MATE)
            return RESULT_MATE;
    }

    bool bKnightCycle = false;
    if constexpr (P <= 2) bKnightCycle = node.IsKnightCheckingCycle(8);

    // White's candidates.
    TMove aList[kFFMListCapacity];
    int t = 0;
    int nCount = TSteps::ListCandidates(node, rep, pShared, aList, t, bKnightCycle);
    if constexpr (bOrdering) nCount = TSteps::OrderCandidates(node, pShared, aList, nCount, b, r);
    if constexpr (bMaySplit) {
        TSearchResult split = RESULT_NO_MATE;
        if (TSteps::SplitMade(node, ucMode, nDepth, aList, nCount, t, split)) return split;
    }

    if constexpr (bPlyRecords) {
        td.m_aucPlyMoveCount[std::size_t(r)] = std::uint8_t(nCount);
        td.m_apPlyMoveList[std::size_t(r)] = aList;
    }
    if (t >= nCount) {
        if constexpr (bLog) LogResult(node, 0xFF);
        return RESULT_NO_MATE;
    }

    TMove aReplies[kMoveListCapacity + 8];
    for (;;) {
        if (PollLevelRunControl(node, aList, nCount, t, pShared == nullptr)) return RESULT_NO_MATE;
        TChessboard& child = PrepareChild(node);
        const TCandidateAnswer eAnswer = TSteps::SearchCandidate(node, child, aList[t], t, nDepth, bKnightCycle, aReplies);
        if (eAnswer == TCandidateAnswer::Stopped) return RESULT_NO_MATE;
        if (eAnswer == TCandidateAnswer::Mate) {
            if (td.m_bSearchInterrupted) return RESULT_NO_MATE;
            if constexpr (bStore) StoreLevelMate(node, LevelMateLength(node, b));
            RememberHeuristicMate(node, aList[t]);
            if constexpr (bLog) LogResult(child, RESULT_MATE);
            return RESULT_MATE;
        }
        t = pShared ? pShared->TakeNext() : t + 1;
        if (t >= nCount) {
            if constexpr (bLog) LogResult(node, 0xFF);
            return RESULT_NO_MATE;
        }
    }
}

namespace levelmate::detail {

// The addresses of rows nBase .. nBase + sizeof...(I) - 1 of the tuple table.
template <std::size_t nBase, std::size_t... I>
consteval std::array<TFindMateLevelFn, sizeof...(I)> LevelInstanceAddresses(std::index_sequence<I...>) {
    return {&FindMateLevel<TLevelTupleArgs<nBase + I>::P, TLevelTupleArgs<nBase + I>::V, TLevelTupleArgs<nBase + I>::L,
                           TLevelTupleArgs<nBase + I>::T, TLevelTupleArgs<nBase + I>::D, TLevelTupleArgs<nBase + I>::Q>...};
}

}  // namespace levelmate::detail

}  // namespace tarnwick
