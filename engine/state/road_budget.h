// The default road's share of work between the passes under special heuristics and the search
// without them.
//
// The passes under heuristics pay only where they find a key sooner: their "no mate" is never
// final, so every first move without a key is searched again without them. Where they cannot
// narrow White's play (a lone king with nothing to confine) they may cost many times the search
// without them, a relaxed pass searching much the same tree again. So they work on credit: the
// processor time a thread spends under heuristics (the preparation of the root counted with it)
// may reach a third of the time it spent searching without them, and an allowance more. Past that the
// search under heuristics in hand is given up (the move stays open, nothing of its unfinished
// lines is stored) and the thread searches first moves without heuristics in the order the road
// without them takes (OrderFirstMovesWithoutHeuristics), each to its final verdict, until its
// heuristic time is back below a quarter of the time without them and half the allowance; a search without heuristics still at work then is given up in its turn
// (its move stays open, what it proved stays in the register), and the passes under heuristics
// go on where they stood. Each turn is about a third longer than the one of its kind before,
// so neither kind waits for ever behind a long search of the other, and a pass under heuristics
// that needs long to find its key (a long problem, whose search without them may take hours)
// still finds it, with about a quarter of the processor time.
//
// The budget holds only for few men (IsRoadBudgetPosition): there the heuristics have little to
// confine and the search without them is quick. With more men the passes under heuristics are
// what find a long key at all (the search without them of one first move may take hours), and a
// third of the processor time made such keys three times as slow.
//
// The default road's own pass without heuristics is ordered by its layers (the scorers of White's
// moves and Black's replies, the quicker-mate ladder), which in a bare ending may cost many times
// the plain search they order. So the searches that stand for the search without heuristics
// hold the layers off (engine/state/ordering_layers.h) and order as the plain road does; only
// their time is booked as the search without heuristics (a pass without heuristics with the
// layers in use books to the other account), and the budget gives up the pass ordered by the
// layers like a pass under heuristics: the one-thread entry and the first-move threads search
// the open first moves with the layers held off meanwhile, a best defence each root reply by
// turns of the two kinds. A root the detection leaves without heuristics runs on the budget too.
//
// The whole road costs about four thirds of the plain road's search and the allowance (the
// turns restart searches that the register answers only in part, and the first moves keep the
// road's order). A pass under heuristics that finds its key within the allowance is as fast as
// before.
//
// Each thread books its processor time at its polls of the run control (PollRunStop, the level
// searches' poll) to the kind of the node it searches: a pass without heuristics (search type 2)
// or not, on its own account and on the run's. The credit is the run's (every thread's work
// against every thread's allowance); of the threads of a run past a line, those whose own account
// is past it too act first, so that they do not all act at once, and past twice the allowance
// every one does. Only the thread that owns a first move's search gives it up; the threads
// helping it are stopped with it.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/chessboard.h"
#include "engine/state/search_thread_data.h"
#include "problem/run_context.h"

