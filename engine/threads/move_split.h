// Idle threads take moves below a first move. A White node of a multithreaded run whose first
// move failed to mate may share the rest of its list with helper threads (the node's own thread
// keeps searching its share): every thread, the node's included, claims the next move of one
// shared list with TakeNext, so each move is searched exactly once. Helpers come from one pool
// of threads that stay alive between splits and runs; a helper may split again below.
//
// The thread budget: a run allows m_nBudget threads to search at once. First-move workers and
// busy helpers count; a node that waits for its helpers does not (its place goes to a helper
// elsewhere). A split takes only places that are free when it opens.
//
// Correctness: a helper's "mate" is a proof of its own move (it stored it itself); its other
// answers count only when it was not interrupted, and an interrupted helper makes the split
// decide nothing (the node then reports itself interrupted). A helper whose search threw makes
// the split throw its error when the node closes it (the run fails, never "no mate"). A split
// whose node leaves early (its own mate, a stop) stops its helpers and reads nothing of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/chessboard.h"
#include "engine/search/hooks/move_split_hooks.h"

namespace tarnwick {

// Speed-only settings (they change which thread searches a move, never an answer), chosen with
// bench/threads on the five- and six-movers of the peer set. White nodes of 7 plies and more are
// shared: with 9 the five-movers are never split below their first moves and a run lasts as long
// as its longest first move; with 7, measured with `bench_threads --stats` (processor-time
// critical path, five paired runs), the 32-thread path of the 44 problems was 21-27% shorter for
// the same nodes, and 4% shorter at 8 threads. (Measured earlier by wall time on an idle machine,
// 7 plies had cost more than it gained, when every split woke every idle pool thread; nodes of 5
// plies far more.) A White node's split takes at most eight free places: with every free place
// (up to 31 helpers at 32 threads) one node took the whole budget at once and its helpers
// ended one by one, each freed place going to whatever node asked next; with eight the free
// places stay spread over several nodes at several depths. Measured on a loaded machine with
// `bench_threads --stats --no-base --threads 32` (one binary, the two settings alternated,
// twelve pairs of runs of the 44 problems): the critical path 4.16 s against 4.28 s (shorter in
// 10 of 12 pairs), the wall time 6.33 s against 6.77 s (11 of 12), the same nodes within 1%;
// four and twelve helpers lay in between, two were slower; at 16 threads within the noise.
// Sharing Black nodes is built but off: at 32 threads the five- and six-movers took 4-15% longer
// with Black nodes of 8 or 10 plies shared (4 to 63 helpers a split) than without; with White
// nodes of 7 plies, Black nodes of 8 made the critical path 11% longer, of 10 no shorter beyond
// noise. Letting threads that run out of work join splits opened earlier made it longer as well.
// Black nodes of 8 plies with at most two helpers a split stayed within the noise of a loaded
// machine (critical path of the 44 problems 3.85 s over five runs against 4.03 s over seven
// without, for 6% more nodes); with three, 3.96 s.
// Late splits were built and measured: a node asking for helpers while places were free opened
// the split instead at the outermost node above it on its thread that still had untaken moves
// (White nodes of 7 plies and more; Black nodes of 8 or 10, the first moves' own, once 0, 3 or
// 4 replies were mated), the node above taking its further moves from the shared list when its
// move in hand returned. On a shared machine (`bench_threads --no-base --threads 32 --stats
// --repeat 3`, the quickest of three per problem, settings alternated, nine rounds) the critical
// path of the 44 problems was 4% longer with White nodes (1.147 s against 1.104 in the mean of
// six rounds; 8% against the build without them), the Black nodes took 4-12% more processor
// time for no shorter path, and late splits only in the tail of the run were within 2% of none
// (0.863-0.884 s against 0.855-0.865). Likely why: the helpers' whole subtrees are lost whenever
// the move in hand mates, and the places they hold are the ones deeper nodes would have used.
struct TMoveSplitSettings {
    int m_nMinPlies = 7;       // only White nodes with at least this many plies left are shared
    int m_nMinBlackPlies = 0;  // the same for Black nodes; 0: never (see below)
    int m_nMaxHelpers = 8;     // helpers one split may take (the budget bounds them as well)
    int m_nMaxBlackHelpers = 63;  // the same for a Black node's split
    // Moves still unclaimed when the split opens. With 2 the last moves of a node went to one
    // or two helpers while the node waited for them; with 4, eight alternated pairs of runs
    // (as above, with the eight-helper cap): the critical path 3.81 s against 3.95 s (shorter
    // in 7 of 8), the wall time shorter in 5 of 8, the same nodes within 1%; 6 as 4.
    int m_nMinMovesLeft = 4;
    // The tail of a run: while at least m_nTailFreeShare percent of the budget is free (the
    // other first moves are done; or only one place is taken), White nodes down to
    // m_nMinTailPlies plies and Black nodes down to m_nMinTailBlackPlies are shared as well.
    // 0: no tail rule for that colour. White nodes of 5 plies, at first off:
    // on a loaded machine (`bench_threads --stats --tail-plies`, seven alternated runs of the 44
    // problems at 32 threads) White nodes of 5 plies in the tail kept the nodes and raised the
    // threads' busy share of the critical path from 66% to 73%, but took about 7% more processor
    // time per node and so shortened the path by only 2% (4.47 s against 4.57 s), within the
    // noise, while the wall time grew; Black nodes of 8 plies in the tail searched 5-9% more
    // nodes for no shorter path. With the eight-helper cap, White nodes of 5 plies in the tail
    // shortened the path in four of four pairs (3.88 s against 4.15 s) but lengthened the wall
    // time in three (the many small splits wait for threads to wake, which the virtual clock
    // leaves out): worth measuring again on an idle machine. Once splits grow (m_bGrowSplits),
    // Black nodes of 8 plies and more in the tail pay: a key among the last first moves has
    // every reply searched, and the tail's idle places take them at once (mt0588, whose key is
    // its longest first move, 0.33 s against 0.50 s at 32 threads). Eight alternated pairs of
    // runs of the 44 problems at 32 threads on a loaded machine: the critical path shorter in
    // 7 of 8 (4.60 s against 4.86 s, 4.56 against 4.87, 4.95 against 5.38, ...), the wall time
    // in 6 of 8, for 4-5% more nodes and processor time; Black nodes of 10 plies (the first
    // moves' own nodes of the six-movers) made it longer than none. Kept for the very end of a
    // run only, and White nodes of 5 plies shared there too: with the rule at 90% free (at 32
    // threads: while at most three places are taken), nine alternated pairs of runs of the 44
    // problems at 32 threads (`bench_threads --no-base --threads 32 --stats --repeat 2
    // --tail-plies 5,8,90` against the defaults then, 0,8,25) on a shared machine: the wall time
    // shorter in 6 of 9 (2.12 s against 2.22 s, 2.17 against 2.27, 2.19 against 2.55, ...), the
    // search's processor time lower in 8 of 9 (2-8%: fewer speculative Black splits while most
    // first moves still run); then four alternated pairs of the builds before and after: the
    // wall time 1-4% shorter in each (2.21 s against 2.22 s ... 2.28 against 2.37), at 8 threads
    // 5.03 s and 4.91 s against 5.38 and 5.37, at 16 within the noise. At 25% free White nodes
    // of 5 plies lengthened the wall time (3 of 3 pairs); 75% and 95% free did no better than 90.
    int m_nMinTailPlies = 5;
    int m_nMinTailBlackPlies = 8;
    int m_nTailFreeShare = 90;
    // Splits that take further helpers as places come free (GrowSplit): a split opened while
    // few places were free kept the helpers it got, and at the end of a run the last first move
    // went on with those few while the other threads waited. The most helpers a White node's
    // split takes in the tail of the run (0, or no more than m_nMaxHelpers: as before the tail;
    // 16 and 31 were within the noise of 8 on the 44 problems).
    bool m_bGrowSplits = true;
    int m_nMaxTailHelpers = 0;
    // Microseconds a helper thread, or a first-move worker serving the splits, that became idle
    // watches the pool's queue before it sleeps (0: it sleeps at once). A sleeping thread takes
    // long to run again once woken, on a virtual machine above all, while the core of a helper
    // that just ended its job is free anyway. Measured at 32 threads on the 44 five- and
    // six-movers (alternated pairs): 250 was within the noise of 1000; 0, with no watch at a
    // node's close either, took 1.5% less processor time for a 3% longer critical path and 10%
    // longer wall time; pool threads watching only while no more watch than the run had free
    // places at their task's end gave no less processor time (26.14 s against 25.99); serving
    // workers watching at most four at a time, 1% less processor time for a 1% longer path
    // (sixteen pairs), two, 2% less for 1.5% longer; watchers that saw a task taken by another
    // watching on to the end of their watch instead of sleeping, no shorter path (1.066 s
    // against 1.076, then 1.088 against 1.067) for up to 2% more processor time.
    int m_nIdleSpinUs = 1000;
    // Microseconds a node whose split still has helpers at work watches for their end before it
    // gives its place to a helper elsewhere and sleeps (0: at once). A waiting node that joined,
    // as one more helper, the splits its helpers opened below its own (threads below it opening
    // splits for it alone, at White nodes of 5 plies and Black nodes of 4, while it waited on its
    // place) was built and measured: on the 44 five- and six-movers at 32 threads it joined about
    // 1,300-2,500 splits a round for 0.3-0.6 s of the 4-8 s the nodes waited in all (watching on
    // through the whole wait, or sharing nodes down to 3 and 2 plies, made it no more), and the
    // critical path was no shorter (1.321 s against 1.352 in eight alternated pairs, 1.257 against
    // 1.220 in five of three repeats each). While a node waits, its helpers search where no split
    // may open (below the depths, inside the scorers and probes), so there is little to join.
    int m_nCloseSpinUs = 200;
};
[[nodiscard]] TMoveSplitSettings& MoveSplitSettings() noexcept;

// What a multithreaded run spent, for bench/threads (collected only while
// CollectThreadRunStats is set: reading a thread's processor clock is a system call). Times are
// thread processor time in microseconds, so they hold on a busy machine too. The "virtual" clock
// follows the run's critical path as a machine with a free core per thread would run it: a
// worker starts when the driver's preparation ends, a helper when its split opens, a node that
// waited for its helpers goes on when the last of them ended; each thread's clock advances with
// its own processor time. The run's virtual end is when its last worker would have ended.
// One search of a first move by a worker, in the virtual clock (see TThreadRunStats).
struct TFirstMoveSpan {
    std::int32_t m_nMove = -1;       // its index in the root's list
    std::int32_t m_nWorker = -1;     // the worker's thread number
    std::uint8_t m_ucSearchType = 0;  // the worker's pass: 2 without heuristics
    std::uint8_t m_ucResult = 0;     // what the search answered
    std::uint64_t m_nStartUs = 0;    // virtual start and end
    std::uint64_t m_nEndUs = 0;
};

struct TThreadRunStats {
    std::uint64_t m_nPrepCpuUs = 0;      // the driver's preparation before the workers start
    std::uint64_t m_nWorkerCpuUs = 0;    // all first-move workers together
    std::uint64_t m_nHelperCpuUs = 0;    // all helper jobs together
    std::uint64_t m_nVirtualEndUs = 0;   // the run's virtual end (prep included)
    std::uint64_t m_nLongestFirstMoveUs = 0;  // the longest first move, in virtual time
    std::int32_t m_nLongestFirstMove = -1;    // its index in the root's list
    std::uint64_t m_nCloseWaitUs = 0;    // virtual time nodes waited for their helpers
    std::uint64_t m_nSplits = 0;
    std::uint64_t m_nHelperJobs = 0;
    std::uint64_t m_nServedJobs = 0;     // helper jobs taken by first-move workers
    std::uint64_t m_nFutileWakeups = 0;  // helper-pool threads woken with no task to take
    std::uint64_t m_nNodes = 0;          // the problem's node counter at the end
    // A run that ended at its first key: wall-clock microseconds from the key's proof to the
    // driver seeing every worker ended (0: no such key). The clock on the wall, not processor
    // time: the workers' way out, which on a busy machine waits for processors.
    std::uint64_t m_nKeyToEndUs = 0;
    std::vector<TFirstMoveSpan> m_vFirstMoves;  // every first-move search, in the order they ended
};
inline std::atomic<bool> CollectThreadRunStats{false};
// The virtual clock's price of a wake-up, in microseconds: a helper starts this long after its
// split opened, and a node that waited for its helpers goes on this long after the last ended
// (what a thread sleeping on a condition takes to run again; 0 leaves it out).
inline std::atomic<std::uint32_t> VirtualWakeUpUs{0};
// The statistics of the last multithreaded run that ended (all zero before the first).
[[nodiscard]] TThreadRunStats LastThreadRunStats();

// The virtual clock of the calling thread (see TThreadRunStats); only meaningful while
// statistics are collected.
[[nodiscard]] std::uint64_t VirtualNowUs() noexcept;
void SetVirtualNowUs(std::uint64_t nUs) noexcept;

// The thread budget of one multithreaded run.
class TSplitRun {
public:
    explicit TSplitRun(int nBudget) noexcept;
    TSplitRun(const TSplitRun&) = delete;
    TSplitRun& operator=(const TSplitRun&) = delete;

