#include "engine/state/road_budget.h"

#include <algorithm>
#include <bit>

#include "engine/state/ordering_layers.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// Heuristic work h against plain work p (microseconds). The searches under heuristics give up
// past a third of p and the allowance; they start again below a quarter of p and half the
// allowance, so that each turn of either kind is longer than the last by a third.
[[nodiscard]] constexpr bool IsPastGiveUp(std::uint64_t h, std::uint64_t p, std::uint64_t nLead) noexcept {
    return h > p / 3 + nLead;
}
[[nodiscard]] constexpr bool IsPastRestart(std::uint64_t h, std::uint64_t p, std::uint64_t nLead) noexcept {
    return h > p / 4 + nLead / 2;
}
static_assert(!IsPastGiveUp(150, 300, 50) && IsPastGiveUp(151, 300, 50));
static_assert(!IsPastRestart(100, 300, 50) && IsPastRestart(101, 300, 50));

// The work of a search at node counts as the search without heuristics: a pass without them
// ordered as the plain road orders (the road's layers held off, or off for the run).
[[nodiscard]] bool IsPlainRoadWork(const TChessboard& node, const TEngineRun& run) noexcept {
    return node.m_ucSearchType == 2 && (AreOrderingLayersHeldOff() || !run.m_bRoadLayers.load(std::memory_order_relaxed));
}

using TLine = bool (*)(std::uint64_t, std::uint64_t, std::uint64_t) noexcept;

// Past a line: the run's account (every thread's work, every thread's allowance) and the thread's
// own, which staggers the threads of a run (a thread just back from a long search without
// heuristics goes on under them while others catch up); the run's alone with twice the
// allowance (its helpers' and the preparation's work are on no thread's own account).
[[nodiscard]] bool IsPast(TLine fnLine, const TEngineRun& run, const TSearchStatePlain& td, std::uint64_t nLead) noexcept {
    const std::uint64_t nThreads = std::max<std::uint64_t>(run.m_nRoadThreads.load(std::memory_order_relaxed), 1);
    const std::uint64_t h = run.m_nHeuristicWorkUs.load(std::memory_order_relaxed);
    const std::uint64_t p = run.m_nPlainWorkUs.load(std::memory_order_relaxed);
    return (fnLine(td.m_nRoadHeuristicUs, td.m_nRoadPlainUs, nLead) && fnLine(h, p, nLead * nThreads)) ||
           fnLine(h, p, 2 * nLead * nThreads);
}

}  // namespace

std::atomic<std::uint64_t> HeuristicLeadPerThreadUs{kHeuristicLeadPerThreadUs};
std::atomic<TRoadClock> RoadClock{&platform::ThreadCpuMicroseconds};

void StartRoadBudget(TEngineRun& run, int nThreads, bool bLayers) noexcept {
    nThreads = std::max(nThreads, 1);
    run.m_uRootRefutation.store(0, std::memory_order_relaxed);
    run.m_bRoadLayers.store(bLayers, std::memory_order_relaxed);
    run.m_nHeuristicWorkUs.store(0, std::memory_order_relaxed);
    run.m_nPlainWorkUs.store(0, std::memory_order_relaxed);
    run.m_nSearchesGivenUpByBudget.store(0, std::memory_order_relaxed);
    run.m_nRoadThreads.store(std::uint32_t(nThreads), std::memory_order_relaxed);
    // The allowance is a processor's worth for each thread that can run at once: more threads
    // than the processors the process may run on share them, and an allowance for each booked
    // on its own clock lengthened the wait by their ratio (four threads on two processors
    // waited twice as long as two before the searches without heuristics took over).
    const std::uint64_t nLead = std::max<std::uint64_t>(HeuristicLeadPerThreadUs.load(), 1);
    std::uint64_t nRunning = std::uint64_t(nThreads);
    if (nThreads > 1) {
        try {
            nRunning = std::clamp<std::uint64_t>(platform::GetProcessAffinity().Count(), 1, nRunning);
        } catch (...) {  // (no memory for the set: an allowance for each thread, as before)
        }
    }
    run.m_nHeuristicLeadUs.store(std::max<std::uint64_t>(nLead * nRunning / std::uint64_t(nThreads), 1),
                                 std::memory_order_release);
}

void EndRoadBudget(TEngineRun& run) noexcept { run.m_nHeuristicLeadUs.store(0, std::memory_order_release); }

bool HeuristicsAwaitPlainWork(const TEngineRun& run, const TSearchStatePlain& td) noexcept {
    const std::uint64_t nLead = run.m_nHeuristicLeadUs.load(std::memory_order_acquire);
    return nLead != 0 && IsPast(IsPastRestart, run, td, nLead);
}

void MarkRoadWork(TSearchStatePlain& td) noexcept {
    td.m_nRoadMarkUs = RoadClock.load(std::memory_order_relaxed)();
    td.m_nRoadHeuristicUs = 0;
    td.m_nRoadPlainUs = 0;
}

