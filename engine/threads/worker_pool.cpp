#include "engine/threads/worker_pool.h"

#include <system_error>
#include <utility>
#include <vector>

#include "engine/threads/level_node.h"
#include "engine/threads/thread_setup.h"

namespace tarnwick {

void TManualEvent::Set() {
    {
        std::lock_guard lock(m_mutex);
        m_bSet = true;
    }
    m_cv.notify_all();
}

void TManualEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_bSet = false;
}

bool TManualEvent::IsSet() const {
    std::lock_guard lock(m_mutex);
    return m_bSet;
}

bool TManualEvent::Wait(std::uint32_t nTimeoutMs) {
    std::unique_lock lock(m_mutex);
    if (nTimeoutMs == platform::kInfinite) {
        m_cv.wait(lock, [&] { return m_bSet; });
        return true;
    }
    return m_cv.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [&] { return m_bSet; });
}

TWorkerPool::~TWorkerPool() {
    std::vector<TWorkerRecord*> aAll;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [nId, pRec] : m_mapLive) {
            pRec->m_bStop = true;
            pRec->m_cvWake.notify_all();
        }
    }
    // Every worker ends its job (level nodes are gone by now) and sees the stop.
    for (auto& [nId, pRec] : m_mapLive) pRec->m_thread.Join();
    for (auto& [nId, pRec] : m_mapRetired) pRec->m_thread.Join();
}

std::uint64_t TWorkerPool::AcquireWorker(TLevelNode& levelNode, std::uint8_t nSlot, std::uint8_t nSlotCount,
                                         const std::shared_ptr<TManualEvent>& pDone, int nRootPlies) {
    std::unique_lock lock(m_mutex);
    if (!m_dqIdle.empty()) {
        TWorkerRecord& rec = *m_dqIdle.back();
        m_dqIdle.pop_back();
        rec.m_pLevelNode = &levelNode;
        rec.m_nSlot = nSlot;
        rec.m_nSlotCount = nSlotCount;
        rec.m_pDone = pDone;
        rec.m_bJobGiven = true;
        rec.m_cvWake.notify_all();
        return rec.m_nId;
    }
    // No idle worker: a new one, with the job set before its thread runs.
    const std::uint64_t nId = m_nNextId++;
    auto pNew = std::make_unique<TWorkerRecord>();
    TWorkerRecord* pRec = pNew.get();
    pRec->m_nId = nId;
    pRec->m_pLevelNode = &levelNode;
    pRec->m_nSlot = nSlot;
    pRec->m_nSlotCount = nSlotCount;
    pRec->m_pDone = pDone;
    pRec->m_bJobGiven = true;
    m_mapLive.emplace(nId, std::move(pNew));
    platform::TThreadOptions options;
    options.m_nStackBytes = SearchThreadStackBytes(nRootPlies);
    for (int nTry = 0; nTry < kCreateTries; ++nTry) {
        try {
            if (m_nFailCreations > 0) {
                --m_nFailCreations;
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            pRec->m_thread = platform::TThread([this, pRec] { WorkerLoop(*pRec); }, options);
            return nId;
        } catch (const std::system_error&) {
            lock.unlock();
            platform::SleepMs(1);
            lock.lock();
        }
    }
    // The job is refused: no worker could be started.
    m_mapLive.erase(nId);
    return 0;
}

bool TWorkerPool::ReturnToPoolLocked(TWorkerRecord& rec) {
    if (m_dqIdle.size() < kMaxIdleWorkers) {
        m_dqIdle.push_back(&rec);
        return false;
    }
    rec.m_bStop = true;
    auto it = m_mapLive.find(rec.m_nId);
    if (it != m_mapLive.end()) {
        m_mapRetired.emplace(rec.m_nId, std::move(it->second));
        m_mapLive.erase(it);
    }
    return true;
}

void TWorkerPool::WorkerLoop(TWorkerRecord& rec) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        rec.m_cvWake.wait(lock, [&] { return rec.m_bJobGiven || rec.m_bStop; });
        if (rec.m_bStop && !rec.m_bJobGiven) return;
        TLevelNode* pLevel = rec.m_pLevelNode;
        const std::uint8_t nSlot = rec.m_nSlot, nSlotCount = rec.m_nSlotCount;
        std::shared_ptr<TManualEvent> pDone = rec.m_pDone;
        lock.unlock();
        pLevel->RunSlotJob(nSlot, nSlotCount);
        // The done event comes after the level node's bookkeeping, so a waiting parent finds
        // the slot finished; after it the worker no longer touches the level node.
        pDone->Set();
        lock.lock();
        rec.m_bJobGiven = false;
        rec.m_pLevelNode = nullptr;
        rec.m_pDone.reset();
        if (rec.m_bStop || ReturnToPoolLocked(rec)) return;
    }
}

bool TWorkerPool::ReleaseWorkerHandle(std::uint64_t nId) {
    std::unique_ptr<TWorkerRecord> pRec;
    {
        std::lock_guard lock(m_mutex);
        if (m_mapLive.count(nId)) return false;
        auto it = m_mapRetired.find(nId);
        if (it == m_mapRetired.end()) return false;
        pRec = std::move(it->second);
        m_mapRetired.erase(it);
    }
    pRec->m_thread.Join();
    return true;
}

std::size_t TWorkerPool::IdleCount() const {
    std::lock_guard lock(m_mutex);
    return m_dqIdle.size();
}

std::size_t TWorkerPool::LiveCount() const {
    std::lock_guard lock(m_mutex);
    return m_mapLive.size();
}

void TWorkerPool::FailNextCreations(int n) {
    std::lock_guard lock(m_mutex);
    m_nFailCreations = n;
}

TWorkerPool& LevelWorkerPool() {
    static TWorkerPool s_pool;
    return s_pool;
}

}  // namespace tarnwick
