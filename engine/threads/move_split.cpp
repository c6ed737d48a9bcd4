#include "engine/threads/move_split.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/exception_text.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/run/progress.h"
#include "engine/state/ordering_layers.h"
#include "engine/state/road_budget.h"
#include "engine/state/search_thread_data.h"
#include "engine/threads/thread_setup.h"
#include "platform/locks.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"

namespace tarnwick {

// One helper's part of a split, written by the helper, read by the node after the helper left.
struct TSplitHelperRecord {
    TSearchThreadData* m_pData = nullptr;  // the helper's data while it works (stop flag)
    bool m_bDone = false;
    std::uint8_t m_ucResult = RESULT_NO_MATE;
    std::uint16_t m_nRepetitionPly = 0;
    bool m_bInterrupted = false;
    bool m_bFailed = false;
    std::string m_sError;
};

struct TMoveSplit {
    TSharedMoveList m_list;
    TChessboard m_node;          // the shared node as it was when the split opened
    TSearchStatePlain m_state;   // the opening thread's state at that moment
    TSplitRun* m_pRun = nullptr;
    TSearchThreadData* m_pOwnerData = nullptr;
    const TChessProblem* m_pProblem = nullptr;
    bool m_bLayersHeldOff = false;  // the opening thread held the ordering layers off: so do the helpers

    std::mutex m_mutex;  // guards everything below
    std::condition_variable m_cvDone;
    int m_nQueued = 0;    // helper tasks handed to the pool and not yet taken
    int m_nWorking = 0;   // helpers that took a task and have not left
    // m_nQueued + m_nWorking, for the node that watches it without the lock before it sleeps.
    std::atomic<int> m_nOutstanding{0};
    bool m_bBlack = false;  // the node is Black to move: the helpers search its replies
    bool m_bAbandoned = false;
    bool m_bMate = false;
    bool m_bRefuted = false;  // Black node: a helper's reply was not mated
    std::uint8_t m_ucRefutation = RESULT_NO_MATE;
    std::uint16_t m_nRefutationRepetitionPly = 0;
    bool m_bFailed = false;
    bool m_bClosing = false;  // the node closes the split: it takes no further helpers
    std::vector<TSplitHelperRecord> m_vHelpers;
    // Helper tasks handed to the pool over the split's life, and the most it may hand out (the
    // records are reserved for them at the open, so a record never moves). Read without the
    // lock by the quick test of GrowSplit.
    std::atomic<int> m_nTasksGiven{0};
    int m_nMaxTasks = 0;
    // Statistics: the opener's virtual clock at the open, the latest helper's at its end.
    std::uint64_t m_nOpenVirtualUs = 0;
    std::uint64_t m_nHelpersEndVirtualUs = 0;

    // Under m_mutex: no move is handed out any more and every working helper returns.
    void StopHelpersLocked() {
        m_bAbandoned = true;
        {
            std::lock_guard listLock(m_list.m_mutex);
            m_list.m_nNext = m_list.m_nCount;
        }
        for (TSplitHelperRecord& rec : m_vHelpers)
            if (!rec.m_bDone && rec.m_pData) rec.m_pData->m_State.m_ucStopFlag.store(2);
    }
};

namespace {

// The calling thread's virtual clock is its processor time plus this offset (statistics only).
thread_local std::int64_t t_nVirtualOffsetUs = 0;
// The split whose helper task the calling pool thread runs (null outside a task).
thread_local TMoveSplit* t_pHelpedSplit = nullptr;
// The calling thread is a first-move worker serving the splits (statistics).
thread_local bool t_bServing = false;

std::mutex g_statsMutex;
TThreadRunStats g_lastStats;
// Pool threads woken with no task left to take, over the process.
std::atomic<std::uint64_t> g_nFutileWakeups{0};

// ---------------------------------------------------------------------------------------------
// The pool of helper threads: they stay alive between splits and between runs.

void RunHelper(TMoveSplit& split, TSearchThreadData& data);

class THelperPool {
public:
    THelperPool() = default;
    THelperPool(const THelperPool&) = delete;
    THelperPool& operator=(const THelperPool&) = delete;
    ~THelperPool() {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
            m_watch.m_bStop.store(true);
        }
        m_cvWork.notify_all();
        for (platform::TThread& t : m_vThreads) t.Join();
    }

