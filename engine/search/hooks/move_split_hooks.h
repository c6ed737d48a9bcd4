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

// Test seam: every move a thread claims from a shared list is reported here, on the claiming
// thread, before it is searched (null, as in the product: nothing is reported).
using TSharedMoveObserver = void (*)(const TChessboard& node, const TMove& move);
void SetSharedMoveObserver(TSharedMoveObserver fn) noexcept;
[[nodiscard]] TSharedMoveObserver SharedMoveObserver() noexcept;

void SetMoveSplitHooks(const TMoveSplitHooks& hooks) noexcept;

// The fewest plies left of a White and of a Black node whose list the installed split may share.
// The search asks Open only at nodes that have them: nearly every node of a run is too shallow,
// and there the call itself cost more than its answer. Each run with a thread budget sets them
// from the split's settings as it starts (a change of the settings counts from the next run);
// 0, every node asks, until the first.
namespace detail {
inline std::atomic<int> g_anLeastSharedPlies[2]{};
}
[[nodiscard]] inline int LeastSharedPlies(bool bBlackNode) noexcept {
    return detail::g_anLeastSharedPlies[bBlackNode ? 1 : 0].load(std::memory_order_relaxed);
}
void SetLeastSharedPlies(int nWhite, int nBlack) noexcept;
// The installed hooks (all null when none are installed).
[[nodiscard]] const TMoveSplitHooks& MoveSplitHooks() noexcept;

}  // namespace tarnwick
