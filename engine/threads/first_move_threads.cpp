#include "engine/threads/first_move_threads.h"
#include "engine/search/shortcuts/reply_ordering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <vector>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/diagonal_rook_shortcut.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/engine_run.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/heur_params.h"
#include "engine/state/ordering_layers.h"
#include "engine/state/heuristic_texts.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/node/node_predicates.h"
#include "engine/search/modes/one_colour_mode.h"
#include "core/node_small_tests.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/run/progress.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/node/node_scoring.h"
#include "engine/state/road_budget.h"
#include "engine/state/search_thread_data.h"
#include "engine/state/run_poll.h"
#include "engine/search/shortcuts/single_queen_mate.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/hooks/forced_mate_worker_hooks.h"
#include "engine/search/main/start_position.h"
#include "core/exception_text.h"
#include "engine/threads/move_split.h"
#include "platform/file_io.h"
#include "platform/locks.h"
#include "engine/threads/processor_counts.h"
#include "engine/threads/thread_setup.h"
#include "platform/threads.h"
#include "engine/state/run_control.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "problem/sort_matching.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

constexpr int kMaxFirstMoves = 280;
// Problems of at most this many plies give the first worker a head start (ShortRunHeadStartMs),
// as every run that ends at its first key does.
constexpr int kShortRunPlies = 5;
// Searches of fewer plies than this (up to mate in six) share their workers between the passes
// under heuristics and the pass without them, and in all-keys runs go from a first move's first
// pass under heuristics straight to the pass without them. Longer ones give every worker to the
// passes under heuristics and their relaxation: there the plain pass may never end in time.
constexpr int kSharedPassesPlies = 13;
// In a longer search at most this many workers search one first move at once. Each further one
// searches the move a relaxation step ahead of the others, a full-depth search of its own: with
// more workers than first moves they piled onto the first moves of the list, and on a ten-mover
// without a mate five searched its first move, four of them under heuristics for 20-39 s each,
// while the whole plain search took 15 s. With three the run took 23-26 s instead of 31-32 s
// (32 threads, alternated); the first keys of nine long problems with a mate took 6-12% longer
// in geometric mean (two runs). With one (no second search of a move) those first keys took two
// to four times as long.
constexpr int kLongSearchWorkersPerMove = 3;

// Counts the worker among the running root searches and searching threads for its lifetime.
struct TWorkerCounters {
    TWorkerCounters() noexcept {
        ActiveRootSearches.fetch_add(1);
        RunningSearchThreads.fetch_add(1);
    }
    ~TWorkerCounters() {
        ActiveRootSearches.fetch_sub(1);
        RunningSearchThreads.fetch_sub(1);
    }
    TWorkerCounters(const TWorkerCounters&) = delete;
    TWorkerCounters& operator=(const TWorkerCounters&) = delete;
};

[[nodiscard]] bool StopsAtFirstSolution(const TChessProblem& problem) noexcept {
    return (problem.m_nEngineMode & ENGINE_ONE_SOLUTION) != 0 && (problem.m_nEngineMode & ENGINE_ALL_SOLUTIONS) == 0;
}

[[nodiscard]] bool SolutionLimitReached(const TChessProblem& problem, std::size_t n) noexcept {
    const std::uint32_t uFlags = problem.m_nOptions;
    return ((uFlags & OPT_STOPONDUAL) && n >= 2) || ((uFlags & OPT_STOPON3SOL) && n >= 3) ||
           ((uFlags & OPT_STOPON4SOL) && n >= 4);
}

void CallSolutionsCallback(TChessProblem& problem, const TChessboard& node, const TMove& move) {
    if (!problem.Run().m_fnSolutions) return;
    const bool bCapture = IsCaptureOnBoard(node.m_board, move);  // en passant too
    const std::string sText = MoveToText(move, node.m_board[move.m_from & 63], bCapture);
    problem.Run().m_fnSolutions(std::bit_cast<std::uint32_t>(move), sText.c_str(), std::uint32_t(problem.m_nId),
                          problem.m_sDescription.c_str());
}

// The one-colour probe at the root of a later position: the one-thread entry searches the root
// with Black's lone bishop lifted (it switches the mode on itself and proves every key again with
// the bishop on the board before it records one). Only its passes under the special heuristics
// run here: the pass without them is the workers'. The root node and the thread's pass settings
// come back as they were; keys the entry recorded are returned (reported by the entry when every
// solution is wanted, as it reports keys).
[[nodiscard]] std::vector<TMove> SearchRootInOneColourMode(TChessboard& node, int nPlies) {
    TChessProblem& problem = *node.m_pProblem;
    TSearchStatePlain& td = node.m_pSearchData->m_State.m_Plain;
    const TChessboard saved = node;
    const std::uint8_t ucSecondPass = td.m_bSecondPass, ucRelax = td.m_bRelaxHeuristics;
    const std::uint8_t ucRelaxStep = td.m_ucRelaxStep, ucFirstRelaxation = td.m_ucFirstRelaxationByte;
    const std::int32_t nThread = td.m_nThreadNumber;
    const std::uint8_t ucBudget = td.m_ucThreadBudget;
    const std::uint32_t uRootHeur = td.m_uRootHeur;
    const std::uint8_t ucRootEdgeForm = td.m_ucRootEdgeForm;
    const auto nProgressTotal = problem.Run().m_nProgressTotal;
    td.m_bSecondPass = 0;
    td.m_bRelaxHeuristics = 0;
    TMoveList keys;
    keys.m_bUnique = true;
    struct TRestore {
        std::function<void()> m_fn;
        ~TRestore() { m_fn(); }
    } restore{[&] {
        node = saved;
        td.m_bSecondPass = ucSecondPass;
        td.m_bRelaxHeuristics = ucRelax;
        td.m_ucRelaxStep = ucRelaxStep;
        td.m_ucFirstRelaxationByte = ucFirstRelaxation;
        td.m_nThreadNumber = nThread;
        td.m_ucThreadBudget = ucBudget;
        td.m_uRootHeur = uRootHeur;
        td.m_ucRootEdgeForm = ucRootEdgeForm;
        problem.Run().m_nProgressTotal = nProgressTotal;
    }};
    (void)FindMateEntry(&node, nPlies, &keys);
    return keys.m_moves;
}

// White's first moves: every man's moves in square order, or the check evasions.
[[nodiscard]] int GenerateRootMoves(TChessboard& node, TMove* pMoves) {
    if (node.IsWhiteInCheck()) return GenerateWhiteCheckEvasions(node, pMoves);
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteMan(node.m_board[sq]) && n <= kMaxFirstMoves - 28) n += GenerateWhiteManMoves(node, sq, pMoves + n);
    return n;
}

// The first moves that give check go first (a key is most often among them); the order
// changes no answer. Moves the make-move refuses stay in the list; the workers record them.
void OrderRootMovesChecksFirst(TChessboard& node, TMove* pMoves, int nCount) {
    std::array<TMove, kMaxFirstMoves> aQuiet;
    int nChecks = 0, nQuiet = 0;
    for (int i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove move = pMoves[i];
        if (MakeWhiteMove(child, move) && child.IsBlackInCheck())
            pMoves[nChecks++] = pMoves[i];
        else
            aQuiet[std::size_t(nQuiet++)] = pMoves[i];
    }
    std::copy(aQuiet.begin(), aQuiet.begin() + nQuiet, pMoves + nChecks);
}

// The workers of a short search that take the passes under heuristics. A run for the first key:
// a quarter of them, at least one (a half, an eighth and one in 32 came out alike on the peer
// set at 32 threads; with one, mt0343's first key took four times as long). A run for all keys:
// one. There the pass without heuristics searches every first move that is no key anyway, and
// a search under heuristics only helps while no key is proved: with a quarter of 32 workers on
// the passes under heuristics, the five- and six-movers of the peer set at 32 threads took 25%
// more processor time and a 20-25% longer critical path than with one (bench/threads --stats,
// alternated runs; with none, within the noise of one).
int HeuristicPassWorkers(int nWorkers, bool bAllKeys) noexcept { return bAllKeys ? 1 : std::max(1, nWorkers / 4); }

// ---------------------------------------------------------------------------------------------
// The workers' threads.

std::atomic<std::uint64_t> g_nPooledWorkerThreadsStarted{0};

// Where the driver waits for its workers: each started worker marks its end here as its last
// step, and the driver leaves only once every started worker did.
class TWorkerEnds {
public:
    explicit TWorkerEnds(std::size_t nWorkers) : m_vEnded(nWorkers, false) {}
    TWorkerEnds(const TWorkerEnds&) = delete;
    TWorkerEnds& operator=(const TWorkerEnds&) = delete;

    void MarkEnded(std::size_t nWorker) {
        std::lock_guard lock(m_mutex);
        m_vEnded[nWorker] = true;
        ++m_nEnded;
        m_cv.notify_all();
    }
    // True when the first nStarted workers ended, within nTimeoutMs (platform::kInfinite: no limit).
    bool WaitAll(std::size_t nStarted, std::uint32_t nTimeoutMs) {
        return Wait(nTimeoutMs, [&] { return m_nEnded >= nStarted; });
    }
    bool WaitOne(std::size_t nWorker, std::uint32_t nTimeoutMs) {
        return Wait(nTimeoutMs, [&] { return bool(m_vEnded[nWorker]); });
    }

private:
    template <class P>
    bool Wait(std::uint32_t nTimeoutMs, P&& pred) {
        std::unique_lock lock(m_mutex);
        if (nTimeoutMs == platform::kInfinite) {
            m_cv.wait(lock, pred);
            return true;
        }
        return m_cv.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), pred);
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<bool> m_vEnded;
    std::size_t m_nEnded = 0;
};

// Waits while the first worker searches alone; true when it ended meanwhile. Its head start is
// nMs of its own processor time, not of the clock on the wall: on a busy machine a thread may get
// a fraction of a processor, and a run whose other workers started after nMs of the wall clock
// lost to one thread whenever the first worker was then still on its key (the others then took
// processors from it). The wall clock bounds the wait at kHeadStartWallFactor x nMs, and
// stands in when the worker's clock cannot be read.
// In a run that ends at its first key, a first worker that is proving a mate it found under
// heuristics when its head start ends gets up to kProofHeadStartFactor times the head start in
// all: the proof is the likeliest end of the run, one thread runs it as soon, and starting the
// other workers then only took processors from it (on the peer set at 32 threads, first keys
// found so came later than at one thread).
constexpr std::uint32_t kHeadStartWallFactor = 10;
constexpr std::uint32_t kProofHeadStartFactor = 3;
bool FirstWorkerDoneInHeadStart(const TFirstMoveJob& job, TWorkerEnds& ends, std::uint32_t nMs, bool bFirstKeyEnds) {
    const std::uint64_t nStart = platform::GetTickCount64();
    const std::uint64_t nWallCap = std::uint64_t(nMs) * kHeadStartWallFactor;
    bool bClockSeen = false;
    for (;;) {
        const std::uint64_t nWaited = platform::GetTickCount64() - nStart;
        // The head start, longer while the worker proves a mate that would end the run.
        const std::uint64_t nFactor = bFirstKeyEnds && job.IsProvingAMate() ? kProofHeadStartFactor : 1;
        std::uint64_t nUs = 0;
        if (job.ProcessorTimeSoFar(nUs)) {
            bClockSeen = true;
            if (nUs >= std::uint64_t(nMs) * 1000u * nFactor) return false;
        } else if (bClockSeen) {
            return ends.WaitOne(0, 0);  // the clock went away with its thread
        }
        if (nWaited >= (bClockSeen ? nWallCap * nFactor : std::uint64_t(nMs))) return false;
        // Slices of a millisecond: the end of the worker wakes the wait at once.
        if (ends.WaitOne(0, 1)) return true;
    }
}

// The threads of the first-move workers stay alive between runs. Starting 32 threads for each
// run and ending them after it cost a 32-thread run of a five- or six-mover several
// milliseconds before its last worker searched (each start maps a stack of several MiB, each
// end gives its pages back, which interrupts every thread of the process to flush its address
// translations); an idle pooled thread is only woken. Runs at another priority than the
// default use threads of their own (a thread's priority, once lowered, cannot be raised back).
// (Handing each job straight to an idle thread that waits on a word of its own, instead of the
// shared condition and lock, started the last of 32 workers sooner on a loaded machine, a median
// of 0.55 ms after the first against 1.1 ms; but on the peer set at 32 threads it took 2 % more
// processor time and wall time in six of six alternated pairs. No watchers at all after a run
// came out within the noise of two.)
class TWorkerThreadPool {
public:
    static constexpr std::size_t kMaxIdle = std::size_t(kMaxFirstMoveThreads);
    static constexpr std::size_t kMaxWatchers = 2;