    // Hands nTasks tasks of the split to the pool, starting threads while too few are idle.
    void Submit(TMoveSplit& split, int nTasks) {
        int nToStart = 0;
        int nToWake = 0;
        int nServersToWake = 0;
        const int nWatchUs = MoveSplitSettings().m_nIdleSpinUs;  // read by a searching thread
        {
            std::lock_guard lock(m_mutex);
            m_nWatchUs = nWatchUs;
            for (int i = 0; i < nTasks; ++i) m_dqTasks.push_back(&split);
            m_watch.m_nQueued.store(m_dqTasks.size(), std::memory_order_relaxed);
            const int nShort = int(m_dqTasks.size()) - m_nIdle - m_nStarting;
            nToStart = std::clamp(nShort, 0, kMaxThreads - int(m_vThreads.size()) - m_nStarting);
            m_nStarting += nToStart;
            // The threads watching the queue take tasks without being woken; of the sleeping
            // ones, first-move workers that serve the splits go first (they slept the least).
            nToWake = std::max(0, nTasks - m_nSpinning);
            nServersToWake = std::min(nToWake, m_nServersSleeping);
            nToWake -= nServersToWake;
        }
        // One sleeping thread per task: waking them all would make every one but nTasks queue
        // on the pool's lock and go back to sleep, in front of the helpers that got a task.
        for (int i = 0; i < nServersToWake; ++i) m_cvServe.notify_one();
        for (int i = 0; i < nToWake; ++i) m_cvWork.notify_one();
        for (int i = 0; i < nToStart; ++i) {
            try {
                platform::TThreadOptions options;
                options.m_nStackBytes = SearchThreadStackBytes(kSearchStackSize - 1);
                platform::TThread t([this] { Loop(); }, options);
                std::lock_guard lock(m_mutex);
                m_vThreads.push_back(std::move(t));
            } catch (...) {
                // No thread: the tasks wait for a busy helper, or the node takes them back.
                std::lock_guard lock(m_mutex);
                --m_nStarting;
            }
        }
    }

    // Takes back the split's tasks that no helper took yet; returns how many.
    int Revoke(TMoveSplit& split) {
        std::lock_guard lock(m_mutex);
        const auto it = std::remove(m_dqTasks.begin(), m_dqTasks.end(), &split);
        const int n = int(m_dqTasks.end() - it);
        m_dqTasks.erase(it, m_dqTasks.end());
        m_watch.m_nQueued.store(m_dqTasks.size(), std::memory_order_relaxed);
        return n;
    }

    // A first-move worker without first moves serves the splits (ServeSplitsWhileWorkersSearch):
    // it counts as an idle thread of the pool and takes tasks like one until no worker of the
    // run searches first moves. Once idle it watches the queue for a while, as a pool thread
    // does, while the run has a free place for each watcher (a task comes only with a free
    // place); then it sleeps until a task or the end of the run wakes it (Submit wakes the
    // sleeping servers first). Watching on for as long as places were free, the idle servers of
    // a run that ends at its first key took more than half of the process's processor time on
    // a busy machine, in yields that handed their processors round, and the workers still
    // searching, those that had to see the stop above all, waited for processors.
    void Serve(const TSplitRun& run, TSearchThreadData& data, int nWatchUs) {
        std::unique_lock lock(m_mutex);
        ++m_nIdle;
        bool bWatched = false;  // this thread watched the queue since its last task
        for (;;) {
            while (!m_bStop && m_dqTasks.empty()) {
                if (run.WorkersSearching() == 0) {
                    --m_nIdle;
                    return;
                }
                if (!bWatched && nWatchUs > 0 && m_nSpinning < run.Budget() - run.Running()) {
                    bWatched = true;
                    const auto tUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(nWatchUs);
                    ++m_nSpinning;
                    lock.unlock();
                    (void)WatchYielding([&] { return m_watch.Signalled() || run.WorkersSearching() == 0; }, tUntil);
                    lock.lock();
                    --m_nSpinning;
                    continue;
                }
                // Submit and EndServing wake it; the limit only bounds a wake-up that went astray.
                ++m_nServersSleeping;
                m_cvServe.wait_for(lock, std::chrono::milliseconds(kServeSleepMs));
                --m_nServersSleeping;
            }
            if (m_bStop) {
                --m_nIdle;
                return;
            }
            TMoveSplit* pSplit = m_dqTasks.front();
            m_dqTasks.pop_front();
            m_watch.m_nQueued.store(m_dqTasks.size(), std::memory_order_relaxed);
            bWatched = false;
            --m_nIdle;
            {
                std::lock_guard splitLock(pSplit->m_mutex);
                --pSplit->m_nQueued;
                ++pSplit->m_nWorking;
            }
            lock.unlock();
            t_bServing = true;
            RunHelper(*pSplit, data);
            t_bServing = false;
            lock.lock();
            ++m_nIdle;
        }
    }

