// Sharing a White node's moves with idle threads, as the search reaches it. The split itself
// (its helper threads and the run's thread budget) lives in the thread folder above the search
// and is installed at start-up (InstallMoveSplit there). Without an installed split, or outside
// a run that has a thread budget (the thread data's m_pSplitRun is null), every node is
// searched by its own thread.
//
// The protocol, as FindMate runs it:
//   1. After the node's first move failed to mate, Open(node, count, moves, next) asks for help
//      with the moves from index next on. Null: no split (no idle thread, node too shallow).
//   2. Otherwise the node claims its further moves from the split's shared list with TakeNext,
//      like every helper, so each move of the list is searched by exactly one thread.
//   2a. While the list is shared, every thread that claims its next move from it calls
//      Grow(split or null, list): where places of the budget came free since the split opened
//      and unclaimed moves are left, the split takes further helpers (null: the calling thread
//      is a helper of the split that owns the list, if any).
//   3. Close(split, false, fold) waits for the helpers (the waiting thread does not count as
//      running) and folds their answers; it throws ChessException when a helper failed.
//      Close(split, true, ...) stops the helpers first: the node is leaving (a mate of its own, a
//      stop) and nothing of theirs is read. Every opened split is closed exactly once.
// A helper's answer counts only when its search was not interrupted; an interrupted helper
// makes the whole split no verdict (fold.m_bInterrupted).
//
// A Black node shares its replies the same way once its first reply was mated (bBlackNode).
// Each helper searches the replies it claims like the node would; the first reply that is not
// mated refutes the node: the split stops its helpers and the fold carries that answer
// (m_bRefuted, m_ucRefutation and the repetition entry it left). Without a refutation and with
// no helper interrupted, every reply of the list was mated.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

struct TSharedMoveList;
struct TMoveSplit;  // defined by the installed split

// What the helpers of a split found, folded for the node that opened it.
struct TMoveSplitFold {
    bool m_bMate = false;            // a helper proved mate after one of its moves
    bool m_bInterrupted = false;     // a helper was stopped: the split decides nothing
    int m_nDoubtful = 0;             // helpers that ended doubtful (0xFF)
    int m_nRepetitions = 0;          // helpers that ended bound to a repetition (0xFD)
    std::uint16_t m_nRepetitionPly = 0;  // the largest repetition entry a helper left at the node
    bool m_bRefuted = false;             // Black node: a helper's reply was not mated
    std::uint8_t m_ucRefutation = 0;     // Black node: what that reply answered
};

struct TMoveSplitHooks {
    TMoveSplit* (*fnOpen)(TChessboard& node, int nCount, const TMove* pMoves, int nNext, bool bBlackNode) = nullptr;
    TSharedMoveList* (*fnList)(TMoveSplit& split) = nullptr;
    void (*fnClose)(TMoveSplit& split, bool bAbandon, TMoveSplitFold& fold) = nullptr;
    void (*fnGrow)(TMoveSplit* pSplit, TSharedMoveList& list) = nullptr;
};

// Late splits. A node whose thread went below one of its moves may still have moves nobody
// took; the thread offers them in a slot of its own (innermost first, each slot naming the one
// around it). When places come free while the thread is deep in that move, the split opens at
// the outermost offered node instead of the deep one that asked (Open decides): the helpers
// take the node's remaining moves, whole subtrees, and the node's thread takes its further
// moves from the shared list once its move in hand returns (it picks the split up from its
// guard). Only the node's own thread reads or writes its slots, and only while its frame is
// alive (the frame withdraws the slot on every way out).
struct TLateSplitSlot {
    TChessboard* m_pNode = nullptr;
    const TMove* m_pMoves = nullptr;  // the node's list (copied when the split opens)
    int m_nCount = 0;
    int m_nNext = 0;  // the first move the node's thread has not taken (m_nCount: none to share)
    bool m_bBlack = false;
    TMoveSplit** m_ppSplit = nullptr;  // the node's split guard: a late split is closed there
    std::uint32_t m_uState = 0;        // LateSplitStateSignature as the node's move in hand began
    TLateSplitSlot* m_pOuter = nullptr;
};
// The calling thread's innermost offered slot (null: none).
inline thread_local TLateSplitSlot* t_pInnermostLateSplitSlot = nullptr;
// Nodes of fewer plies offer no slot (the installed split decides where it opens one; a slot
// costs a few stores at each move of the node). Read once per node.
inline std::atomic<int> LateSplitSlotMinPlies{5};

// The thread state a split copies that a search below a node sets for a while and gives back
// (nestings, switches of the guard and edge searches): a late split opens only where it is the
// same now as when the offering node's move in hand began, so the helpers start in the state the
// node itself had.
[[nodiscard]] inline std::uint32_t LateSplitStateSignature(const TSearchStatePlain& td) noexcept {
    return std::uint32_t(td.m_nKingOnEdgeRetryNesting) | std::uint32_t(td.m_nSpecialHeuristicsCheckNesting) << 8 |
           std::uint32_t(td.m_bStrictKingOnEdge != 0) << 16 | std::uint32_t(td.m_bNoRegisterStore != 0) << 17 |
           std::uint32_t(td.m_bKeyFigureTestBusy != 0) << 18 | std::uint32_t(td.m_bNoRepetitionBooking != 0) << 19 |
           std::uint32_t(td.m_bInPatternShortcut != 0) << 20 | std::uint32_t(td.m_bDLFURelaxed != 0) << 21 |
           std::uint32_t(td.m_bSecondPass != 0) << 22;
}

// Test seam: every move a thread claims from a shared list is reported here, on the claiming
// thread, before it is searched (null, as in the product: nothing is reported).
using TSharedMoveObserver = void (*)(const TChessboard& node, const TMove& move);
void SetSharedMoveObserver(TSharedMoveObserver fn) noexcept;
[[nodiscard]] TSharedMoveObserver SharedMoveObserver() noexcept;

void SetMoveSplitHooks(const TMoveSplitHooks& hooks) noexcept;
// The installed hooks (all null when none are installed).
[[nodiscard]] const TMoveSplitHooks& MoveSplitHooks() noexcept;

}  // namespace tarnwick