namespace tarnwick {

// The allowance of the searches under heuristics per thread of the run (per thread that can run
// at once: see StartRoadBudget).
inline constexpr std::uint64_t kHeuristicLeadPerThreadUs = 250'000;
// A thread books its time once in this many polls of the run control.
inline constexpr std::uint32_t kRoadPollMask = 1023;

// The most men (kings counted) of a position whose default road runs on the budget.
inline constexpr int kRoadBudgetMostMen = 5;
[[nodiscard]] inline bool IsRoadBudgetPosition(const TChessboard& node) noexcept {
    const int nMen = 2 + node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks +
                     node.m_nWhiteBishops + node.m_nBlackBishops + node.m_nWhiteKnights + node.m_nBlackKnights +
                     node.m_nWhitePawns + node.m_nBlackPawns;
    return nMen <= kRoadBudgetMostMen;
}

// The allowance per thread the runs start with (tests and benchmarks may change it between runs).
extern std::atomic<std::uint64_t> HeuristicLeadPerThreadUs;

// The clock the budget books by: the thread's processor time in microseconds (0 when the system
// does not say: nothing is booked then). How many nodes a turn of either kind searches hangs on how
// fast the machine runs each kind at the moment (under load the search without heuristics slows
// more); a test that counts nodes puts a clock of its own in its place between runs.
using TRoadClock = std::uint64_t (*)() noexcept;
extern std::atomic<TRoadClock> RoadClock;

// The run's budget starts for nThreads threads: no work booked on the run's account, each
// thread's allowance the one above times the processors the process may run on over nThreads
// where they are fewer. A run without it (the allowance 0) gives nothing up. bLayers: the road's ordering layers are on (the
// pass without heuristics they order is then on credit too; see above).
void StartRoadBudget(TEngineRun& run, int nThreads, bool bLayers) noexcept;
// The budget ends: nothing is given up from now on.
void EndRoadBudget(TEngineRun& run) noexcept;
[[nodiscard]] inline bool IsRoadBudgetOn(const TEngineRun& run) noexcept {
    return run.m_nHeuristicLeadUs.load(std::memory_order_relaxed) != 0;
}

// The heuristic time is not yet back below its restart line (see above): the thread's next first
// move goes without heuristics.
[[nodiscard]] bool HeuristicsAwaitPlainWork(const TEngineRun& run, const TSearchStatePlain& td) noexcept;

// The thread's clock starts for the work that follows (the time before belongs to nobody), and
// its own account with it.
void MarkRoadWork(TSearchStatePlain& td) noexcept;
// The thread's time since its mark goes to the searches without heuristics (bPlain) or to those
// under them, on its account and the run's; the mark moves on.
void BookRoadWork(TEngineRun& run, TSearchStatePlain& td, bool bPlain) noexcept;

// The thread starts a first move's search at node (its root) that the budget may give up: one
// under heuristics (bPlain false), or one without them that catches up with them. The thread's
// time so far is booked as the node's kind.
void BeginBudgetedSearch(const TChessboard& node, bool bPlain) noexcept;
// The thread starts a search without heuristics, with the ordering layers held off, that the
// budget lets run to its verdict (nothing is given up; its time is booked as the search without
// heuristics). End it with EndBudgetedSearch as the others.
void BeginSearchToItsVerdict(const TChessboard& node) noexcept;
// The search ended: its time is booked. True when the budget gave it up: the mark of it and the
// interruption it caused are cleared (the search's answer is no verdict).
[[nodiscard]] bool EndBudgetedSearch(const TChessboard& node) noexcept;

// The first-move threads' searches without heuristics share the reply that last refuted a first
// move. In a bare ending one reply often refutes most first moves (the bishop that stops the
// last pawn); it is the killer reply at the replies to the first move, which the one-thread entry
// has from the move before, but a thread that starts its first search of a pass without it may
// search the whole tree of a losing reply first (two bishops against a pawn, no mate in nine:
// half a second for the king's first step from scratch, 20 microseconds after the pawn's
// promotion was refuted). Before the search of the root's first move the thread's killer reply
// there is the run's (where it has one); after it, a refutation (r: no mate) becomes the run's.
// Only searches without heuristics of a root on the budget, in either order: their refutation
// is one whatever the order, one under heuristics need not be. (The one-thread entry keeps its
// killers: there the two orders' own tables do better, the pawn against the knight, every key in
// twelve, 0.33 s against 0.53 s with the shared reply.)
void TakeRootRefutation(const TChessboard& root) noexcept;
void ShareRootRefutation(const TChessboard& root, TSearchResult r) noexcept;

// From the run-control polls: books the thread's time and gives up the owner's search under
// heuristics once its credit is used up, or its search without them once the credit is back (it
// marks the thread interrupted, as a stop does, and the nodes on the way up return at once).
// True: the node returns now.
[[nodiscard]] bool PollRoadBudget(const TChessboard& node) noexcept;

// The poll's cheap part, inline: a given-up search stays given up below its first move; otherwise
// one call in kRoadPollMask + 1 reads the clock.
[[nodiscard]] inline bool PollRoadBudgetEvery(const TChessboard& node, TSearchStatePlain& td,
                                              const TEngineRun& run) noexcept {
    if (td.m_bRoadSearchGivenUp && td.m_pRoadSearchOwner == node.m_pSearchData) return node.m_nMoves < node.m_nRootMoves;
    if (!IsRoadBudgetOn(run) || (++td.m_nRoadPolls & kRoadPollMask) != 0) return false;
    return PollRoadBudget(node);
}

}  // namespace tarnwick