    // A run's first-move workers began (true) or all left their loops (false). While no run has
    // a worker searching, no split can open: the idle threads of the pool stop watching the
    // queue and sleep (they watched on after the last task of a run, into the driver's work
    // between runs, a millisecond each).
    void RunSearches(bool bBegins) noexcept {
        m_nRunsSearching.fetch_add(bBegins ? 1 : -1, std::memory_order_relaxed);
    }

    // The run's last worker left its first moves: the sleeping servers leave at once.
    void EndServing() {
        {
            std::lock_guard lock(m_mutex);
            if (m_nServersSleeping == 0) return;
        }
        m_cvServe.notify_all();
    }

private:
    static constexpr int kMaxThreads = 256;
    static constexpr int kServeSleepMs = 10;

    void Loop() {
        std::unique_ptr<TSearchThreadData> pData;
        try {
            pData = std::make_unique<TSearchThreadData>(nullptr);
        } catch (...) {
        }
        std::unique_lock lock(m_mutex);
        --m_nStarting;
        if (!pData) return;  // no memory: the pool goes on without this thread
        ++m_nIdle;
        bool bWatched = false;  // this thread watched the queue since its last task
        for (;;) {
            while (!m_bStop && m_dqTasks.empty()) {
                const int nSpinUs = m_nWatchUs;
                if (!bWatched && nSpinUs > 0) {
                    // Watch the queue for a while before sleeping; the count and the queue are
                    // read again under the lock, so a task queued as the watch ends is seen.
                    bWatched = true;
                    ++m_nSpinning;
                    lock.unlock();
                    (void)WatchYielding(
                        [this] { return m_watch.Signalled() || m_nRunsSearching.load(std::memory_order_relaxed) <= 0; },
                        std::chrono::steady_clock::now() + std::chrono::microseconds(nSpinUs));
                    lock.lock();
                    --m_nSpinning;
                    continue;
                }
                m_cvWork.wait(lock);
                // Woken with nothing to take: another thread took the task first (statistics).
                if (!m_bStop && m_dqTasks.empty()) g_nFutileWakeups.fetch_add(1, std::memory_order_relaxed);
            }
            if (m_bStop) break;
            TMoveSplit* pSplit = m_dqTasks.front();
            m_dqTasks.pop_front();
            m_watch.m_nQueued.store(m_dqTasks.size(), std::memory_order_relaxed);
            bWatched = false;
            --m_nIdle;
            {
                // Taken: the task moves from queued to working under the split's lock, so the
                // node's Revoke and this hand-over never both count it.
                std::lock_guard splitLock(pSplit->m_mutex);
                --pSplit->m_nQueued;
                ++pSplit->m_nWorking;
            }
            lock.unlock();
            RunHelper(*pSplit, *pData);
            lock.lock();
            ++m_nIdle;
        }
        --m_nIdle;
    }

    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::deque<TMoveSplit*> m_dqTasks;
    std::vector<platform::TThread> m_vThreads;
    int m_nIdle = 0;
    int m_nStarting = 0;
    int m_nSpinning = 0;  // idle threads watching the queue (not sleeping)
    std::condition_variable m_cvServe;  // where serving first-move workers sleep
    int m_nServersSleeping = 0;
    // How long an idle thread watches: the setting as the last split read it (idle threads
    // never read the settings themselves, which may change between runs).
    int m_nWatchUs = 0;
    bool m_bStop = false;
    TQueueWatch m_watch;  // for the threads watching the queue
    std::atomic<int> m_nRunsSearching{0};  // runs with a first-move worker in its loop (RunSearches)
};

THelperPool& HelperPool() {
    static THelperPool s_pool;
    return s_pool;
}

// The body of one helper task. It searches the split's node on its own data with the shared
// list handed over, so its FindMate claims moves with TakeNext like the node itself.
void RunHelper(TMoveSplit& split, TSearchThreadData& data) {
    TSplitRun& run = *split.m_pRun;
    std::size_t nRecord = 0;
    std::uint64_t nOpenVirtualUs = 0;  // statistics: read under the lock, GrowSplit raises it
    {
        std::lock_guard lock(split.m_mutex);
        nOpenVirtualUs = split.m_nOpenVirtualUs;
        data.m_State.m_ucStopFlag.store(0);
        if (!split.m_bAbandoned && !split.m_bMate && !split.m_bRefuted) {
            nRecord = split.m_vHelpers.size();
            split.m_vHelpers.push_back({});  // reserved at open: never reallocates
            split.m_vHelpers[nRecord].m_pData = &data;
        } else {
            nRecord = SIZE_MAX;
        }
    }
    const bool bStats = CollectThreadRunStats.load(std::memory_order_relaxed);
    const std::uint64_t nCpuStart = bStats ? platform::ThreadCpuMicroseconds() : 0;
    // An idle helper starts as the split opens, once it is awake.
    if (bStats) SetVirtualNowUs(nOpenVirtualUs + VirtualWakeUpUs.load(std::memory_order_relaxed));
    if (nRecord != SIZE_MAX) {
        t_pHelpedSplit = &split;
        run.m_nHelperJobs.fetch_add(1, std::memory_order_relaxed);
        if (t_bServing) run.m_nServedJobs.fetch_add(1, std::memory_order_relaxed);
        const int nPlies = split.m_node.m_nMoves;
        TSearchStatePlain& td = data.m_State.m_Plain;
        td = split.m_state;
        td.m_apPlyMoveList.fill(nullptr);  // the opening thread's lists: never read here
        td.m_nPendingNodeCount = 0;
        td.m_nPendingRegisterHits = 0;
        td.m_bSearchInterrupted = 0;
        MarkRoadWork(td);  // the budget's clock is this thread's own, from the task's start
        if (split.m_bBlack) {
            td.m_ucMoveHandOverMode = 0;
            td.m_pSharedReplyList = &split.m_list;
        } else {
            td.m_ucMoveHandOverMode = 3;
            td.m_pSharedMoveList = &split.m_list;
        }
        TChessboard& node = data.StackNode(nPlies + 1);
        node = split.m_node;  // its parent chain is the opening thread's, unchanged meanwhile
        node.m_pSearchData = &data;
        TSplitHelperRecord result;
        const TOrderingLayersHeldOff held(split.m_bLayersHeldOff);
        try {
            result.m_ucResult = split.m_bBlack ? FindMateBlackReplies(node) : FindMate(node, false);
        } catch (...) {
            result.m_bFailed = true;
            result.m_sError = ExceptionText(std::current_exception(), "unknown exception in a split helper");
        }
        t_pHelpedSplit = nullptr;
        FlushNodeCount(node);
        result.m_nRepetitionPly = td.m_ashRepetitionPly[std::size_t(nPlies)];
        result.m_bInterrupted = td.m_bSearchInterrupted != 0 || data.m_State.m_ucStopFlag.load() >= 2;
        data.m_State.ResetPlyTables();
        // The helper's progress line goes with its job.
        if (const TProgressLineCallback fn = ProgressLineCallback.load(std::memory_order_acquire))
            fn(nullptr, data.m_pNodeStack.get());
        std::lock_guard lock(split.m_mutex);
        TSplitHelperRecord& rec = split.m_vHelpers[nRecord];
        rec.m_ucResult = result.m_ucResult;
        rec.m_nRepetitionPly = result.m_nRepetitionPly;
        rec.m_bInterrupted = result.m_bInterrupted;
        rec.m_bFailed = result.m_bFailed;
        rec.m_sError = std::move(result.m_sError);
        rec.m_bDone = true;
        rec.m_pData = nullptr;
        if (rec.m_bFailed) {
            split.m_bFailed = true;
            split.StopHelpersLocked();
        } else if (split.m_bBlack) {
            if (rec.m_ucResult != RESULT_MATE && !rec.m_bInterrupted) {
                // A reply that is not mated refutes the node; a definite refutation is kept over
                // a doubtful one found by another helper.
                if (!split.m_bRefuted || (split.m_ucRefutation != RESULT_NO_MATE && rec.m_ucResult == RESULT_NO_MATE)) {
                    split.m_ucRefutation = rec.m_ucResult;
                    split.m_nRefutationRepetitionPly = rec.m_nRepetitionPly;
                }
                split.m_bRefuted = true;
                split.StopHelpersLocked();
            }
        } else if (rec.m_ucResult == RESULT_MATE && !rec.m_bInterrupted) {
            // A proof: the others' moves are not needed any more.
            if (!split.m_bMate) run.m_nHelperProofs.fetch_add(1, std::memory_order_relaxed);
            split.m_bMate = true;
            split.StopHelpersLocked();
        }
    }
    run.Release(1);
    std::uint64_t nEndVirtual = 0;
    if (bStats) {
        run.m_nHelperCpuUs.fetch_add(platform::ThreadCpuMicroseconds() - nCpuStart, std::memory_order_relaxed);
        nEndVirtual = VirtualNowUs();
    }
    std::lock_guard lock(split.m_mutex);
    split.m_nHelpersEndVirtualUs = std::max(split.m_nHelpersEndVirtualUs, nEndVirtual);
    --split.m_nWorking;
    split.m_nOutstanding.store(split.m_nWorking + split.m_nQueued, std::memory_order_release);
    split.m_cvDone.notify_all();
}

// ---------------------------------------------------------------------------------------------
// The hooks.

// True in the tail of a run: at least the tail share of the budget is free (the other first
// moves are done, their workers idle), or a single place is still taken (with few threads a
// large share is never free while anything searches).
[[nodiscard]] bool InTail(const TSplitRun& run, const TMoveSplitSettings& settings) noexcept {
    if (!run.m_bTailRule.load(std::memory_order_relaxed)) return false;
    const int nRunning = run.Running();
    return nRunning <= 1 || 100 * (run.Budget() - nRunning) >= settings.m_nTailFreeShare * run.Budget();
}

// The most helpers a split of the colour's node may have at once now.
[[nodiscard]] int MaxHelpersOf(const TSplitRun& run, const TMoveSplitSettings& settings, bool bBlackNode) noexcept {
    const int nUsual = bBlackNode ? settings.m_nMaxBlackHelpers : settings.m_nMaxHelpers;
    if (!bBlackNode && settings.m_nMaxTailHelpers > nUsual && InTail(run, settings)) return settings.m_nMaxTailHelpers;
    return nUsual;
}

// The most helper tasks a split of the colour's node hands out over its life.
[[nodiscard]] int MaxGrownHelpers(const TMoveSplitSettings& settings, bool bBlackNode) noexcept {
    return bBlackNode ? settings.m_nMaxBlackHelpers : std::max(settings.m_nMaxHelpers, settings.m_nMaxTailHelpers);
}

// A split opened while few places were free keeps the helpers it got, however many places come
// free later, and at the end of a run the last first move was searched by a few threads while
// the others waited. Each time a thread of the split claims a move, places that are free join
// it, up to the helpers the split may have now (more in the tail of the run).
void GrowSplit(TMoveSplit* pSplit, TSharedMoveList& list) {
    TMoveSplit* const pHelped = t_pHelpedSplit;
    TMoveSplit* const p = pSplit ? pSplit : (pHelped && &pHelped->m_list == &list ? pHelped : nullptr);
    if (!p) return;
    TMoveSplit& split = *p;
    TSplitRun& run = *split.m_pRun;
    // The quick tests without a lock: most calls end here.
    if (split.m_nTasksGiven.load(std::memory_order_relaxed) >= split.m_nMaxTasks) return;
    if (run.Running() >= run.Budget()) return;
    const TMoveSplitSettings& settings = MoveSplitSettings();
    if (!settings.m_bGrowSplits) return;
    int nUnclaimed = 0;
    {
        std::lock_guard listLock(split.m_list.m_mutex);
        nUnclaimed = int(split.m_list.m_nCount) - int(split.m_list.m_nNext);
    }
    if (nUnclaimed < 2) return;
    int nTake = 0;
    {
        std::lock_guard lock(split.m_mutex);
        if (split.m_bAbandoned || split.m_bClosing || split.m_bMate || split.m_bRefuted || split.m_bFailed) return;
        // Helpers at work or queued, against what the split may have now; a queued task takes a
        // move of its own when it starts.
        const int nHave = split.m_nWorking + split.m_nQueued;
        const int nWant = std::min({MaxHelpersOf(run, settings, split.m_bBlack) - nHave, nUnclaimed - split.m_nQueued,
                                    split.m_nMaxTasks - split.m_nTasksGiven.load(std::memory_order_relaxed)});
        if (nWant <= 0) return;
        nTake = run.Reserve(nWant);
        if (nTake == 0) return;
        split.m_nQueued += nTake;
        split.m_nTasksGiven.fetch_add(nTake, std::memory_order_relaxed);
        split.m_nOutstanding.store(split.m_nWorking + split.m_nQueued, std::memory_order_release);
        // Statistics: the new helpers start now (a task queued earlier and not taken yet starts
        // no sooner, which only lengthens the virtual path).
        if (CollectThreadRunStats.load(std::memory_order_relaxed))
            split.m_nOpenVirtualUs = std::max(split.m_nOpenVirtualUs, VirtualNowUs());
    }
    // Outside the split's lock (the pool takes its own lock first, then the split's). A close
    // that began meanwhile revokes or waits for these tasks like any other.
    HelperPool().Submit(split, nTake);
}

// The split of a node that may have one (OpenSplit asked), once places are free.
[[gnu::noinline]] TMoveSplit* OpenSplitWithHelpers(TChessboard& node, int nCount, const TMove* pMoves, int nNext,
                                                   bool bBlackNode) {
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    TSplitRun* const pRun = static_cast<TSplitRun*>(td.m_pSplitRun);
    const TMoveSplitSettings& settings = MoveSplitSettings();
    if (nCount > int(std::tuple_size_v<decltype(TSharedMoveList::m_aMoves)>)) return nullptr;
    if (node.m_nMoves + 1 >= kSearchStackSize || &data.StackNode(node.m_nMoves + 1) != &node) return nullptr;
    if (data.m_State.m_ucStopFlag.load(std::memory_order_relaxed) != 0) return nullptr;
    const int nMaxHelpers = MaxHelpersOf(*pRun, settings, bBlackNode);
    const int nWant = std::min(nMaxHelpers, nCount - nNext - 1);
    if (nWant <= 0) return nullptr;
    const int nHelpers = pRun->Reserve(nWant);
    if (nHelpers == 0) return nullptr;
    // The tasks the split may hand out over its life: more than at the open where it may grow.
    const int nMaxTasks = settings.m_bGrowSplits ? std::max(nHelpers, MaxGrownHelpers(settings, bBlackNode)) : nHelpers;

    std::unique_ptr<TMoveSplit> pSplit;
    try {
        pSplit = std::make_unique<TMoveSplit>();
        pSplit->m_vHelpers.reserve(std::size_t(nMaxTasks));
    } catch (const std::bad_alloc&) {
        pRun->Release(nHelpers);
        return nullptr;
    }
    TMoveSplit& split = *pSplit;
    std::copy(pMoves, pMoves + nCount, split.m_list.m_aMoves.begin());
    split.m_list.m_nCount = std::uint8_t(nCount);
    split.m_list.m_nNext = std::uint8_t(nNext);
    split.m_bBlack = bBlackNode;
    split.m_node = node;
    split.m_state = td;
    split.m_bLayersHeldOff = AreOrderingLayersHeldOff();
    split.m_state.m_nPendingNodeCount = 0;
    split.m_state.m_nPendingRegisterHits = 0;
    split.m_pRun = pRun;
    split.m_pOwnerData = &data;
    split.m_pProblem = node.m_pProblem;
    split.m_nQueued = nHelpers;
    split.m_nOutstanding.store(nHelpers, std::memory_order_relaxed);
    split.m_nTasksGiven.store(nHelpers, std::memory_order_relaxed);
    split.m_nMaxTasks = nMaxTasks;
    if (CollectThreadRunStats.load(std::memory_order_relaxed)) split.m_nOpenVirtualUs = VirtualNowUs();
    pRun->m_nSplits.fetch_add(1, std::memory_order_relaxed);
    HelperPool().Submit(split, nHelpers);
    return pSplit.release();
}

// The search asks at every move of every node of a run that may share its list, and nearly
// always the node is too shallow or no place is free: those answers come from these few tests,
// before the frame of the split's set-up is built.
TMoveSplit* OpenSplit(TChessboard& node, int nCount, const TMove* pMoves, int nNext, bool bBlackNode) {
    const TSplitRun* const pRun = static_cast<const TSplitRun*>(node.m_pSearchData->m_State.m_Plain.m_pSplitRun);
    const TMoveSplitSettings& settings = MoveSplitSettings();
    if (!pRun || nCount - nNext < std::max(2, settings.m_nMinMovesLeft)) return nullptr;
    const int nMinPlies = bBlackNode ? settings.m_nMinBlackPlies : settings.m_nMinPlies;
    if (nMinPlies <= 0 || node.m_nMoves < nMinPlies) {
        // Below the usual depth only in the tail of the run, when many places are free.
        const int nMinTailPlies = bBlackNode ? settings.m_nMinTailBlackPlies : settings.m_nMinTailPlies;
        if (nMinTailPlies <= 0 || node.m_nMoves < nMinTailPlies) return nullptr;
        if (!InTail(*pRun, settings)) return nullptr;
    }
    if (pRun->Running() >= pRun->Budget()) return nullptr;
    return OpenSplitWithHelpers(node, nCount, pMoves, nNext, bBlackNode);
}

TSharedMoveList* SplitList(TMoveSplit& split) { return &split.m_list; }

// True when the thread that opened the split is being stopped.
[[nodiscard]] bool OwnerStopped(const TMoveSplit& split) noexcept {
    if (split.m_pOwnerData->m_State.m_ucStopFlag.load(std::memory_order_relaxed) >= 2) return true;
    return split.m_pProblem &&
           split.m_pProblem->Run().m_RunControl.IsStopRequestedFor(split.m_pOwnerData->m_State.m_Plain.m_nThreadNumber);
}

void CloseSplit(TMoveSplit& split, bool bAbandon, TMoveSplitFold& fold) {
    std::unique_ptr<TMoveSplit> pOwned(&split);
    TSplitRun& run = *split.m_pRun;
    {
        // No further helpers from here on (GrowSplit).
        std::lock_guard closing(split.m_mutex);
        split.m_bClosing = true;
    }
    // Tasks no helper took yet are not needed: the node has claimed every move it could.
    const int nRevoked = HelperPool().Revoke(split);
    std::unique_lock lock(split.m_mutex);
    split.m_nQueued -= nRevoked;
    run.Release(nRevoked);
    if (bAbandon) split.StopHelpersLocked();
    split.m_nOutstanding.store(split.m_nWorking + split.m_nQueued, std::memory_order_relaxed);
    if (const int nSpinUs = MoveSplitSettings().m_nCloseSpinUs; nSpinUs > 0 && split.m_nWorking + split.m_nQueued > 0) {
        // The last helpers often end within a few hundred microseconds: the node watches for
        // that on its own place before it sleeps (a sleeping thread takes long to run again).
        lock.unlock();
        (void)WatchYielding([&split] { return split.m_nOutstanding.load(std::memory_order_acquire) == 0; },
                        std::chrono::steady_clock::now() + std::chrono::microseconds(nSpinUs));
        lock.lock();
    }
    if (split.m_nWorking + split.m_nQueued > 0) {
        // The waiting node gives its place to a helper elsewhere.
        run.Release(1);
        while (split.m_nWorking + split.m_nQueued > 0) {
            split.m_cvDone.wait_for(lock, std::chrono::milliseconds(2));
            if (!split.m_bAbandoned && OwnerStopped(split)) split.StopHelpersLocked();
        }
        run.Enter();
    }
    if (CollectThreadRunStats.load(std::memory_order_relaxed)) {
        // The node goes on when its last helper ended.
        const std::uint64_t nNow = VirtualNowUs();
        const std::uint64_t nGoOn = split.m_nHelpersEndVirtualUs + VirtualWakeUpUs.load(std::memory_order_relaxed);
        if (split.m_nHelpersEndVirtualUs > nNow) {
            run.m_nCloseWaitUs.fetch_add(nGoOn - nNow, std::memory_order_relaxed);
            SetVirtualNowUs(nGoOn);
        }
    }
    fold = TMoveSplitFold{};
    if (bAbandon) return;
    if (split.m_bFailed) {
        for (const TSplitHelperRecord& rec : split.m_vHelpers)
            if (rec.m_bFailed) throw ChessException(rec.m_sError);
    }
    if (split.m_bMate) {
        fold.m_bMate = true;
        return;
    }
    if (split.m_bRefuted) {
        fold.m_bRefuted = true;
        fold.m_ucRefutation = split.m_ucRefutation;
        fold.m_nRepetitionPly = split.m_nRefutationRepetitionPly;
        return;
    }
    for (const TSplitHelperRecord& rec : split.m_vHelpers) {
        if (rec.m_bInterrupted) {
            fold.m_bInterrupted = true;
            continue;
        }
        const std::int8_t r = std::int8_t(rec.m_ucResult);
        if (r == -1) ++fold.m_nDoubtful;
        else if (r < 0) ++fold.m_nRepetitions;
        // The entries only grow along a line: the node keeps the largest its helpers met.
        fold.m_nRepetitionPly = std::max(fold.m_nRepetitionPly, rec.m_nRepetitionPly);
    }
}

}  // namespace