    TWorkerThreadPool() = default;
    TWorkerThreadPool(const TWorkerThreadPool&) = delete;
    TWorkerThreadPool& operator=(const TWorkerThreadPool&) = delete;
    ~TWorkerThreadPool() {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
            m_watch.m_bStop.store(true);
        }
        m_cvWork.notify_all();
        for (platform::TThread& t : m_vThreads) t.Join();
    }

    // Runs the jobs fns[i] as the workers nFirstWorker + i, each on an idle thread of the pool or
    // on a new one when none is idle, and marks each worker ended in ends after its job (the
    // thread is idle again by then, so that the next run finds it). The jobs are queued under one
    // hold of the pool's lock and the threads woken after it: woken one at a time between the
    // hand-overs, a thread that woke took the lock the driver wanted next, and starting 32
    // workers took milliseconds. Returns how many jobs run: the first ones, in order; where no
    // further thread could be started, the rest are not run (at least one runs when any does).
    std::size_t RunAll(std::vector<std::function<void()>>& fns, TWorkerEnds& ends, std::size_t nFirstWorker) {
        std::unique_lock lock(m_mutex);
        const std::size_t nQueuedBefore = m_dqTasks.size();
        try {
            for (std::size_t i = 0; i < fns.size(); ++i)
                m_dqTasks.push_back({++m_nLastTask, std::move(fns[i]), &ends, nFirstWorker + i});
        } catch (...) {
            m_dqTasks.resize(nQueuedBefore);  // none of them runs
            throw;
        }
        std::size_t nRun = fns.size();
        if (m_nIdle < m_dqTasks.size()) {
            // Threads for the jobs no idle thread takes. (A new thread waits for the pool's lock
            // before it takes a task.)
            RetireEndedLocked();
            const std::size_t nNeeded = m_dqTasks.size() - m_nIdle;
            std::size_t nNew = 0;
            try {
                m_vThreads.reserve(m_vThreads.size() + nNeeded);
                platform::TThreadOptions options;
                options.m_nStackBytes = SearchThreadStackBytes(kSearchStackSize - 1);
                for (; nNew < nNeeded; ++nNew) {
                    m_vThreads.emplace_back([this] { Loop(); }, options);
                    // Idle from its start: a thread the system has not run yet takes a task.
                    ++m_nIdle;
                    g_nPooledWorkerThreadsStarted.fetch_add(1, std::memory_order_relaxed);
                }
            } catch (...) {
                // The jobs beyond the threads there are go back, last first (no thread took any
                // of them: the lock is held).
                const std::size_t nDrop = std::min(nNeeded - nNew, fns.size());
                m_dqTasks.resize(m_dqTasks.size() - nDrop);
                nRun -= nDrop;
            }
        }
        m_watch.m_nQueued.store(m_dqTasks.size(), std::memory_order_relaxed);
        // The threads watching for jobs take them without being woken.
        const std::size_t nQueued = m_dqTasks.size() - std::min(nQueuedBefore, m_dqTasks.size());
        const std::size_t nWake = nQueued - std::min(nQueued, m_nWatching);
        const std::size_t nIdle = m_nIdle - std::min(m_nIdle, m_nWatching);
        lock.unlock();
        if (nWake == 0) return nRun;
        if (nWake >= nIdle) m_cvWork.notify_all();
        else
            for (std::size_t i = 0; i < nWake; ++i) m_cvWork.notify_one();
        return nRun;
    }

private:
    struct TTask {
        std::uint64_t m_nId = 0;
        std::function<void()> m_fn;
        TWorkerEnds* m_pEnds = nullptr;
        std::size_t m_nWorker = 0;
    };

    void Loop() {
        std::unique_lock lock(m_mutex);
        // After each job the thread watches for the next run's jobs for a while (a collection
        // solved problem after problem), then sleeps until a job comes. (Woken by the driver
        // after the run instead, all at once, they kept the driver in the kernel for
        // milliseconds on a virtual machine before its run could end.) Only kMaxWatchers watch at
        // a time, the others sleep at once: a run starts its first worker alone or wakes the
        // sleepers all at once, and 32 threads watching after every run of a collection spent
        // about 5 % of its processor time (bench/threads) for no earlier start.
        std::chrono::steady_clock::time_point tWatchUntil{};
        for (;;) {
            while (!m_bStop && m_dqTasks.empty()) {
                if (m_nWatching < kMaxWatchers && std::chrono::steady_clock::now() < tWatchUntil) {
                    ++m_nWatching;
                    lock.unlock();
                    (void)WatchYielding([this] { return m_watch.Signalled(); }, tWatchUntil);
                    lock.lock();
                    --m_nWatching;
                    tWatchUntil = {};
                    continue;
                }
                m_cvWork.wait(lock);
            }
            --m_nIdle;
            if (m_bStop) return;
            TTask task = std::move(m_dqTasks.front());
            m_dqTasks.pop_front();
            m_watch.m_nQueued.store(m_dqTasks.size(), std::memory_order_relaxed);
            lock.unlock();
            task.m_fn();
            task.m_fn = nullptr;
            const std::uint32_t nAwakeUs = WorkersAwakeAfterRunUs.load(std::memory_order_relaxed);
            lock.lock();
            // Beyond the most threads one run may ask for, the pool keeps no idle thread.
            const bool bRetire = m_nIdle >= kMaxIdle;
            if (!bRetire) ++m_nIdle;
            lock.unlock();
            task.m_pEnds->MarkEnded(task.m_nWorker);
            platform::SleepMs(0);  // the job's last step, after its end is marked (ThreadProc)
            if (bRetire) return;
            tWatchUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(nAwakeUs);
            lock.lock();
        }
    }
    // Under m_mutex: forgets the threads that left the pool.
    void RetireEndedLocked() {
        std::erase_if(m_vThreads, [](platform::TThread& t) { return t.IsFinished() && t.Join(0); });
    }

    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::deque<TTask> m_dqTasks;
    std::vector<platform::TThread> m_vThreads;
    std::uint64_t m_nLastTask = 0;
    std::size_t m_nIdle = 0;
    std::size_t m_nWatching = 0;  // idle threads watching for jobs (not sleeping)
    TQueueWatch m_watch;  // for the threads watching the queue
    bool m_bStop = false;
};

TWorkerThreadPool& WorkerThreadPool() {
    static TWorkerThreadPool s_pool;
    return s_pool;
}

}  // namespace