void BookRoadWork(TEngineRun& run, TSearchStatePlain& td, bool bPlain) noexcept {
    const std::uint64_t nNow = RoadClock.load(std::memory_order_relaxed)();
    const std::uint64_t nMark = td.m_nRoadMarkUs;
    td.m_nRoadMarkUs = nNow;
    if (nMark == 0 || nNow <= nMark) return;
    const std::uint64_t nSpent = nNow - nMark;
    (bPlain ? td.m_nRoadPlainUs : td.m_nRoadHeuristicUs) += nSpent;
    (bPlain ? run.m_nPlainWorkUs : run.m_nHeuristicWorkUs).fetch_add(nSpent, std::memory_order_relaxed);
}

void BeginBudgetedSearch(const TChessboard& node, bool bPlain) noexcept {
    if (!node.m_pSearchData || !node.m_pProblem) return;
    TSearchStatePlain& td = ThreadState(node);
    BookRoadWork(node.m_pProblem->Run(), td, IsPlainRoadWork(node, node.m_pProblem->Run()));
    td.m_pRoadSearchOwner = node.m_pSearchData;
    td.m_bRoadSearchPlain = bPlain ? 1 : 0;
    td.m_bRoadSearchGivenUp = 0;
}

void BeginSearchToItsVerdict(const TChessboard& node) noexcept {
    if (!node.m_pSearchData || !node.m_pProblem) return;
    TSearchStatePlain& td = ThreadState(node);
    BookRoadWork(node.m_pProblem->Run(), td, IsPlainRoadWork(node, node.m_pProblem->Run()));
    td.m_pRoadSearchOwner = nullptr;
    td.m_bRoadSearchPlain = 1;
    td.m_bRoadSearchGivenUp = 0;
}

bool EndBudgetedSearch(const TChessboard& node) noexcept {
    if (!node.m_pSearchData || !node.m_pProblem) return false;
    TSearchStatePlain& td = ThreadState(node);
    BookRoadWork(node.m_pProblem->Run(), td, td.m_bRoadSearchPlain != 0);
    td.m_pRoadSearchOwner = nullptr;
    if (!td.m_bRoadSearchGivenUp) return false;
    td.m_bRoadSearchGivenUp = 0;
    td.m_bSearchInterrupted = 0;
    node.m_pProblem->Run().m_nSearchesGivenUpByBudget.fetch_add(1, std::memory_order_relaxed);
    return true;
}

namespace {

// The killer reply at the replies to the root's first move, in the table of the root's kind of
// search; nullptr where the run does not share it (see TakeRootRefutation).
[[nodiscard]] TMove* RootReplyKiller(const TChessboard& root) noexcept {
    if (!root.m_pSearchData || !root.m_pProblem || root.m_nMoves < 2) return nullptr;
    if (root.m_ucSearchType != 2 || root.Heur != 0 || !IsRoadBudgetOn(root.m_pProblem->Run())) return nullptr;
    return &KillerRepliesOf(ThreadState(root), root)[std::size_t(root.m_nMoves - 1)];
}

}  // namespace

void TakeRootRefutation(const TChessboard& root) noexcept {
    TMove* const pKiller = RootReplyKiller(root);
    if (!pKiller) return;
    const std::uint32_t uShared = root.m_pProblem->Run().m_uRootRefutation.load(std::memory_order_relaxed);
    if (uShared != 0) *pKiller = std::bit_cast<TMove>(uShared);
}

void ShareRootRefutation(const TChessboard& root, TSearchResult r) noexcept {
    TMove* const pKiller = RootReplyKiller(root);
    if (!pKiller || r != RESULT_NO_MATE || ThreadState(root).m_bSearchInterrupted || pKiller->IsPass()) return;
    root.m_pProblem->Run().m_uRootRefutation.store(std::bit_cast<std::uint32_t>(*pKiller), std::memory_order_relaxed);
}

bool PollRoadBudget(const TChessboard& node) noexcept {
    if (!node.m_pSearchData || !node.m_pProblem) return false;
    TSearchStatePlain& td = ThreadState(node);
    TEngineRun& run = node.m_pProblem->Run();
    BookRoadWork(run, td, IsPlainRoadWork(node, run));
    if (td.m_pRoadSearchOwner != node.m_pSearchData) return false;
    const std::uint64_t nLead = run.m_nHeuristicLeadUs.load(std::memory_order_acquire);
    if (nLead == 0) return false;
    // A search under heuristics past its credit, or one without them once the credit is back.
    const bool bGiveUp = td.m_bRoadSearchPlain ? !IsPast(IsPastRestart, run, td, nLead) : IsPast(IsPastGiveUp, run, td, nLead);
    if (!bGiveUp) return false;
    td.m_bRoadSearchGivenUp = 1;
    td.m_bSearchInterrupted = 1;
    return node.m_nMoves < node.m_nRootMoves;
}

}  // namespace tarnwick