TMoveSplitSettings& MoveSplitSettings() noexcept {
    static TMoveSplitSettings s_settings;
    return s_settings;
}

std::uint64_t VirtualNowUs() noexcept {
    return std::uint64_t(std::int64_t(platform::ThreadCpuMicroseconds()) + t_nVirtualOffsetUs);
}

void SetVirtualNowUs(std::uint64_t nUs) noexcept {
    t_nVirtualOffsetUs = std::int64_t(nUs) - std::int64_t(platform::ThreadCpuMicroseconds());
}

TThreadRunStats LastThreadRunStats() {
    std::lock_guard lock(g_statsMutex);
    return g_lastStats;
}

void TSplitRun::PublishStats(std::uint64_t nNodes) const {
    TThreadRunStats stats;
    stats.m_nPrepCpuUs = m_nPrepCpuUs.load();
    stats.m_nWorkerCpuUs = m_nWorkerCpuUs.load();
    stats.m_nHelperCpuUs = m_nHelperCpuUs.load();
    stats.m_nVirtualEndUs = m_nVirtualEndUs.load();
    stats.m_nLongestFirstMoveUs = m_nLongestFirstMoveUs.load();
    stats.m_nLongestFirstMove = m_nLongestFirstMove.load();
    stats.m_nCloseWaitUs = m_nCloseWaitUs.load();
    stats.m_nSplits = m_nSplits.load();
    stats.m_nHelperJobs = m_nHelperJobs.load();
    stats.m_nServedJobs = m_nServedJobs.load();
    stats.m_nNodes = nNodes;
    stats.m_nKeyToEndUs = m_nKeyToEndUs.load();
    stats.m_nFutileWakeups = g_nFutileWakeups.load() - m_nFutileWakeupsAtStart;
    {
        std::lock_guard spansLock(m_spansMutex);
        stats.m_vFirstMoves = m_vSpans;
    }
    std::lock_guard lock(g_statsMutex);
    g_lastStats = stats;
}