    // Takes up to nWant free places; returns how many it took (0 when none is free).
    [[nodiscard]] int Reserve(int nWant) noexcept;
    void Release(int n) noexcept { m_nRunning.fetch_sub(n, std::memory_order_acq_rel); }
    void Enter() noexcept { m_nRunning.fetch_add(1, std::memory_order_acq_rel); }
    [[nodiscard]] int Running() const noexcept { return m_nRunning.load(std::memory_order_acquire); }
    [[nodiscard]] int Budget() const noexcept { return m_nBudget; }
    // False while the first worker searches alone for its head start: the free places are then
    // the workers not started yet, not the tail of the run, and the tail rule stays off.
    std::atomic<bool> m_bTailRule{true};
    // Splits opened and helpers started over the run (statistics and tests).
    std::atomic<std::uint64_t> m_nSplits{0};
    std::atomic<std::uint64_t> m_nHelperJobs{0};
    std::atomic<std::uint64_t> m_nHelperProofs{0};  // splits a helper's mate decided
    // Statistics (TThreadRunStats), written while CollectThreadRunStats is set.
    std::atomic<std::uint64_t> m_nPrepCpuUs{0};
    std::atomic<std::uint64_t> m_nWorkerCpuUs{0};
    std::atomic<std::uint64_t> m_nHelperCpuUs{0};
    std::atomic<std::uint64_t> m_nVirtualEndUs{0};
    std::atomic<std::uint64_t> m_nLongestFirstMoveUs{0};
    std::atomic<std::int32_t> m_nLongestFirstMove{-1};
    std::atomic<std::uint64_t> m_nCloseWaitUs{0};
    // The steady clock in microseconds when a key that ends the run was proved (0: none yet),
    // and the wall time from then to the end of the run (TThreadRunStats::m_nKeyToEndUs).
    std::atomic<std::uint64_t> m_nKeyWallUs{0};
    std::atomic<std::uint64_t> m_nKeyToEndUs{0};
    [[nodiscard]] static std::uint64_t WallNowUs() noexcept;
    const std::uint64_t m_nFutileWakeupsAtStart;  // the pool's count when the run began
    // First-move workers of the run that have not left their loop over the first moves. While
    // one has, the run's splits may still open; once none has, no split is open any more (a
    // node closes its split before it returns, a worker's loop its first move).
    void WorkerBegins() noexcept;
    void WorkerEnds() noexcept;
    [[nodiscard]] int WorkersSearching() const noexcept { return m_nWorkersSearching.load(std::memory_order_acquire); }
    // Helper tasks taken by first-move workers that had no first move left (statistics, tests).
    std::atomic<std::uint64_t> m_nServedJobs{0};
    // Records one first-move search (statistics only).
    void AddFirstMoveSpan(const TFirstMoveSpan& span);
    // Raises a to v when v is larger.
    static void RaiseTo(std::atomic<std::uint64_t>& a, std::uint64_t v) noexcept {
        std::uint64_t n = a.load(std::memory_order_relaxed);
        while (n < v && !a.compare_exchange_weak(n, v, std::memory_order_relaxed)) {}
    }
    // Publishes the run's statistics as the last run's.
    void PublishStats(std::uint64_t nNodes) const;

private:
    const int m_nBudget;
    std::atomic<int> m_nRunning{0};
    std::atomic<int> m_nWorkersSearching{0};
    mutable std::mutex m_spansMutex;
    std::vector<TFirstMoveSpan> m_vSpans;
};

// Counts a thread as searching for the run for its lifetime (no-op without a run).
class TSplitRunMember {
public:
    explicit TSplitRunMember(TSplitRun* pRun) noexcept : m_pRun(pRun) {
        if (m_pRun) m_pRun->Enter();
    }
    ~TSplitRunMember() {
        if (m_pRun) m_pRun->Release(1);
    }
    TSplitRunMember(const TSplitRunMember&) = delete;
    TSplitRunMember& operator=(const TSplitRunMember&) = delete;

private:
    TSplitRun* m_pRun;
};

// A first-move worker that found no first move left serves the run's splits on its own thread:
// it takes helper tasks from the pool's queue, as a thread of the pool does, until no worker of
// the run searches first moves any more. Its thread is awake and has searched just now, where a
// pool thread may have to be woken; the pool starts threads only for the tasks nobody takes.
void ServeSplitsWhileWorkersSearch(TSplitRun& run);

// Installs the split into the search's hook table (once; further calls do nothing).
void InstallMoveSplit() noexcept;

}  // namespace tarnwick
