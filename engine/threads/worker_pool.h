// The worker pool of the level jobs: threads that stay alive between jobs. A job is one slot of
// a TLevelNode (the child position after one White move, proved or refuted by
// FindMateBlackReplies on its own copy of the search data). The pool hands a job to an idle
// worker and wakes it, or starts a new worker when none is idle; a worker that finished goes
// back to the pool, up to 512 idle workers, and retires when more are idle.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/threads.h"

namespace tarnwick {

class TLevelNode;

// A manual-reset event: set stays set until reset; waiters see it at once.
class TManualEvent {
public:
    void Set();
    void Reset();
    [[nodiscard]] bool IsSet() const;
    // True when set within nTimeoutMs (platform::kInfinite: no limit).
    bool Wait(std::uint32_t nTimeoutMs);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bSet = false;
};

// One worker: owned by the pool, used by one job at a time.
struct TWorkerRecord {
    TLevelNode* m_pLevelNode = nullptr;
    std::uint8_t m_nSlot = 0;
    std::uint8_t m_nSlotCount = 0;
    bool m_bJobGiven = false;            // guarded by the pool's mutex
    bool m_bStop = false;                // guarded by the pool's mutex: retire
    std::uint64_t m_nId = 0;             // the pool's name of the worker (never 0)
    std::shared_ptr<TManualEvent> m_pDone;  // the level node's done event of the slot
    std::condition_variable m_cvWake;    // wakes the idle worker (with m_bJobGiven or m_bStop)
    platform::TThread m_thread;
};

class TWorkerPool {
public:
    static constexpr std::size_t kMaxIdleWorkers = 512;
    static constexpr int kCreateTries = 3;

    TWorkerPool() = default;
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;
    // Retires every idle worker and waits for all workers.
    ~TWorkerPool();

    // Hands the job (level node, slot) to a worker and returns the worker's id, or 0 when no
    // worker could be started (after a few tries); nRootPlies sizes a new worker's stack.
    [[nodiscard]] std::uint64_t AcquireWorker(TLevelNode& levelNode, std::uint8_t nSlot, std::uint8_t nSlotCount,
                                              const std::shared_ptr<TManualEvent>& pDone, int nRootPlies);
    // A level node lets go of a worker it used: a retired worker's thread is joined and
    // forgotten (once, by the first level node that lets go of it). True when that happened.
    bool ReleaseWorkerHandle(std::uint64_t nId);

    [[nodiscard]] std::size_t IdleCount() const;
    [[nodiscard]] std::size_t LiveCount() const;
    // Test seam: fails the next n thread creations.
    void FailNextCreations(int n);

private:
    void WorkerLoop(TWorkerRecord& rec);
    // Under m_mutex: back to the idle deque, or retire (true).
    bool ReturnToPoolLocked(TWorkerRecord& rec);

    mutable std::mutex m_mutex;
    std::deque<TWorkerRecord*> m_dqIdle;
    std::map<std::uint64_t, std::unique_ptr<TWorkerRecord>> m_mapLive;
    std::map<std::uint64_t, std::unique_ptr<TWorkerRecord>> m_mapRetired;
    std::uint64_t m_nNextId = 1;
    int m_nFailCreations = 0;
};

// The process's pool of level workers.
[[nodiscard]] TWorkerPool& LevelWorkerPool();

// One priority step lower (the program's priority values: 15, 2, 1, 0, -1, -2, -15).
[[nodiscard]] constexpr int LowerThreadPriority(int nPriority) noexcept {
    switch (nPriority) {
    case 15: return 2;
    case 2: return 1;
    case 1: return 0;
    case 0: return -1;
    case -1: return -2;
    case -2: return -15;
    case -15: return -15;
    default: return nPriority;
    }
}

}  // namespace tarnwick