TSplitRun::TSplitRun(int nBudget) noexcept
    : m_nFutileWakeupsAtStart(g_nFutileWakeups.load(std::memory_order_relaxed)), m_nBudget(nBudget) {
    // The shallowest nodes OpenSplit may share under the settings now: the usual depth or the
    // tail's, whichever is less (a colour whose both are off never asks).
    const TMoveSplitSettings& settings = MoveSplitSettings();
    const auto least = [](int nUsual, int nTail) {
        constexpr int kNever = kSearchStackSize;
        return std::min(nUsual > 0 ? nUsual : kNever, nTail > 0 ? nTail : kNever);
    };
    SetLeastSharedPlies(least(settings.m_nMinPlies, settings.m_nMinTailPlies),
                        least(settings.m_nMinBlackPlies, settings.m_nMinTailBlackPlies));
}

std::uint64_t TSplitRun::WallNowUs() noexcept {
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void TSplitRun::AddFirstMoveSpan(const TFirstMoveSpan& span) {
    std::lock_guard lock(m_spansMutex);
    m_vSpans.push_back(span);
}

int TSplitRun::Reserve(int nWant) noexcept {
    int n = m_nRunning.load(std::memory_order_acquire);
    for (;;) {
        const int nTake = std::min(nWant, m_nBudget - n);
        if (nTake <= 0) return 0;
        if (m_nRunning.compare_exchange_weak(n, n + nTake, std::memory_order_acq_rel)) return nTake;
    }
}

void TSplitRun::WorkerBegins() noexcept {
    if (m_nWorkersSearching.fetch_add(1, std::memory_order_acq_rel) == 0) HelperPool().RunSearches(true);
}

void TSplitRun::WorkerEnds() noexcept {
    if (m_nWorkersSearching.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        HelperPool().RunSearches(false);
        HelperPool().EndServing();
    }
}

namespace {

// The thread's own data for the split tasks it serves, kept for the thread's later runs and
// freed as the thread ends through a thread-specific key of the system (no thread-local object
// with a destructor, which the C library would register on first use with an allocation, and
// end the process when it failed).
thread_local TSearchThreadData* t_pServeData = nullptr;

// Every thread's data is also listed here, so that it is owned by something a leak check
// reaches while its thread lives (a thread's own storage is not scanned on every system).
std::mutex s_mxServeData;
std::vector<TSearchThreadData*> s_vServeData;

void FreeServeData(void* p) noexcept {
    {
        std::lock_guard lock(s_mxServeData);
        std::erase(s_vServeData, static_cast<TSearchThreadData*>(p));
    }
    delete static_cast<TSearchThreadData*>(p);
    t_pServeData = nullptr;
}

}  // namespace

void ServeSplitsWhileWorkersSearch(TSplitRun& run) {
    static const platform::TThreadEndKey s_key(&FreeServeData);
    if (run.WorkersSearching() == 0) return;
    if (!t_pServeData) {
        std::unique_ptr<TSearchThreadData> pData;
        try {
            pData = std::make_unique<TSearchThreadData>(nullptr);
        } catch (...) {
            return;  // no memory: the pool's threads take the tasks
        }
        try {
            std::lock_guard lock(s_mxServeData);
            s_vServeData.push_back(pData.get());
        } catch (...) {
            return;
        }
        if (!s_key.Set(pData.get())) {  // it could not be freed at the thread's end
            std::lock_guard lock(s_mxServeData);
            std::erase(s_vServeData, pData.get());
            return;
        }
        t_pServeData = pData.release();
    }
    HelperPool().Serve(run, *t_pServeData, MoveSplitSettings().m_nIdleSpinUs);
}

void InstallMoveSplit() noexcept {
    TMoveSplitHooks hooks;
    hooks.fnOpen = &OpenSplit;
    hooks.fnList = &SplitList;
    hooks.fnClose = &CloseSplit;
    hooks.fnGrow = &GrowSplit;
    SetMoveSplitHooks(hooks);
}

}  // namespace tarnwick