std::uint64_t PooledWorkerThreadsStarted() noexcept { return g_nPooledWorkerThreadsStarted.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------------------------------------
// The job.

TFirstMoveJob::TFirstMoveJob(TSearchRoot& root, std::int32_t nThreadNumber, int nThreadBudget, void* pSplitRun)
    : m_pRoot(&root), m_nThreadNumber(nThreadNumber), m_nThreadBudget(nThreadBudget), m_pSplitRun(pSplitRun) {
    m_FoundMoves.m_bUnique = true;
}

TFirstMoveJob::~TFirstMoveJob() {
    if (std::size_t(m_nThreadNumber) < m_pRoot->m_apJobs.size()) {
        std::lock_guard lock(m_pRoot->m_lock);
        TFirstMoveJob*& pSlot = m_pRoot->m_apJobs[std::size_t(m_nThreadNumber)];
        if (pSlot == this) pSlot = nullptr;
    }
    FreeSearchData(m_node);
}

void TFirstMoveJob::Prepare() {
    if (m_node.m_pSearchData) return;
    TSearchRoot& root = *m_pRoot;
    CopyNodeWithSearchData(m_node, root.m_root);
    TSearchState& state = m_node.m_pSearchData->m_State;
    TSearchStatePlain& td = state.m_Plain;
    td.m_nThreadNumber = m_nThreadNumber;
    td.m_ucThreadBudget = std::uint8_t(std::clamp(m_nThreadBudget, 1, 255));
    td.m_bSearchInterrupted = 0;
    td.m_pSplitRun = m_pSplitRun;
    MarkRoadWork(td);  // the budget's clock is this thread's own
    state.m_ucStopFlag.store(0);
    m_node.m_pProblem = root.m_root.m_pProblem;
    const std::size_t nPly = root.m_root.m_nMoves;
    td.m_aucPlyMoveCount[nPly] = std::uint8_t(std::min<std::size_t>(root.m_FirstMoves.m_moves.size(), 255));
    td.m_apPlyMoveList[nPly] = root.m_FirstMoves.m_moves.data();
    td.m_pDriverMoves = {root.m_vStates.data(), root.m_vThreadCounts.data(), root.m_vPassCounts.data()};
    // Published, then the cancel flag read: a Cancel on the driver either finds the data or its
    // flag is seen here (both sides store before they load, sequentially consistent).
    m_pPublishedData.store(m_node.m_pSearchData);
    if (m_bCancelRequested.load()) state.m_ucStopFlag.store(2);
}

void TFirstMoveJob::Cancel() noexcept {
    m_bCancelRequested.store(true);
    if (TSearchThreadData* pData = m_pPublishedData.load()) pData->m_State.m_ucStopFlag.store(2);
}

void TFirstMoveJob::AbandonMove() noexcept {
    m_bAbandonRequested.store(true);
    if (TSearchThreadData* pData = m_pPublishedData.load()) pData->m_State.m_ucStopFlag.store(2);
}

bool TFirstMoveJob::ProcessorTimeSoFar(std::uint64_t& nUs) const noexcept {
    const std::uint64_t nClock = m_nCpuClock.load(std::memory_order_acquire);
    if (nClock == 0) return false;
    const std::uint64_t nNow = platform::ThreadCpuMicroseconds(nClock);
    if (nNow == 0) return false;
    const std::uint64_t nStart = m_nCpuStartUs.load(std::memory_order_relaxed);
    nUs = nNow > nStart ? nNow - nStart : 0;
    return true;
}

void TFirstMoveJob::ThreadProc() noexcept {
    if (const std::uint64_t nClock = platform::CurrentThreadCpuClock(); nClock != 0) {
        m_nCpuStartUs.store(platform::ThreadCpuMicroseconds(nClock), std::memory_order_relaxed);
        m_nCpuClock.store(nClock, std::memory_order_release);
    }
    TSplitRun* const pRun = static_cast<TSplitRun*>(m_pSplitRun);
    const bool bStats = pRun && CollectThreadRunStats.load(std::memory_order_relaxed);
    const std::uint64_t nCpuStart = bStats ? platform::ThreadCpuMicroseconds() : 0;
    if (bStats) SetVirtualNowUs(pRun->m_nPrepCpuUs.load(std::memory_order_relaxed));
    if (pRun) pRun->WorkerBegins();
    try {
        Prepare();
        Run();
    } catch (...) {
        m_sError = ExceptionText(std::current_exception(), "unknown exception in a search thread");
        m_eResult.store(TFirstMoveJobResult::Failed, std::memory_order_release);
    }
    if (bStats) {
        pRun->m_nWorkerCpuUs.fetch_add(platform::ThreadCpuMicroseconds() - nCpuStart, std::memory_order_relaxed);
        TSplitRun::RaiseTo(pRun->m_nVirtualEndUs, VirtualNowUs());
    }
    FlushNodeCount(m_node);
    if (TSearchThreadData* pData = m_node.m_pSearchData) {
        CloseMovesLogger(*pData);  // this worker's own file, if the moves log opened one
        pData->m_State.ResetPlyTables();
    }
    if (TChessProblem* pProblem = m_node.m_pProblem) pProblem->Run().m_nFinishedThreads.fetch_add(1);
    if (pRun) {
        // Out of first moves: the thread helps the splits of the others until they are done.
        pRun->WorkerEnds();
        ServeSplitsWhileWorkersSearch(*pRun);
    }
    // (The thread yields its processor once the job's end is marked, not here: on a busy machine
    // a yield may keep the thread off a processor for a whole time slice, and the driver waits
    // for every worker's end mark before its run ends.)
}

int PickFirstMoveForStep(const TSearchRoot& root, int nStep, bool bFreeOnly, bool bFromTheEnd, int nMostWorkers,
                         bool bPlainOrder) noexcept {
    const int nMoves = int(root.m_vStates.size());
    const bool bByPlainOrder = bPlainOrder && root.m_vPlainOrder.size() == std::size_t(nMoves);
    int k = -1;
    for (int n = 0; n < nMoves; ++n) {
        const int nAt = bFromTheEnd ? nMoves - 1 - n : n;
        const int i = bByPlainOrder ? root.m_vPlainOrder[std::size_t(nAt)] : nAt;
        const std::size_t u = std::size_t(i);
        if (root.m_vStates[u] >= 0 || root.m_vPassCounts[u] < nStep) continue;
        if (bFreeOnly && root.m_vThreadCounts[u] != 0) continue;
        if (nMostWorkers > 0 && root.m_vThreadCounts[u] >= nMostWorkers) continue;
        if (k < 0 || root.m_vPassCounts[u] < root.m_vPassCounts[std::size_t(k)]) k = i;
        if (root.m_vPassCounts[u] == 0) break;
    }
    if (k >= 0) return k;
    // An open move that no worker holds and whose passes fell below the worker's step. The count
    // of passes is given back by a search that steps back or is abandoned, and with several
    // searches of one move at different passes the give-back may come after the workers of the
    // lower passes went on to later ones: the move is then below every worker's step. Left to no
    // worker it stayed undecided, and the run ended "stopped" with nobody having stopped it,
    // sometimes without one of its keys. Searched under more relaxed heuristics it loses
    // nothing: such a search proves only keys that the search without them proves again, and
    // the pass without them decides.
    for (int i = 0; i < nMoves; ++i) {
        const std::size_t u = std::size_t(i);
        if (root.m_vStates[u] >= 0 || root.m_vThreadCounts[u] != 0) continue;
        if (k < 0 || root.m_vPassCounts[u] < root.m_vPassCounts[std::size_t(k)]) k = i;
    }
    return k;
}

// The state the steps of a worker's loop over the first moves share: the job's node and search
// data, the root's table, the worker's part in the run (chosen as it starts), the first move at
// hand, and the root's lock. The lock is held at the top of the loop and given up while a move
// is searched; each step leaves it as the loop had it at that point.
struct TFirstMoveJob::TMoveLoop {
    // How the analysis of a move ends the turn of the loop.
    enum class TMoveEnd : std::uint8_t {
        Searched,    // the move's nodes and the progress are counted, then the next pick
        GivenBack,   // the move went back untouched (the lock is held): the next pick at once
        WorkerEnds,  // the worker leaves the loop (the lock is held)
        KeyEndsRun,  // a key that ends the run: the job's result is stored, nothing else follows
    };

    explicit TMoveLoop(TFirstMoveJob& job)
        : m_job(job), m_node(job.m_node), m_data(*m_node.m_pSearchData), m_td(m_data.m_State.m_Plain),
          m_problem(*m_node.m_pProblem), m_root(*job.m_pRoot), m_pRegister(m_problem.GetTempRegister()),
          m_nMe(job.m_nThreadNumber), m_nRootPly(m_node.m_nMoves), m_pMoves(m_root.m_FirstMoves.m_moves.data()),
          m_nMoves(int(m_root.m_FirstMoves.m_moves.size())), m_lock(m_root.m_lock, std::defer_lock) {}

    TMoveLoop(const TMoveLoop&) = delete;
    TMoveLoop& operator=(const TMoveLoop&) = delete;

    void StartWorker() {
        if (m_node.m_nMoves == m_node.m_nRootMoves) m_td.m_pRootNode = &m_node;
        m_td.m_bSearchInterrupted = 0;
        // The root's first moves are the user's to steer: a switch there gives up the move in
        // hand at once, from any depth (GiveBackSwitchedMove), as in the one-thread entry.
        m_td.m_bRootSwitchGivesUp = m_node.m_nMoves == m_node.m_nRootMoves ? 1 : 0;
        m_job.m_eResult.store(TFirstMoveJobResult::Running);
        // No precalculated endgame data is available to this engine yet: nothing is covered.
        m_node.m_shPositionTraits &= std::uint16_t(~0x800u);
        m_uStartHeur = m_node.Heur;
    }

    // With many workers a share of them takes the passes under heuristics and the others search
    // the pass without them at once. A run for the first key has both at work on the moves most
    // likely to mate: a pass under heuristics finds the key sooner only where it narrows White's
    // tree, and with most first moves under way at once it often found it later than the plain
    // search and proved it again after (the peer set's first keys took 1.6 times as long at 32
    // threads). When all keys are wanted, the pass without heuristics searches every first move
    // that is no key anyway: a search under heuristics only costs unless it finds a key sooner
    // (after which none runs), so the plain workers start from the end of the list, away from
    // the moves the heuristic workers take first. (With one worker nothing changes.)
    void ChooseWorkersPass() {
        m_bShortSearch = m_node.m_nMoves < kSharedPassesPlies;
        const bool bPlainWorker =
            m_bShortSearch && m_node.Heur != 0 && m_td.m_bSecondPass &&
            m_nMe >= HeuristicPassWorkers(m_job.m_nThreadBudget, !StopsAtFirstSolution(m_problem));
        m_bPlainFromTheEnd = bPlainWorker && !StopsAtFirstSolution(m_problem);
        // In a run that ends at its first key, the workers without heuristics first take the moves
        // in list order, one each, whether a search under heuristics is at work on the move or not.
        // Picked by the passes, they took the moves no worker had started first, so the likeliest
        // keys, which the first workers search under heuristics, had no search without them until
        // every move had one: where the heuristics narrowed White's tree little, the first key came
        // later than with one thread (mt0615: its first move under heuristics took ten times as long
        // as the search without them).
        m_bPlainInListOrder = bPlainWorker && StopsAtFirstSolution(m_problem);
        if (bPlainWorker) {
            RelaxRootHeuristicsToTheEnd(m_node);
            m_node.m_ucSearchType = 2;
        }
        if (m_pRegister && m_node.Heur != 0) m_pRegister->KeepSubRegister(m_node.Heur, m_node.HeurParams);
    }

    // Takes the root's lock (held from here on at the top of the loop), registers the job and
    // settles how the worker shares the first moves with the others.
    void EnterTheTable() {
        // (The first-move count of the progress ratio was set by the driver before the start.)
        m_lock.lock();
        if (m_node.m_ucSearchType == 2) m_root.m_bFinalPass = true;
        m_bFirstKeyEnds = StopsAtFirstSolution(m_problem);
        if (std::size_t(m_nMe) < m_root.m_apJobs.size()) m_root.m_apJobs[std::size_t(m_nMe)] = &m_job;
        // A short search for all keys keeps its moves to one worker each: every first move has its
        // search without heuristics anyway, and a worker out of free moves serves the splits of the
        // searches at work (ThreadProc) instead of searching one of their moves a second time in
        // the same pass, a race over one tree. With the second searches, the five- and six-movers
        // of the peer set at 32 threads took a 5-15% longer critical path, 1-16% more processor
        // time and 3-21% more wall time in seven of seven alternated pairs of runs on a loaded
        // machine (bench_threads --no-base --threads 32 --stats); the plain road stayed within the
        // noise. A run for its first key keeps them: there the workers without heuristics take the
        // moves the first workers search under them.
        m_bSameMoveTwice = Options().m_bLetAnalyzeTheSameMoveInTwoThreads &&
                           !(m_bShortSearch && !m_bFirstKeyEnds && m_job.m_pSplitRun != nullptr);
        // With the moves log on, each worker writes its own file (named by its thread number).
        m_bLogMoves = Options().m_bLogMoves && !m_problem.m_bNoMovesLog;
        // Searches under heuristics of this worker are followed by a pass without them.
        m_bHeuristicPassFollowed = m_td.m_bSecondPass && !StopsAtFirstSolution(m_problem);
        m_bMarkSearches = std::size_t(m_nMe) < m_root.m_aSearchesAtWork.size();
    }

    // Gives the move back to the table (another worker or a later pass may take it). Under the
    // root's lock.
    void Release(int nMove) { --m_root.m_vThreadCounts[std::size_t(nMove)]; }

    // Records a verdict (0 or 1) unless a verdict stands already. Under the root's lock.
    void Decide(int nMove, std::int8_t cState) {
        std::int8_t& c = m_root.m_vStates[std::size_t(nMove)];
        if (c < 0) {
            c = cState;
            m_problem.Run().m_nDecidedFirstMoves.fetch_add(1, std::memory_order_relaxed);
        }
        if (cState == kFirstMoveMate) m_root.m_bKeyProved = true;
        if (cState == kFirstMoveMate && m_bFirstKeyEnds) {
            if (TSplitRun* const pRun = static_cast<TSplitRun*>(m_td.m_pSplitRun); pRun && CollectThreadRunStats.load()) {
                std::uint64_t nNone = 0;
                (void)pRun->m_nKeyWallUs.compare_exchange_strong(nNone, TSplitRun::WallNowUs());
            }
            // The run ends with this key: every other worker stops now (those that wait for a
            // proof as well).
            for (TFirstMoveJob* pJob : m_root.m_apJobs)
                if (pJob && pJob != &m_job) pJob->Cancel();
            m_root.m_cvProofs.notify_all();
        }
        // Another worker's search of the decided move can add nothing. Once a key is proved, the
        // searches under heuristics still at work on other first moves could only give keys the
        // pass without them proves again, or no verdict: they end too, and their moves go to
        // that pass at once (in a run that ends at its first key none of them is marked so).
        for (TSearchRoot::TSearchAtWork& w : m_root.m_aSearchesAtWork)
            if (w.m_pJob && w.m_pJob != &m_job &&
                (w.m_nMove == nMove || (cState == kFirstMoveMate && w.m_bAbandonOnKey))) {
                w.m_pJob->AbandonMove();
                w = {};
            }
        Release(nMove);
    }

    // Another worker proved the key that ends the run.
    [[nodiscard]] bool KeyProvedEndsRun() const { return m_bFirstKeyEnds && m_root.m_bKeyProved; }

    // In a run that ends at its first key, while a mate found under heuristics is proved
    // without them, the proof is the likeliest end of the run: this worker leaves its place
    // to the proof's splits and waits (a stop, a cancel, or the proof's end go on).
    void WaitWhileAProofIsAtWork() {
        if (m_root.m_nProofsAtWork > 0 && StopsAtFirstSolution(m_problem)) {
            TSplitRun* const pRun = static_cast<TSplitRun*>(m_td.m_pSplitRun);
            if (pRun) pRun->Release(1);
            while (m_root.m_nProofsAtWork > 0 && m_data.m_State.m_ucStopFlag.load() < 2 &&
                   !m_problem.Run().m_RunControl.IsStopRequestedFor(m_nMe))
                m_root.m_cvProofs.wait_for(m_lock, std::chrono::milliseconds(5));
            if (pRun) pRun->Enter();
        }
    }

    // The worker's searches are on the budget's credit: those of a pass under heuristics, and
    // those without them that the road's ordering layers order (the catching-up searches hold the
    // layers off and count as the search without heuristics).
    [[nodiscard]] bool IsBudgetedSearchKind() const {
        return m_node.m_ucSearchType != 2 || AreOrderingLayersInUse();
    }

    // A worker under heuristics while the road's budget has them wait: it searches the next open
    // move without them, in the order the workers without heuristics of a short run take (list
    // order, or the root's order without heuristics), one search each, to the move's final
    // verdict. -1: none is left.
    [[nodiscard]] int PickMoveForTheBudget() {
        if (!IsBudgetedSearchKind() || !HeuristicsAwaitPlainWork(m_problem.Run(), m_td)) return -1;
        while (m_root.m_nPlainCursor < m_nMoves &&
               m_root.m_vStates[std::size_t(m_root.PlainMoveAt(m_root.m_nPlainCursor))] >= 0)
            ++m_root.m_nPlainCursor;
        if (m_root.m_nPlainCursor >= m_nMoves) return -1;
        m_bInListOrder = true;
        return m_root.PlainMoveAt(m_root.m_nPlainCursor++);
    }

    // The move at hand searched as the pass without heuristics searches it, until the budget gives
    // it up; the worker's heuristics come back after it (however the analysis ends).
    [[nodiscard]] TMoveEnd AnalyseMoveWithoutHeuristics() {
        struct TPlainFor {
            TChessboard& m_node;
            const std::uint32_t m_uHeur, m_uParams;
            const std::uint8_t m_ucType;
            explicit TPlainFor(TChessboard& node)
                : m_node(node), m_uHeur(node.Heur), m_uParams(node.HeurParams), m_ucType(node.m_ucSearchType) {
                node.Heur = 0;
                node.HeurParams = 0;
                node.m_ucSearchType = 2;
            }
            ~TPlainFor() {
                m_node.Heur = m_uHeur;
                m_node.HeurParams = m_uParams;
                m_node.m_ucSearchType = m_ucType;
            }
        } plain(m_node);
        // Ordered as the plain road orders: the budget's measure of the search without heuristics.
        const TOrderingLayersHeldOff held;
        m_bCatchingUp = true;
        const TMoveEnd eEnd = AnalyseMove();
        m_bCatchingUp = false;
        return eEnd;
    }

    // Picks the open move with the fewest passes (or, for a worker without heuristics in a run
    // that ends at its first key, the next in list order); -1 when none is left to this worker.
    [[nodiscard]] int PickMove() {
        const bool bFreeOnly = m_bOnlyFreeMoves || !m_bSameMoveTwice;
        m_bOnlyFreeMoves = false;
        int k = -1;
        m_bInListOrder = false;
        if (m_bSwitchPending) {
            m_bSwitchPending = false;
            k = PickSwitchedTo();
            // The move in hand typed in: searched again in its pass.
            if (k >= 0 && k == m_nSwitchedFrom && m_switch.m_nMode != 1) --m_root.m_vPassCounts[std::size_t(k)];
            if (k >= 0) {
                if (m_root.m_vPassCounts[std::size_t(k)] < m_nStep)
                    m_root.m_vPassCounts[std::size_t(k)] = std::uint8_t(std::min(m_nStep, 255));
                return k;
            }
        }
        if (m_bPlainInListOrder && !bFreeOnly) {  // (two searches of one move allowed)
            while (m_root.m_nPlainCursor < m_nMoves &&
                   m_root.m_vStates[std::size_t(m_root.PlainMoveAt(m_root.m_nPlainCursor))] >= 0)
                ++m_root.m_nPlainCursor;
            if (m_root.m_nPlainCursor < m_nMoves) {
                k = m_root.PlainMoveAt(m_root.m_nPlainCursor++);
                m_bInListOrder = true;
            }
        }
        if (!m_bInListOrder) {
            k = PickFirstMoveForStep(m_root, m_nStep, bFreeOnly, m_bPlainFromTheEnd,
                                     m_bShortSearch ? 0 : kLongSearchWorkersPerMove, m_node.m_ucSearchType == 2);
            // Taken below this worker's step: searched at the step (see PickFirstMoveForStep).
            if (k >= 0 && m_root.m_vPassCounts[std::size_t(k)] < m_nStep)
                m_root.m_vPassCounts[std::size_t(k)] = std::uint8_t(std::min(m_nStep, 255));
        }
        return k;
    }

    // The move the user's switch goes to after the one given up (m_switch, m_nSwitchedFrom): the
    // move typed in while it is open and no other worker searches it (asked of every worker, one
    // goes there and the others go on as usual; the move this worker had in hand is searched again
    // at once), else the count-th open move after it in list order that no worker holds nor
    // searched in this pass (the last such one when fewer follow); -1 leaves the pick to the
    // passes. The moves jumped over stay open for the usual picks. Under the root's lock.
    [[nodiscard]] int PickSwitchedTo() const {
        const auto Open = [&](int i) { return m_root.m_vStates[std::size_t(i)] < 0; };
        // (Not yet searched in this worker's pass: a move another worker gave up for the same
        // switch has it counted.)
        const auto Free = [&](int i) {
            return i != m_nSwitchedFrom && Open(i) && m_root.m_vThreadCounts[std::size_t(i)] == 0 &&
                   m_root.m_vPassCounts[std::size_t(i)] <= m_nStep;
        };
        if (m_switch.m_nArgument == 0) {
            const TMove want = std::bit_cast<TMove>(m_switch.m_nMove);
            for (int i = 0; i < m_nMoves; ++i)
                if (IsSameMove(m_pMoves[i], want))
                    return Open(i) && (i == m_nSwitchedFrom || m_root.m_vThreadCounts[std::size_t(i)] == 0) ? i : -1;
            return -1;
        }
        int nLeft = m_switch.m_nMode == 0 ? std::max<int>(m_switch.m_nArgument, 1) : 1;
        int k = -1;
        for (int i = m_nSwitchedFrom + 1; i < m_nMoves && nLeft > 0; ++i)
            if (Free(i)) {
                k = i;
                --nLeft;
            }
        return k;
    }

    // Counts the worker's pass and its thread on the move it picked and gives up the root's lock.
    void TakeMove(int k) {
        m_nMove = k;
        if (k == m_nMoves - 1 && m_root.m_bFinalPass) m_root.m_bLastMoveReached = true;
        m_ucPreviousPasses = m_root.m_vPassCounts[std::size_t(k)]++;
        m_ucThreadsOnMove = ++m_root.m_vThreadCounts[std::size_t(k)];
        m_move = m_pMoves[k];
        // When all keys are wanted, the pass without heuristics searches every first move that
        // is not a key yet, whatever the passes before it found: once one key is proved, the
        // passes under heuristics have done what they are for (a key soon), and a further move
        // searched under them would only be searched again. The worker goes to that pass now.
        // In a short search so does a worker that takes a move the heuristics refuted already: a
        // relaxed pass of it could only give a key the pass without them has to prove anyway,
        // and a "no mate" no more final than the first one.
        const bool bHeuristicsDone = (m_root.m_bKeyProved || (m_ucPreviousPasses > 0 && m_bShortSearch)) &&
                                     m_node.Heur != 0 && m_td.m_bSecondPass && !StopsAtFirstSolution(m_problem);
        if (bHeuristicsDone) m_root.m_bFinalPass = true;
        m_lock.unlock();
        if (bHeuristicsDone) {
            if (m_pRegister) m_pRegister->RemoveDoubtful(m_node.Heur, m_node.HeurParams);
            RelaxRootHeuristicsToTheEnd(m_node);
            m_node.m_ucSearchType = 2;
        }
    }

    // Catches up with the move's pass: one relaxation step per pass the move is ahead; once
    // nothing is left to relax, the next pass is the one without heuristics. True when the
    // worker stepped back instead (another worker searches the move: it takes a free one).
    // (A move taken in list order is searched without heuristics as it stands: this worker
    // has nothing to relax, and shares the move with the search under heuristics.)
    [[nodiscard]] bool CatchUpWithTheMovesPass() {
        while (m_ucPreviousPasses > m_nStep && !m_bInListOrder) {
            if (m_pRegister && m_node.Heur != 0) m_pRegister->RemoveDoubtful(m_node.Heur, m_node.HeurParams);
            ++m_nStep;
            if (m_problem.Run().m_bMateFound.load() && m_problem.m_bStopRelaxOnFirstSolution) continue;
            const std::uint8_t ucRelaxed = m_node.m_ucSearchType != 2 ? TryRelaxRootHeuristics(m_node) : 0;
            if (ucRelaxed != 0) {
                // Each distinct time-dependent state counts once in the pass total.
                if (ucRelaxed == 255) tarnwick::AddRelaxationState(m_problem, m_node.Heur, m_node.HeurParams);
                m_node.m_ucSearchType = 1;
                if (m_pRegister) m_pRegister->KeepSubRegister(m_node.Heur, m_node.HeurParams);
            } else if (m_node.m_ucSearchType != 2) {
                m_node.Heur = 0;
                m_node.HeurParams = 0;
                m_node.m_ucSearchType = 2;
                m_lock.lock();
                m_root.m_bFinalPass = true;
                m_lock.unlock();
            }
            if (m_ucThreadsOnMove > 1) return true;
        }
        return false;
    }

    // The move of a worker that stepped back goes back with its pass (the lock is held after).
    void GiveBackSteppedBackMove() {
        m_lock.lock();
        --m_root.m_vPassCounts[std::size_t(m_nMove)];
        Release(m_nMove);
        m_bOnlyFreeMoves = true;
    }

    // Run control between moves: true when the worker ends here (the move is then still held).
    [[nodiscard]] bool RunControlEndsWorker() {
        bool bEnd = false;
        if (m_node.m_ucSearchType == 2 && m_uStartHeur != 0 && !m_td.m_bSecondPass) bEnd = true;
        while (!bEnd) {
            if (m_data.m_State.m_ucStopFlag.load() >= 2) {
                bEnd = true;
                m_job.m_bInterrupted.store(true);
                break;
            }
            const TRunStateValue v = m_problem.Run().m_RunControl.Load();
            if (v.m_eState == RunState::Run || !v.Concerns(m_nMe)) break;
            if (v.m_eState == RunState::Stop) {
                bEnd = true;
                m_job.m_bInterrupted.store(true);
                break;
            }
            if (v.m_eState == RunState::Switch) {
                // A switch for all threads gives the others half a second to see it.
                if (v.m_nSelector == kAllThreads) platform::SleepMs(500);
                m_problem.Run().m_RunControl.FinishSwitch(v.m_nSelector);
                continue;
            }
            platform::SleepMs(100);  // paused
        }
        return bEnd;
    }

    // Takes the root's lock and gives the move back undecided: the worker leaves the loop.
    void LeaveMoveOpen() {
        m_lock.lock();
        Release(m_nMove);
    }

    // Analyses the move at hand: made, searched, a mate under heuristics proved without them,
    // and the verdict recorded.
    [[nodiscard]] TMoveEnd AnalyseMove() {
        TChessboard& child = PrepareChild(m_node);
        TMove made = m_move;
        // Under the zugzwang heuristic a move into none of the named positions stays open, as a
        // move the pass's heuristics refuse.
        const bool bOutsideZugzwang =
            IsOutsideZugzwangReturnMoves(m_node, m_move) && !(m_node.Heur & SH_FINDFORCEDMATE);
        if (bOutsideZugzwang || !MakeWhiteMove(child, made)) {
            RecordRefusedMove();
            return TMoveEnd::Searched;
        }
        TSearchResult rFound = SearchMadeMove(child);
        if (m_job.m_bAbandonRequested.exchange(false)) {
            GiveBackAbandonedMove();
            return TMoveEnd::GivenBack;
        }
        if (std::exchange(m_bGivenUpByBudget, false)) {
            // Given up by the budget: the move goes back untouched by this pass (a search without
            // heuristics, to the list-order picks again), and the worker goes on with the other
            // kind of search (a stop meanwhile ends the worker at its next turn).
            FlushNodeCount(m_node);
            m_lock.lock();
            --m_root.m_vPassCounts[std::size_t(m_nMove)];
            if (m_bCatchingUp) m_root.m_nPlainCursor = std::min(m_root.m_nPlainCursor, m_root.PlainCursorOf(m_nMove));
            Release(m_nMove);
            return TMoveEnd::GivenBack;
        }
        // The entry's rule: an undecided answer of the pass without heuristics is searched
        // once more as plain chess, and that answer stands.
        if (std::int8_t(rFound) < 0 && m_node.m_ucSearchType == 2 && m_node.Heur == 0 && !m_td.m_bSearchInterrupted &&
            m_data.m_State.m_ucStopFlag.load() < 2)
            rFound = SearchUndecidedFirstMoveAgain(m_node, m_move, m_nMove, m_bLogMoves);
        if (GivenUpForRootSwitch()) {
            GiveBackSwitchedMove();
            return TMoveEnd::GivenBack;
        }
        if (SearchStopped()) {
            // A stopped search proves nothing: the move stays open and this worker ends.
            m_job.m_bInterrupted.store(true);
            LeaveMoveOpen();
            return TMoveEnd::WorkerEnds;
        }
        TSearchResult r = rFound;
        if (r == RESULT_MATE && m_node.Heur != 0 && !ProveMateWithoutHeuristics(r))
            return m_bSwitchPending ? TMoveEnd::GivenBack : TMoveEnd::WorkerEnds;
        if (r == RESULT_MATE) {
            if (RecordKey()) return TMoveEnd::KeyEndsRun;
        } else {
            RecordNoKey(r);
        }
        ShowProgressLine(child);
        return TMoveEnd::Searched;
    }

    // A move the make-move refuses, or the pass's heuristics.
    void RecordRefusedMove() {
        m_lock.lock();
        if (m_node.Heur == 0) {
            Decide(m_nMove, kFirstMoveNoMate);
        } else {
            // Refused under the pass's heuristics only: the plain pass makes it or refuses it.
            std::int8_t& cState = m_root.m_vStates[std::size_t(m_nMove)];
            if (cState < 0) cState = kFirstMoveOpen;
            Release(m_nMove);
        }
        m_lock.unlock();
    }

    [[nodiscard]] bool SearchStopped() const {
        return m_td.m_bSearchInterrupted || m_data.m_State.m_ucStopFlag.load() >= 2;
    }

    // A search that came back interrupted with no stop for this worker: the user's switch at the
    // root gave the move in hand up (nothing else interrupts a search but a stop). The switch may
    // have been handed back by another worker since.
    [[nodiscard]] bool GivenUpForRootSwitch() const {
        return m_td.m_bRootSwitchGivesUp && m_td.m_bSearchInterrupted && m_data.m_State.m_ucStopFlag.load() < 2 &&
               !m_problem.Run().m_RunControl.IsStopRequestedFor(m_nMe);
    }

    // The move given up for the switch goes back open, with no verdict: a skip or a move to the
    // end leaves this pass counted on it, so it is searched after the other moves of the pass (or
    // in a later one), as the one-thread entry does; a swap with the next move gives the pass
    // back, so it comes again right after that move. The worker's next pick follows the request
    // (the lock is held after).
    void GiveBackSwitchedMove() {
        m_switch = m_problem.Run().m_RunControl.GetSwitchRequest();
        m_td.m_bSearchInterrupted = 0;
        FlushNodeCount(m_node);
        m_lock.lock();
        std::int8_t& cState = m_root.m_vStates[std::size_t(m_nMove)];
        if (cState < 0) cState = kFirstMoveOpen;
        if (m_switch.m_nMode == 1) --m_root.m_vPassCounts[std::size_t(m_nMove)];
        Release(m_nMove);
        m_nSwitchedFrom = m_nMove;
        m_bSwitchPending = true;
    }

    // The search of the made move, marked among the searches at work while it runs.
    [[nodiscard]] TSearchResult SearchMadeMove(TChessboard& child) {
        EnterMove(child);
        MarkSearchAtWork();
        // The road's budget may give the search up (the move goes back open): one under
        // heuristics, or one without them that catches up with them.
        const bool bBudgeted = IsRoadBudgetOn(m_problem.Run()) && (m_bCatchingUp || IsBudgetedSearchKind());
        if (bBudgeted) BeginBudgetedSearch(m_node, m_bCatchingUp);
        TakeRootRefutation(m_node);
        const TSearchResult rFound = SearchMove(child);
        ShareRootRefutation(m_node, rFound);
        m_bGivenUpByBudget = bBudgeted && EndBudgetedSearch(m_node);
        NoteSearchSpan(rFound);
        UnmarkSearchAtWork();
        return rFound;
    }

    void EnterMove(TChessboard& child) {
        m_td.m_FirstMove = m_move;
        m_td.m_aucPlyMoveIndex[m_nRootPly] = std::uint8_t(m_nMove);
        m_td.m_aucPlyMoveSlot[m_nRootPly] = std::uint8_t(m_nMove);
        m_problem.Run().m_nSearchedFirstMove.store(std::bit_cast<std::uint32_t>(m_move), std::memory_order_relaxed);
        if (m_bLogMoves) LogMove(child);
        m_pStatsRun = CollectThreadRunStats.load(std::memory_order_relaxed)
                          ? static_cast<TSplitRun*>(m_td.m_pSplitRun)
                          : nullptr;
        m_nVirtualStart = m_pStatsRun ? VirtualNowUs() : 0;
    }

    void MarkSearchAtWork() {
        if (!m_bMarkSearches) return;
        m_lock.lock();
        const bool bAbandonOnKey = m_bHeuristicPassFollowed && m_node.Heur != 0;
        m_root.m_aSearchesAtWork[std::size_t(m_nMe)] = {&m_job, m_nMove, bAbandonOnKey, m_node.Heur != 0};
        // Decided, or a key proved, since the move was taken.
        if (m_root.m_vStates[std::size_t(m_nMove)] >= 0 || (bAbandonOnKey && m_root.m_bKeyProved)) m_job.AbandonMove();
        m_lock.unlock();
    }

    [[nodiscard]] TSearchResult SearchMove(TChessboard& child) {
        // While the pass holds SH_FINDFORCEDMATE the worker loop tries the move: its 1 is a
        // key under the pass's heuristics (proved again below), anything else leaves it open.
        const bool bForcedMateWorker = UsesForcedMateWorker(m_node, 1);
        // Under the sea snake its candidates plan White's moves below the first move, as in the
        // one-thread entry.
        if (!bForcedMateWorker && (child.Heur & SH_SEASNAKE)) ClearKeyFigureAndForcedMateHeuristics(child);
        return bForcedMateWorker ? RunForcedMateWorker(m_node, m_move, m_nMove, m_bLogMoves)
                                 : SearchFirstMoveReplies(child, m_bLogMoves);
    }

    void NoteSearchSpan(TSearchResult rFound) {
        if (!m_pStatsRun) return;
        const std::uint64_t nSpan = VirtualNowUs() - m_nVirtualStart;
        std::uint64_t nLongest = m_pStatsRun->m_nLongestFirstMoveUs.load();
        while (nLongest < nSpan && !m_pStatsRun->m_nLongestFirstMoveUs.compare_exchange_weak(nLongest, nSpan)) {}
        if (nLongest < nSpan) m_pStatsRun->m_nLongestFirstMove.store(m_nMove);  // statistics: a race only blurs the index
        m_pStatsRun->AddFirstMoveSpan(
            {m_nMove, m_nMe, m_node.m_ucSearchType, std::uint8_t(rFound), m_nVirtualStart, m_nVirtualStart + nSpan});
    }

    void UnmarkSearchAtWork() {
        if (!m_bMarkSearches) return;
        m_lock.lock();
        m_root.m_aSearchesAtWork[std::size_t(m_nMe)] = {};
        m_lock.unlock();
    }

    // Abandoned (the move decided, or a key proved): whatever the search answered is dropped, and
    // the move goes back untouched by this pass (the lock is held after). The stop flag is cleared
    // before the cancel flag is read, so a Cancel of the driver meanwhile is never lost.
    void GiveBackAbandonedMove() {
        m_data.m_State.m_ucStopFlag.store(0);
        m_td.m_bSearchInterrupted = 0;
        if (m_job.m_bCancelRequested.load()) m_data.m_State.m_ucStopFlag.store(2);
        FlushNodeCount(m_node);
        m_lock.lock();
        --m_root.m_vPassCounts[std::size_t(m_nMove)];
        Release(m_nMove);
    }

    // A mate proved under special heuristics may rest on a Black reply a heuristic refused: the
    // move is a key only when the search without them proves it too. r becomes the answer of
    // that search; false when it was stopped (the move is given back, the worker ends) or given
    // up for the user's switch (given back, m_bSwitchPending set: the worker goes on).
    [[nodiscard]] bool ProveMateWithoutHeuristics(TSearchResult& r) {
        const std::uint32_t uHeur = m_node.Heur, uParams = m_node.HeurParams;
        const std::uint8_t ucType = m_node.m_ucSearchType;
        m_node.Heur = 0;
        m_node.HeurParams = 0;
        m_node.m_ucSearchType = 2;
        TChessboard& again = PrepareChild(m_node);
        TMove moveAgain = m_move;
        const std::uint64_t nAgainStart = m_pStatsRun ? VirtualNowUs() : 0;
        // A long run that ends at its first key ends with this proof unless it fails:
        // the other searches under heuristics leave their moves (to be taken again should
        // it fail), and their workers wait, so that their places go to the proof's
        // splits. (A short search has workers on the pass without heuristics from the
        // start, which find a key as soon as the proof would: there the others go on;
        // gathering them made the peer set's first keys at 32 threads come later in three
        // alternated pairs of runs.)
        const bool bGatherForProof = StopsAtFirstSolution(m_problem) && m_bMarkSearches && !m_bShortSearch;
        if (bGatherForProof) GatherWorkersForProof();
        RunProof(again, moveAgain, bGatherForProof, r);
        // The proof without heuristics counts as a search of its own (pass 3).
        if (m_pStatsRun) m_pStatsRun->AddFirstMoveSpan({m_nMove, m_nMe, 3, std::uint8_t(r), nAgainStart, VirtualNowUs()});
        m_node.Heur = uHeur;
        m_node.HeurParams = uParams;
        m_node.m_ucSearchType = ucType;
        if (GivenUpForRootSwitch()) {
            GiveBackSwitchedMove();
            return false;
        }
        if (SearchStopped()) {
            m_job.m_bInterrupted.store(true);
            LeaveMoveOpen();
            return false;
        }
        if (r != RESULT_MATE) ++m_problem.Run().m_nUnconfirmedHeuristicKeys;
        if (r != RESULT_MATE && r != RESULT_NO_MATE) r = RESULT_DOUBTFUL;
        return true;
    }

    // The other searches under heuristics leave their moves while the proof runs.
    void GatherWorkersForProof() {
        m_lock.lock();
        ++m_root.m_nProofsAtWork;
        for (TSearchRoot::TSearchAtWork& w : m_root.m_aSearchesAtWork)
            if (w.m_pJob && w.m_pJob != &m_job && w.m_bUnderHeuristics) {
                w.m_pJob->AbandonMove();
                w = {};
            }
        m_lock.unlock();
    }

    // The proof itself (its answer in r), marked for the driver's head start while it runs; the
    // workers gathered for it go on when it ends, however it ends.
    void RunProof(TChessboard& again, TMove& moveAgain, bool bGatherForProof, TSearchResult& r) {
        auto EndProof = [&] {
            if (!bGatherForProof) return;
            m_lock.lock();
            --m_root.m_nProofsAtWork;
            m_lock.unlock();
            m_root.m_cvProofs.notify_all();
        };
        m_job.m_bProvingAMate.store(true, std::memory_order_relaxed);
        try {
            r = MakeWhiteMove(again, moveAgain) ? FindMateBlackReplies(again) : RESULT_NO_MATE;
        } catch (...) {
            m_job.m_bProvingAMate.store(false, std::memory_order_relaxed);
            EndProof();
            throw;
        }
        m_job.m_bProvingAMate.store(false, std::memory_order_relaxed);
        EndProof();
    }

    // A key: true when it ends the run (the job's result is then stored).
    [[nodiscard]] bool RecordKey() {
        AddMoveIfAbsent(m_job.m_FoundMoves, m_move);
        m_lock.lock();
        Decide(m_nMove, kFirstMoveMate);
        m_lock.unlock();
        // The heuristics the key was found under, for the dialog and for later positions.
        m_problem.StoreHeuristicsSnapshot(m_node);
        if (StopsAtFirstSolution(m_problem)) {
            m_job.m_eResult.store(TFirstMoveJobResult::Mate, std::memory_order_release);
            return true;
        }
        if (m_problem.m_bStopRelaxOnFirstSolution) m_problem.Run().m_bMateFound.store(1);
        CallSolutionsCallback(m_problem, m_node, m_move);
        m_problem.AddSolutionMove(m_move);
        m_bKeyRecorded = true;
        return false;
    }

    void RecordNoKey(TSearchResult r) {
        if (r != RESULT_NO_MATE && std::int8_t(r) >= 0)
            throw ChessException("result error " + std::to_string(int(r)) + " of a first-move search");
        std::int8_t c = std::int8_t(r);
        // Undecided even when searched once more: no key, as in the entry.
        if (c < 0 && m_node.m_ucSearchType == 2) c = kFirstMoveNoMate;
        // Under special heuristics only a key is final: a "no mate" may come from a
        // refused Black reply alone, so the move stays open for the plain pass.
        if (c >= 0 && m_node.Heur != 0) c = -1;
        m_lock.lock();
        if (c >= 0)
            Decide(m_nMove, c);
        else {
            std::int8_t& cState = m_root.m_vStates[std::size_t(m_nMove)];
            if (cState < 0) cState = kFirstMoveOpen;
            Release(m_nMove);
        }
        m_lock.unlock();
    }

    void ShowProgressLine(TChessboard& child) {
        if (const TProgressLineCallback fn = ProgressLineCallback.load(std::memory_order_acquire)) {
            fn(&child, nullptr);
            m_td.m_nLastProgressTick = platform::GetTickCount64();
        }
    }

    // The move's nodes and the share of the run done counted; the root's lock taken for the next
    // pick. A search under heuristics at the worker's step has gone through that many passes and
    // one; the pass without them goes through every pass.
    void CountSearchedMove() {
        FlushNodeCount(m_node);
        m_lock.lock();
        if (!m_problem.m_bDefenceRun) {
            const bool bDecided = m_root.m_vStates[std::size_t(m_nMove)] >= 0;
            const int nPasses = m_node.m_ucSearchType == 2 ? TEngineRun::kShareMoveDecided : m_nStep + 1;
            StoreShareDone(m_problem, m_nMove, nPasses, bDecided);
        }
    }

    // The job's result once the loop is left; true when this worker recorded a key.
    [[nodiscard]] bool EndRun() {
        if (m_lock.owns_lock()) m_lock.unlock();
        if (m_job.m_eResult.load() != TFirstMoveJobResult::Mate)
            m_job.m_eResult.store(m_bKeyRecorded ? TFirstMoveJobResult::Mate : TFirstMoveJobResult::NoMate,
                                  std::memory_order_release);
        return m_bKeyRecorded;
    }

    TFirstMoveJob& m_job;
    TChessboard& m_node;
    TSearchThreadData& m_data;
    TSearchStatePlain& m_td;
    TChessProblem& m_problem;
    TSearchRoot& m_root;
    TAggregatedTemporaryChessboardRegister* const m_pRegister;
    const std::int32_t m_nMe;
    const std::size_t m_nRootPly;
    const TMove* const m_pMoves;
    const int m_nMoves;
    std::unique_lock<std::mutex> m_lock;  // the root's table
    // The worker's part in the run, settled as it starts.
    std::uint32_t m_uStartHeur = 0;
    bool m_bShortSearch = false;
    bool m_bPlainFromTheEnd = false;
    bool m_bPlainInListOrder = false;
    bool m_bFirstKeyEnds = false;
    bool m_bSameMoveTwice = false;
    bool m_bLogMoves = false;
    bool m_bHeuristicPassFollowed = false;
    bool m_bMarkSearches = false;
    // Over the whole loop.
    int m_nStep = 0;                // relaxation steps applied to this worker's node
    bool m_bKeyRecorded = false;
    bool m_bOnlyFreeMoves = false;  // one pick with the setting taken as off
    // A switch of the user gave up the move at m_nSwitchedFrom: the next pick follows m_switch.
    bool m_bSwitchPending = false;
    int m_nSwitchedFrom = -1;
    TSwitchRequest m_switch{};
    // A search without heuristics for the road's budget is at work; the budget gave up the search
    // just made.
    bool m_bCatchingUp = false;
    bool m_bGivenUpByBudget = false;
    // The move at hand.
    int m_nMove = -1;               // its index in the table
    bool m_bInListOrder = false;
    std::uint8_t m_ucPreviousPasses = 0;
    std::uint8_t m_ucThreadsOnMove = 0;
    TMove m_move{};
    TSplitRun* m_pStatsRun = nullptr;  // the run, while its statistics are collected
    std::uint64_t m_nVirtualStart = 0;
};

bool TFirstMoveJob::Run() {
    Prepare();
    TWorkerCounters counters;
    const TSplitRunMember member(static_cast<TSplitRun*>(m_node.m_pSearchData->m_State.m_Plain.m_pSplitRun));
    TMoveLoop loop(*this);
    loop.StartWorker();
    loop.ChooseWorkersPass();
    loop.EnterTheTable();
    for (;;) {
        if (loop.KeyProvedEndsRun()) break;
        loop.WaitWhileAProofIsAtWork();
        const int nBudgetMove = loop.PickMoveForTheBudget();
        const int nMove = nBudgetMove >= 0 ? nBudgetMove : loop.PickMove();
        if (nMove < 0) break;
        loop.TakeMove(nMove);
        if (nBudgetMove < 0 && loop.CatchUpWithTheMovesPass()) {
            loop.GiveBackSteppedBackMove();
            continue;
        }
        if (loop.RunControlEndsWorker()) {
            loop.LeaveMoveOpen();
            break;
        }
        const TMoveLoop::TMoveEnd eEnd = nBudgetMove >= 0 ? loop.AnalyseMoveWithoutHeuristics() : loop.AnalyseMove();
        if (eEnd == TMoveLoop::TMoveEnd::GivenBack) continue;
        if (eEnd == TMoveLoop::TMoveEnd::WorkerEnds) break;
        if (eEnd == TMoveLoop::TMoveEnd::KeyEndsRun) return true;
        loop.CountSearchedMove();
    }
    return loop.EndRun();
}

// ---------------------------------------------------------------------------------------------
// The driver.

namespace {

// The driver's state between its steps: the root with its problem and search data, White's
// first moves as the preparation leaves them (the root's ply table points at them until the
// clean-up), the run's clock and the outcome so far.
struct TDriverRun {
    TDriverRun(TSearchRoot& root, int nPlies, TMoveList& solutions)
        : m_root(root), m_nPlies(nPlies), m_solutions(solutions), m_node(root.m_root), m_problem(*m_node.m_pProblem),
          m_data(*m_node.m_pSearchData), m_td(m_data.m_State.m_Plain),
          m_nDriverCpuStart(CollectThreadRunStats.load() ? platform::ThreadCpuMicroseconds() : 0) {}
    TDriverRun(const TDriverRun&) = delete;
    TDriverRun& operator=(const TDriverRun&) = delete;

    // The run-control word is the driver's, made before the run: a stop or a pause asked for
    // already holds (a stop starts no thread).
    void StartRunAtRoot() {
        const bool bStart = m_node.m_nMoves == m_node.m_nRootMoves;
        if (bStart && !m_problem.m_bLaterPositionRun) m_data.m_State.Reset(true);
        if (bStart) m_td.m_pRootNode = &m_node;
        m_td.m_pInitialNode = &m_node;
        m_td.m_bSearchInterrupted = 0;
        if (!IsRoadBudgetOn(m_problem.Run())) MarkRoadWork(m_td);  // the preparation's clock
        m_node.m_nMoves = std::uint16_t(m_nPlies);
    }

    // The register, sized by the depth.
    void PrepareRegister() {
        TAggregatedTemporaryChessboardRegister* pRegister = m_problem.EnsureTempRegister();
        if (pRegister) {
            if (Options().m_bClearRegisterOnStartSolving &&
                (m_problem.Run().m_pRunOverride == nullptr || m_problem.Run().m_pRunOverride->m_nClearRegister != 0))
                pRegister->Clear(0, false);
            // The depth's own count, not the one-thread entry's larger floor: with 32 threads the
            // five- and six-movers of the peer set took about twice as long on 0x80000 buckets
            // (bench/threads), where most buckets hold a block of eight items of their own; 0x10000
            // and 0x40000 took the same processor time as the depth's count within the noise.
            pRegister->SetHashSize(
                TChessProblem::BucketsForPlies(m_node.m_nRootMoves, RegisterSettings().m_nTempRegMemoryLimitMB.load()),
                true);
        }
    }

    void ResetSolutions() {
        m_problem.Run().m_vSolutions.clear();
        m_problem.RegisterRememberedMates(m_node);
    }

    void StartClock() {
        m_nStartTick = platform::GetTickCount64();
        m_problem.Run().m_nRunStartTick.store(m_nStartTick);
        m_problem.Run().m_nPassStartTick.store(m_nStartTick);
        m_problem.Run().m_nDialogPauseMs.store(0);
        // The run's own limit, else the process's (each run of several at once has its own).
        m_nTimeLimit = m_problem.Run().m_nTimeLimitSeconds != kProcessTimeLimit ? m_problem.Run().m_nTimeLimitSeconds
                                                                           : SolveTimeLimitSeconds.load();
    }

    void GenerateFirstMoves() {
        m_nCount = GenerateRootMoves(m_node, m_aMoves.data());
        m_node.m_ucSearchType = 1;
    }

    // Order. From six plies on, the preparation of the one-thread entry (it also chooses the
    // heuristics): the workers take the first moves in the order one thread searches them, so
    // the moves most likely to mate are searched first at every thread count. A later position
    // is prepared alike: it keeps the heuristics its run brought along (or has its own chosen
    // when it brought none) and takes the scorer's order from 13 plies on.
    // (Spreading the preparation's trials of the first moves over idle threads of the pool, each
    // on its own copy of the root and the order unchanged, cut the peer set's summed preparation at
    // 32 threads by a quarter, 0.058 s against 0.077 s; but the trials on fresh copies took about
    // four times their processor time on one thread, the run 2 % more in all, and the summed
    // critical path stayed within the noise, 0.947 s against 0.946 s in eight alternated pairs.)
    void OrderFirstMoves() {
        // Ordered as without tables, as the one-thread entry orders them.
        const TOrderWithoutTables withoutTables(m_node);
        const bool bPrepare = m_nPlies >= 6;
        if (bPrepare) {
            // A root of the road's budget: the order its searches without heuristics take.
            if (TakesOrderWithoutHeuristics(m_node)) {
                const TOrderingLayersHeldOff held;
                m_vPlainOrderMoves = OrderFirstMovesWithoutHeuristics(m_node, m_nCount, m_aMoves.data());
            }
            int nProvenKeys = 0;
            m_nCount = PrepareFirstMoves(m_node, m_nCount, m_aMoves.data(), &nProvenKeys);
            if (m_node.Heur == 0) m_vPlainOrderMoves.clear();
        } else {
            OrderFirstMovesOfShortProblem();
        }
        m_bPreparationStopped = IsStoreBlockedByRunControl(m_node);
    }

    void OrderFirstMovesOfShortProblem() {
        if (!m_problem.m_bLaterPositionRun) (void)DetectRootSpecialHeuristics(m_node);
        TRootProofProbeScope rootProbe(m_node);
        rootProbe.Run();
        // Otherwise, while the scorers are on, a later position takes the scorer of White's
        // lists and a start position the threat scorer (order only: the root keeps every
        // move, so neither cut is taken); else checks first. The full scorer took four fifths
        // of a three-mover's 32-thread time (mt0029 of the peer set) before any worker started.
        if (const TWhiteMoveScorer fnScore = WhiteMoveScorerInUse()) {
            int nMateFound = 0;
            std::uint8_t ucProved = 0;
            if (m_problem.m_bLaterPositionRun)
                (void)fnScore(m_node, m_nCount, m_aMoves.data(), &nMateFound, &ucProved, false, nullptr);
            else
                (void)ScoreAndSortWhiteMoves(m_node, std::uint8_t(std::min(m_nCount, 255)), m_aMoves.data());
        } else {
            OrderRootMovesChecksFirst(m_node, m_aMoves.data(), m_nCount);
        }
        rootProbe.PutProvenFirst(m_aMoves.data(), m_nCount);
    }

    // A run without heuristics (the brute-force phase) takes the plain search at once.
    void TakePlainSearchInRunWithoutHeuristics() {
        if (m_problem.Run().m_pRunOverride && m_problem.Run().m_pRunOverride->m_nNoHeuristics >= 1) {
            m_node.Heur = 0;
            m_node.HeurParams = 0;
            m_node.m_ucSearchType = 2;
            m_td.m_uHeldBackHeur = 0;
        }
    }

    // The user may change the root's heuristics before its first moves are searched; a
    // cancelled dialog stops the run.
    void LetUserChangeHeuristics() {
        if (m_problem.Run().m_fnHeuristicsDialog) {
            if (!m_problem.Run().m_fnHeuristicsDialog(m_problem, m_node))
                m_problem.RequestStop();
            else  // the sea snake's first moves as the dialog left them lead the list
                (void)PutSeaSnakeFirstMovesInFront(m_node, m_aMoves.data(), m_nCount);
        }
    }

    // The root's heuristics as the run's outcome tells them, the depth of the queen-mate probe a
    // run may set, and the pass total of the progress.
    void SettleRootHeuristicsAndPassTotal() {
        // None when a stop cut the preparation short: the detection then chose nothing the
        // workers search under (a stop after it, a cancelled dialog among them, names the set).
        m_td.m_uRootHeur = m_bPreparationStopped ? 0 : m_node.Heur | m_td.m_uHeldBackHeur;
        m_td.m_ucRootEdgeForm = EdgeHeuristicForm(m_td.m_uRootHeur, m_td);
        m_outcome.m_uRootHeur = m_td.m_uRootHeur;
        m_outcome.m_ucRootEdgeForm = m_td.m_ucRootEdgeForm;
        if (m_problem.Run().m_pRunOverride && m_problem.Run().m_pRunOverride->m_nLFQMDepthMoves != 0 &&
            m_problem.Run().m_pRunOverride->m_nLFQMDepthMoves != -1) {
            const int d = m_problem.Run().m_pRunOverride->m_nLFQMDepthMoves;
            m_problem.m_nLFQMDepth = std::int16_t(d < 0 ? -1 : 2 * d - 1);
        }
        const auto plan = CountRootRelaxationSteps(m_node);
        m_problem.Run().m_nProgressTotal =
            (m_td.m_bSecondPass ? 1u : 0u) + (m_node.Heur != 0 ? 1u : 0u) + (plan.first - plan.second);
    }

    // True when the heuristics the problem requires are not all on at the root (the outcome
    // says so).
    [[nodiscard]] bool RequiredHeuristicsMissing() {
        if ((m_node.Heur & m_problem.m_nRequiredHeuristics) != m_problem.m_nRequiredHeuristics) {
            m_outcome.m_cResult = kThreadsMissingHeuristics;
            return true;
        }
        return false;
    }

    // Thread-count proposal: M first moves, T threads, C cores, H heavy moves. True when the run
    // answers with a proposal instead of a search (the outcome holds it). The few small
    // materials the detection marks (its small-start-material flag) keep the count the user chose.
    [[nodiscard]] bool ProposeThreadCount(bool bAllowThreadProposal) {
        // A run told to stop (its heuristics question cancelled, a stop during the preparation)
        // asks nothing more.
        if (m_nPlies > 13 && bAllowThreadProposal && m_td.m_bSmallStartMaterial == 0 &&
            !m_problem.Run().m_bThreadProposalMade.load() && !m_problem.Run().m_RunControl.IsStopRequestedForAll()) {
            const int T = std::max<int>(1, m_root.m_nThreadCount);
            const int M = m_nCount;
            const int C = int(GetProcessorCount(false, true));
            const int H = HeavyFirstMoves();
            std::optional<int> onProposal;
            if (M > T && M <= 2 * T && 2 * C > T) {
                // A pawn ending whose White pawns can hardly move asks for fewer threads.
                const bool bPawnsOnly = m_node.m_nWhiteQueens + m_node.m_nWhiteRooks + m_node.m_nWhiteBishops +
                                            m_node.m_nWhiteKnights + m_node.m_nBlackQueens + m_node.m_nBlackRooks +
                                            m_node.m_nBlackBishops + m_node.m_nBlackKnights == 0;
                const int g = bPawnsOnly && CountMobileWhitePawns(m_node) <= 1 ? 3 * T / 2 : 2 * T;
                onProposal = std::min({g, M, 2 * C, 127});
            }
            else if (H > T) {
                // A lone Black rook or queen with the king shut in: its checks make long lines.
                const int f = IsOnlyBlackHeavyManMobile() ? 3 : 2;
                onProposal = std::min({H, std::min(f * T, 255), 127});
            }
            else if (H == 0 && M > 8 * T) onProposal = T + T / 2;
            // A count the run already has is no proposal: the user would be asked for nothing.
            if (onProposal && std::clamp(*onProposal, 1, 127) != T) {
                m_problem.Run().m_bThreadProposalMade.store(1);
                m_outcome.m_cResult = std::int8_t(-std::clamp(*onProposal, 1, 127));
                return true;
            }
        }
        return false;
    }

    // The heavy-move estimate: the first moves the root analysis marked heavy (bit 7 of the extra
    // byte with a score), raised by two thirds of the legal first moves beyond them.
    [[nodiscard]] int HeavyFirstMoves() {
        int H = 0, L = 0;
        for (int i = 0; i < m_nCount; ++i) {
            const TMove& move = m_aMoves[std::size_t(i)];
            if ((move.m_promotion & 0x80) && move.m_score != 0) ++H;
            TChessboard& child = PrepareChild(m_node);
            TMove made = move;
            if (MakeWhiteMove(child, made)) ++L;
        }
        return L > H ? H + 2 * (L - H) / 3 : H;
    }

    // Black has exactly one man that can move (White passing), a rook or a queen, and the Black
    // king has no flight square.
    [[nodiscard]] bool IsOnlyBlackHeavyManMobile() {
        const int nKing = m_node.BlackKingSquare();
        if (BlackKingHasFlightSquare(m_node, nKing & 7, nKing >> 3)) return false;
        TChessboard passed;
        CopyChild(passed, m_node);
        (void)MakeWhitePass(passed);
        std::array<TMove, kMaxMovesPerNode> aMoves;
        const std::uint8_t n = GenerateBlackReplyList(passed, aMoves.data());
        int nMover = -1;
        for (std::uint8_t i = 0; i < n; ++i) {
            if (aMoves[i].m_from == aMoves[i].m_to || aMoves[i].m_from == nMover) continue;
            TChessboard child;
            CopyChild(child, passed);
            TMove made = aMoves[i];
            if (MakeBlackMove(child, made, 0) == MAKE_REFUSED) continue;
            if (nMover >= 0) return false;
            nMover = aMoves[i].m_from;
        }
        return nMover >= 0 && (passed.m_board[nMover] == BLACK_ROOK || passed.m_board[nMover] == BLACK_QUEEN);
    }

    // A key proved before the workers start: reported at once, and the workers search the other
    // first moves only. True when the run ends here (first solution, or enough solutions).
    // bReported: the key's search reported it already (the one-thread entry does).
    [[nodiscard]] bool ReportKeyBeforeWorkers(const TMove key, bool bReported) {
        TMove* const pEnd = m_aMoves.data() + m_nCount;
        TMove* const pKey = std::find_if(m_aMoves.data(), pEnd, [&](const TMove& m) { return IsSameMove(m, key); });
        if (pKey == pEnd) return false;
        m_bKeyBeforeWorkers = true;
        AddMoveIfAbsent(m_solutions, key);
        if (StopsAtFirstSolution(m_problem)) return true;
        if (m_problem.m_bStopRelaxOnFirstSolution) m_problem.Run().m_bMateFound.store(1);
        if (!bReported) {
            CallSolutionsCallback(m_problem, m_node, key);
            m_problem.AddSolutionMove(key);
        }
        std::copy(pKey + 1, pEnd, pKey);
        --m_nCount;
        return SolutionLimitReached(m_problem, m_solutions.m_moves.size());
    }

    [[nodiscard]] TFirstMoveThreadsOutcome EndWithKeys() {
        m_outcome.m_cResult = kThreadsKeyFound;
        m_outcome.m_eCompletion = TSearchCompletion::Complete;
        return m_outcome;
    }

    // The single-queen-mate pre-pass, once before the workers copy the root: its mates go first,
    // and those the plain search proved again are keys. True when its keys end the run.
    [[nodiscard]] bool QueenMatePrePassEndsRun() {
        if (m_nPlies > 3) {
            for (const TMove& key : TryQueenMateSquaresAtRoot(m_node, m_aMoves.data(), m_nCount, false))
                if (ReportKeyBeforeWorkers(key, false)) return true;
        }
        return false;
    }

    // The one-colour probe of a later position whose root qualifies for the mode (a start
    // position's root never does: its lines take the mode below the root). True when its keys
    // end the run.
    [[nodiscard]] bool OneColourProbeEndsRun() {
        if (m_nPlies > 3 && m_problem.m_bLaterPositionRun && OneColourModeFor(m_node, true) != 0) {
            for (const TMove& key : SearchRootInOneColourMode(m_node, m_nPlies))
                if (ReportKeyBeforeWorkers(key, true)) return true;
        }
        return false;
    }

    // As in the one-thread entry: the preliminary widening before the workers copy the root.
    void WidenKingZoneBeforeWorkers() {
        if (m_nPlies > 3) (void)SwitchToKeepKingWithinExtEdge(m_node);
    }

    // The diagonal-rook shortcut of long problems, once before the workers copy the root. Its key
    // counts only when the plain search proves it again; otherwise (refuted, stopped) the move
    // stays in the list for the workers: the shortcut never settles that a move does not mate.
    // True when its key ends the run.
    [[nodiscard]] bool DiagonalRookShortcutEndsRun() {
        TMove shortcutKey{};
        if (m_nPlies > 20 && TryDiagonalRookShortcut(m_node, &shortcutKey)) {
            TMove* const pEnd = m_aMoves.data() + m_nCount;
            TMove* const pKey =
                std::find_if(m_aMoves.data(), pEnd, [&](const TMove& m) { return IsSameMove(m, shortcutKey); });
            if (pKey != pEnd && !m_td.m_bSearchInterrupted) {
                const TSearchResult r = ProveFirstMoveWithoutHeuristics(m_node, *pKey, false);
                if (r == RESULT_MATE && !m_td.m_bSearchInterrupted) {
                    if (ReportKeyBeforeWorkers(*pKey, false)) return true;
                } else if (!m_td.m_bSearchInterrupted) {
                    ++m_problem.Run().m_nUnconfirmedHeuristicKeys;
                }
            }
        }
        return false;
    }

    // The first pass as the workers take it, and White's first moves at the root's ply.
    void PublishFirstMovesAtRoot() {
        // Without special heuristics the first pass is already the pass without them.
        if (m_node.Heur == 0) m_node.m_ucSearchType = 2;
        // The order check of a regression run (a mismatch stops the run).
        if (&m_node == m_problem.GetPosition() && !m_problem.m_bLaterPositionRun)
            MatchExpectedSortWhiteMoves(m_problem, m_aMoves.data(), std::uint8_t(std::min(m_nCount, 255)), &m_node);
        m_problem.Run().m_nStartTick = m_nStartTick;
        m_td.m_aucPlyMoveCount[std::size_t(m_nPlies)] = std::uint8_t(std::min(m_nCount, 255));
        m_td.m_apPlyMoveList[std::size_t(m_nPlies)] = m_aMoves.data();
        ResetShareDone(m_problem);
        m_node.m_usNodeFlags |= NODE_FLAG_CONSTRUCTED;
    }

    // True when no worker is to start: no first move, or a stop for all threads (the outcome
    // says which).
    [[nodiscard]] bool NothingToSearch() {
        if (m_nCount == 0 || m_problem.Run().m_RunControl.IsStopRequestedForAll()) {
            m_outcome.m_eCompletion = m_nCount == 0 ? TSearchCompletion::Complete : TSearchCompletion::Stopped;
            if (m_bKeyBeforeWorkers) m_outcome.m_cResult = kThreadsKeyFound;
            return true;
        }
        return false;
    }

    [[nodiscard]] int SettleThreadCount() {
        const int nThreads = std::clamp<int>(m_root.m_nThreadCount, 1, kMaxFirstMoveThreads);
        if (m_root.m_nThreadCount <= 1) m_problem.m_nMultithreadingLevels = 1;
        return nThreads;
    }

    // The shared table.
    void FillFirstMoveTable() {
        m_root.m_FirstMoves.m_moves.clear();
        m_root.m_FirstMoves.m_bUnique = true;
        m_root.m_vStates.clear();
        m_root.m_nPlainCursor = 0;
        m_root.m_vThreadCounts.clear();
        m_root.m_vPassCounts.clear();
        m_root.m_bFinalPass = false;
        m_root.m_bLastMoveReached = false;
        m_root.m_bKeyProved = false;
        m_root.m_apJobs.fill(nullptr);
        for (int i = 0; i < m_nCount; ++i) {
            const std::size_t nBefore = m_root.m_FirstMoves.m_moves.size();
            AddMoveIfAbsent(m_root.m_FirstMoves, m_aMoves[std::size_t(i)]);
            if (m_root.m_FirstMoves.m_moves.size() == nBefore) continue;
            m_root.m_vStates.push_back(kFirstMoveNotAnalysed);
            m_root.m_vThreadCounts.push_back(0);
            m_root.m_vPassCounts.push_back(0);
        }
        m_root.m_vPlainOrder.clear();
        m_root.m_vPlainRank.clear();
        if (!m_vPlainOrderMoves.empty()) {
            const std::vector<TMove>& vMoves = m_root.m_FirstMoves.m_moves;
            m_root.m_vPlainOrder = IndicesInOrder(m_vPlainOrderMoves, vMoves.data(), int(vMoves.size()));
            m_root.m_vPlainRank.resize(vMoves.size());
            for (std::size_t k = 0; k < vMoves.size(); ++k) m_root.m_vPlainRank[std::size_t(m_root.m_vPlainOrder[k])] = int(k);
        }
        m_td.m_pDriverMoves = {m_root.m_vStates.data(), m_root.m_vThreadCounts.data(), m_root.m_vPassCounts.data()};
        m_root.m_nFirstMoveTotal = m_root.m_FirstMoves.m_moves.size();
        m_problem.Run().m_nRootFirstMoves.store(std::uint32_t(m_root.m_nFirstMoveTotal), std::memory_order_relaxed);
        if (!m_problem.m_bLaterPositionRun)
            m_problem.Run().m_nProgressFactor = std::uint8_t(std::min<std::size_t>(m_root.m_FirstMoves.m_moves.size(), 255));
        m_root.m_nSecondCounter = 0;
        m_problem.Run().m_nFinishedThreads.store(0);
    }

    // The default road's budget (engine/state/road_budget.h) for a run whose passes under
    // heuristics are followed by the pass without them; the preparation counts with the passes
    // under heuristics. It ends with the scope (a budget another search of the run started, as
    // the one-thread entry does, stays).
    struct TRoadBudgetScope {
        TEngineRun* m_pRun = nullptr;
        TRoadBudgetScope(TDriverRun& run, int nThreads) noexcept {
            TEngineRun& engineRun = run.m_problem.Run();
            if (!run.m_td.m_bSecondPass || !IsRoadBudgetRoot(run.m_node, run.m_problem) || IsRoadBudgetOn(engineRun)) return;
            StartRoadBudget(engineRun, nThreads, AreOrderingLayersInUse());
            BookRoadWork(engineRun, run.m_td, false);
            m_pRun = &engineRun;
        }
        ~TRoadBudgetScope() {
            if (m_pRun) EndRoadBudget(*m_pRun);
        }
        TRoadBudgetScope(const TRoadBudgetScope&) = delete;
        TRoadBudgetScope& operator=(const TRoadBudgetScope&) = delete;
    };

    void NotePreparationTime(TSplitRun& splitRun) const {
        if (CollectThreadRunStats.load())
            splitRun.m_nPrepCpuUs.store(platform::ThreadCpuMicroseconds() - m_nDriverCpuStart);
    }

    void NoteTimeOut(bool* pTimedOut) {
        m_problem.Run().m_bTimedOut.store(1);
        if (pTimedOut) *pTimedOut = true;
    }

    TSearchRoot& m_root;
    const int m_nPlies;
    TMoveList& m_solutions;
    TFirstMoveThreadsOutcome m_outcome;
    TChessboard& m_node;
    TChessProblem& m_problem;
    TSearchThreadData& m_data;
    TSearchStatePlain& m_td;
    const std::uint64_t m_nDriverCpuStart;
    std::uint64_t m_nStartTick = 0;
    std::int32_t m_nTimeLimit = -1;
    std::array<TMove, kMaxFirstMoves + 28> m_aMoves{};
    int m_nCount = 0;
    // The first moves in the order of the road without heuristics, on a root of the road's
    // budget (empty otherwise): the searches without them take them in this order.
    std::vector<TMove> m_vPlainOrderMoves;
    // Keys proved before the workers start.
    bool m_bKeyBeforeWorkers = false;
    // A stop came while the root was prepared: the detection it cut short chose nothing.
    bool m_bPreparationStopped = false;
};

// The workers of one run: their jobs, the threads of the run's own (at a priority other than the
// default; the rest are pooled) and their end marks. However the driver leaves, no worker runs
// on past its jobs, its end marks or its threads: the destructor waits for every started worker.
struct TRunWorkers {
    TRunWorkers(TDriverRun& run, TSplitRun& splitRun, int nThreads)
        : m_run(run), m_splitRun(splitRun), m_nThreads(nThreads), m_ends{std::size_t(nThreads)} {}
    TRunWorkers(const TRunWorkers&) = delete;
    TRunWorkers& operator=(const TRunWorkers&) = delete;
    ~TRunWorkers() {
        if (!m_ends.WaitAll(m_nStarted, 0))
            for (auto& pJob : m_aJobs) pJob->Cancel();
        (void)m_ends.WaitAll(m_nStarted, platform::kInfinite);
        for (platform::TThread& t : m_aOwnThreads) t.Join();
    }

    // Jobs and threads. A thread that cannot be started after a few tries is left out; the run
    // goes on with the workers that did start. False when none started (the outcome says why).
    [[nodiscard]] bool Start() {
        std::string sSetupError;
        try {
            m_aJobs.reserve(std::size_t(m_nThreads));
            m_aOwnThreads.reserve(std::size_t(m_nThreads));
            platform::TThreadOptions options;
            options.m_nStackBytes = SearchThreadStackBytes(m_run.m_node.m_nRootMoves);
            options.m_nNiceIncrement = NiceIncrementForPriority(m_run.m_problem.m_nPriority);
            StartWithHeadStart(options);
        } catch (const std::bad_alloc&) {
            sSetupError = "Out of memory.";
        }
        if (m_nStarted == 0) {
            for (auto& pJob : m_aJobs) pJob->Cancel();
            m_run.m_outcome.m_eCompletion = TSearchCompletion::Failed;
            m_run.m_outcome.m_sError = sSetupError.empty() ? "no search thread could be started" : sSetupError;
            return false;
        }
        if (!sSetupError.empty()) {
            // Jobs beyond the started threads never run; the run goes on with the rest.
            m_aJobs.resize(m_nStarted);
        }
        return true;
    }

    // The first worker searches alone for a head start when one thread is likely to be done
    // by then: a short problem, or a run that ends at its first key (the first moves most
    // likely to mate come first). The others start only when it is still searching, so
    // neither pays for starting threads it does not need.
    void StartWithHeadStart(const platform::TThreadOptions& options) {
        TChessProblem& problem = m_run.m_problem;
        const bool bHeadStart = (m_run.m_nPlies <= kShortRunPlies || StopsAtFirstSolution(problem)) &&
                                ShortRunHeadStartMs.load() != 0 && m_nThreads > 1;
        // The tail rule of the splits waits for the other workers (TSplitRun::m_bTailRule).
        if (bHeadStart) m_splitRun.m_bTailRule.store(false);
        StartWorkers(0, bHeadStart ? 1 : m_nThreads, options);
        if (bHeadStart && m_nStarted == 1 &&
            !FirstWorkerDoneInHeadStart(*m_aJobs[0], m_ends, ShortRunHeadStartMs.load(), StopsAtFirstSolution(problem)) &&
            // A key that ends the run stops the start of further workers.
            !(StopsAtFirstSolution(problem) && m_aJobs[0]->Result() == TFirstMoveJobResult::Mate))
            StartWorkers(1, m_nThreads, options);
        m_splitRun.m_bTailRule.store(true);
    }

    // Starts the workers nFrom to nTo - 1 (fewer when threads cannot be started after a few
    // tries: the run goes on with those that did).
    void StartWorkers(int nFrom, int nTo, const platform::TThreadOptions& options) {
        for (int j = nFrom; j < nTo; ++j)
            m_aJobs.push_back(
                std::make_unique<TFirstMoveJob>(m_run.m_root, j, m_nThreads, m_nThreads > 1 ? &m_splitRun : nullptr));
        if (options.m_nNiceIncrement == 0) {
            for (int nTry = 0; nTry < 3 && int(m_nStarted) < nTo; ++nTry) {
                if (nTry > 0) platform::SleepMs(1);
                std::vector<std::function<void()>> fns;
                for (std::size_t k = m_nStarted; k < std::size_t(nTo); ++k) {
                    TFirstMoveJob* pJob = m_aJobs[k].get();
                    fns.emplace_back([pJob] { pJob->ThreadProc(); });
                }
                m_nStarted += WorkerThreadPool().RunAll(fns, m_ends, m_nStarted);
            }
        } else {
            for (int j = nFrom; j < nTo && int(m_nStarted) == j; ++j) {
                TFirstMoveJob* pJob = m_aJobs[std::size_t(j)].get();
                for (int nTry = 0; nTry < 3 && int(m_nStarted) == j; ++nTry) {
                    try {
                        m_aOwnThreads.emplace_back(
                            [pJob, &ends = m_ends, j] {
                                pJob->ThreadProc();
                                ends.MarkEnded(std::size_t(j));
                                platform::SleepMs(0);
                            },
                            options);
                        ++m_nStarted;
                    } catch (const std::system_error&) {
                        platform::SleepMs(1);
                    }
                }
            }
        }
        m_aJobs.resize(m_nStarted);  // jobs without a thread are not kept
    }

    void CancelAll() {
        for (auto& pJob : m_aJobs) pJob->Cancel();
    }

    [[nodiscard]] bool TimeIsUp() const {
        if (m_run.m_nTimeLimit < 0) return false;
        // The time the heuristics question stood open is the user's, not the search's.
        if (m_run.m_problem.Run().m_bHeuristicsDialogOpen.load()) return false;
        if (platform::GetTickCount64() - m_run.m_nStartTick <=
            std::uint64_t(m_run.m_nTimeLimit) * 1000u + m_run.m_problem.Run().m_nDialogPauseMs.load())
            return false;
        const TRunStateValue v = m_run.m_problem.Run().m_RunControl.Load();
        return !(v.m_eState == RunState::Pause && v.m_nSelector == kAllThreads);
    }

    // The seconds of the run, counted (and printed, when asked) once a second has passed.
    void Tick(std::uint64_t& nLastSecond, std::uint64_t& nSeconds) {
        if (platform::GetTickCount64() - nLastSecond < 1000) return;
        nLastSecond += 1000;
        ++nSeconds;
        ++m_run.m_root.m_nSecondCounter;
        if (PrintDriverProgress.load())
            std::fprintf(stderr, "%d%s... %llu sec(s)...     \r", m_run.m_problem.m_nId,
                         m_run.m_problem.m_bMirrored ? "(m)" : "", static_cast<unsigned long long>(nSeconds));
    }

    [[nodiscard]] const TFirstMoveJob* FailedJob() const {
        for (auto& pJob : m_aJobs)
            if (pJob->Result() == TFirstMoveJobResult::Failed) return pJob.get();
        return nullptr;
    }

    // Waits for every worker's end (cancelling them all at the time limit, a failure or, in a
    // run that ends at its first key, a key) and joins the run's own threads; true when the time
    // limit ended the run.
    [[nodiscard]] bool WaitForTheEnd() {
        bool bTimedOut = false;
        std::uint64_t nLastSecond = platform::GetTickCount64();
        std::uint64_t nSeconds = 0;
        m_bFirstOnly = StopsAtFirstSolution(m_run.m_problem);
        // Waiting: short slices, so that the time limit and failures are seen at once.
        for (;;) {
            // Short slices: a key of a run that stops at the first one ends the others at once.
            if (m_ends.WaitAll(m_nStarted, 2)) break;
            Tick(nLastSecond, nSeconds);
            if (TimeIsUp()) {
                bTimedOut = true;
                CancelAll();
                break;
            }
            if (FailedJob()) {
                CancelAll();
                break;
            }
            if (m_bFirstOnly) {
                bool bKey = false;
                for (auto& pJob : m_aJobs) bKey = bKey || pJob->Result() == TFirstMoveJobResult::Mate;
                if (bKey) {
                    CancelAll();
                    break;
                }
            }
        }
        (void)m_ends.WaitAll(m_nStarted, platform::kInfinite);
        for (platform::TThread& t : m_aOwnThreads) t.Join();
        if (CollectThreadRunStats.load()) {
            if (const std::uint64_t nKey = m_splitRun.m_nKeyWallUs.load(); nKey != 0)
                m_splitRun.m_nKeyToEndUs.store(TSplitRun::WallNowUs() - nKey);
            m_splitRun.PublishStats(m_run.m_problem.Run().m_nNodeCounter.load());
        }
        return bTimedOut;
    }

    // Collect the keys.
    void CollectKeys() {
        std::size_t nKeys = 0;
        for (auto& pJob : m_aJobs) {
            if (pJob->FoundMoves().m_moves.empty()) continue;
            for (const TMove& m : pJob->FoundMoves().m_moves) {
                AddMoveIfAbsent(m_run.m_solutions, m);
                if (m_bFirstOnly) break;
            }
            ++nKeys;
            if (m_bFirstOnly) break;
        }
        if (!m_run.m_solutions.m_moves.empty() && (nKeys > 0 || m_run.m_bKeyBeforeWorkers))
            m_run.m_outcome.m_cResult = kThreadsKeyFound;
    }

    // How the run ended.
    void SayHowTheRunEnded(bool bTimedOut) {
        TFirstMoveThreadsOutcome& outcome = m_run.m_outcome;
        bool bAllDecided = true;
        for (std::int8_t c : m_run.m_root.m_vStates) bAllDecided = bAllDecided && c >= 0;
        if (const TFirstMoveJob* pFailed = FailedJob()) {
            outcome.m_eCompletion = TSearchCompletion::Failed;
            outcome.m_sError = pFailed->Error();
        } else if (m_bFirstOnly && outcome.m_cResult == kThreadsKeyFound) {
            outcome.m_eCompletion = TSearchCompletion::Complete;
        } else if (SolutionLimitReached(m_run.m_problem, m_run.m_solutions.m_moves.size())) {
            outcome.m_eCompletion = TSearchCompletion::Complete;
        } else if (bAllDecided && !bTimedOut) {
            outcome.m_eCompletion = TSearchCompletion::Complete;
        } else if (!bTimedOut && m_run.m_td.m_bSecondPass &&
                   m_run.m_problem.Run().m_RunControl.Load().m_eState != RunState::Stop) {
            // Every worker ended and nobody stopped the run, yet first moves are undecided although
            // the pass without heuristics was to decide them: a fault of the engine, said as one.
            // Reported "stopped", it read as a stop somebody asked for, with an answer that may lack
            // keys. (A set of heuristics without that pass ends stopped where it finds no key, as
            // the one-thread entry does.)
            std::size_t nOpen = 0;
            for (std::int8_t c : m_run.m_root.m_vStates) nOpen += c < 0 ? 1 : 0;
            outcome.m_eCompletion = TSearchCompletion::Failed;
            outcome.m_sError =
                std::to_string(nOpen) + " of White's first moves were left undecided with no stop asked for";
        } else {
            outcome.m_eCompletion = TSearchCompletion::Stopped;
        }
    }

    // Clean-up: the root's ply table no longer points at the driver's moves, the jobs and threads
    // go, and the solutions callback hears that the run ended.
    void CleanUp() {
        TChessProblem& problem = m_run.m_problem;
        m_run.m_td.m_pDriverMoves = {};
        m_run.m_td.m_apPlyMoveList[std::size_t(m_run.m_nPlies)] = nullptr;
        m_aOwnThreads.clear();
        m_aJobs.clear();
        if (problem.Run().m_fnSolutions)
            problem.Run().m_fnSolutions(std::bit_cast<std::uint32_t>(m_run.m_aMoves[0]), nullptr,
                                  std::uint32_t(problem.m_nId), nullptr);
    }

    TDriverRun& m_run;
    TSplitRun& m_splitRun;
    const int m_nThreads;
    std::vector<std::unique_ptr<TFirstMoveJob>> m_aJobs;
    std::vector<platform::TThread> m_aOwnThreads;
    TWorkerEnds m_ends;
    std::size_t m_nStarted = 0;
    bool m_bFirstOnly = false;  // the run ends at its first key (settled as the wait begins)
};

}  // namespace

TFirstMoveThreadsOutcome SolveWithFirstMoveThreads(TSearchRoot& root, int nPlies, TMoveList& solutions,
                                                   bool bAllowThreadProposal, bool* pTimedOut) {
    TDriverRun run(root, nPlies, solutions);
    run.StartRunAtRoot();
    run.PrepareRegister();
    run.ResetSolutions();
    run.StartClock();
    run.GenerateFirstMoves();
    if (nPlies > 3) {
        // The special heuristics are chosen once here, before the workers copy the node: one
        // thread and many search under the same set.
        run.OrderFirstMoves();
        run.TakePlainSearchInRunWithoutHeuristics();
        run.LetUserChangeHeuristics();
        run.SettleRootHeuristicsAndPassTotal();
        if (run.RequiredHeuristicsMissing()) return run.m_outcome;
        if (run.ProposeThreadCount(bAllowThreadProposal)) return run.m_outcome;
    }
    if (run.QueenMatePrePassEndsRun()) return run.EndWithKeys();
    if (run.OneColourProbeEndsRun()) return run.EndWithKeys();
    run.WidenKingZoneBeforeWorkers();
    if (run.DiagonalRookShortcutEndsRun()) return run.EndWithKeys();
    run.PublishFirstMovesAtRoot();
    if (run.NothingToSearch()) return run.m_outcome;
    const int nThreads = run.SettleThreadCount();
    run.FillFirstMoveTable();

    // The run's thread budget: workers, and the helpers that take moves below a first move
    // once workers run out of first moves. Declared before the workers: it outlives every search.
    InstallMoveSplit();
    TSplitRun splitRun(nThreads);
    run.NotePreparationTime(splitRun);
    const TDriverRun::TRoadBudgetScope roadBudget(run, nThreads);
    TRunWorkers workers(run, splitRun, nThreads);
    if (!workers.Start()) return run.m_outcome;
    const bool bTimedOut = workers.WaitForTheEnd();
    workers.CollectKeys();
    workers.SayHowTheRunEnded(bTimedOut);
    if (bTimedOut) run.NoteTimeOut(pTimedOut);
    workers.CleanUp();
    return run.m_outcome;
}

// ---------------------------------------------------------------------------------------------
// The mate search of the engine's entry.

void SearchMateWithThreads(TChessProblem& problem, const TSolveRequest& request, TMoveList& solutions,
                           TSolveOutcome& outcome) {
    TChessboard* pRoot = problem.GetPosition();
    const int nPlies = problem.m_nSearchPlies > 0 ? problem.m_nSearchPlies : problem.m_nPlies;
    InitProblemStartPosition(*pRoot, std::uint16_t(nPlies), false);
    TSearchRoot root(*pRoot);
    root.m_nCoreCount = std::int16_t(std::min<std::uint64_t>(GetProcessorCount(false, true), 32767));
    root.m_nThreadCount = std::int16_t(std::clamp(request.m_nThreads, 1, 32767));
    problem.Run().m_nLevelThreadCap = std::max(0, request.m_nLevelThreadCap);
    const TFirstMoveThreadsOutcome run =
        SolveWithFirstMoveThreads(root, nPlies, solutions, request.m_bAllowThreadProposal, nullptr);
    outcome.m_eCompletion = run.m_eCompletion;
    outcome.m_uRootHeur = run.m_uRootHeur;
    outcome.m_ucRootEdgeForm = run.m_ucRootEdgeForm;
    outcome.m_sError = run.m_sError;
    // A thread-count proposal searched nothing: never read as a finished run.
    if (run.m_cResult < 0 && run.m_eCompletion == TSearchCompletion::Complete) {
        outcome.m_nProposedThreads = -run.m_cResult;
        outcome.m_eCompletion = TSearchCompletion::Stopped;
    }
}

}  // namespace tarnwick
