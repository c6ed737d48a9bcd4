/*
 * Turns the child moves of one search node into jobs on pool workers and shares running time among
 * them. RunChildJobs clones the thread's search data into a slot and starts a worker, whose body
 * is RunSlotJob; the owning thread then alternates CollectResults, which picks a slot, and
 * WaitChild, which lets it run for a slice. Pausing goes through SetPaused and SetSlotPaused,
 * which write each job's stop flag and recurse into nested level nodes. LevelJobsSection is taken
 * before a node's m_csNode, and that order has to be kept. The destructor cancels the jobs and
 * waits for them before it frees their copies.
 */
#include "engine/threads/level_node.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "engine/search/main/find_mate.h"
#include "engine/search/main/search_thread_data.h"
#include "platform/system_info.h"
#include "engine/threads/thread_setup.h"
#include "engine/threads/worker_pool.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"

namespace tarnwick {

// Jobs started and not yet ended, over all nodes: RunChildJobs raises it before asking for a
// worker, RunSlotJob lowers it at its end.
std::atomic<std::uint32_t> RunningLevelJobs{0};
// Read from the system here, not from StartupMemoryStatus: the order of initialisation across
// files is not fixed.
std::atomic<std::uint32_t> MaxLevelJobs{MaxLevelJobsFor(platform::GetMemoryStatus().m_nTotalPhys)};
// Also counts the times the pool gave no worker, not just caught bad_alloc.
std::atomic<std::uint32_t> AllocationFailureCount{0};
// May be null, so callers load it once into a local and test and call that same value. The second
// argument can be null too.
std::atomic<TSearchStateHandoverCallback> SearchStateHandoverCallback{nullptr};

// Recursive because SetPaused holds it while SetSlotPaused locks it again, and PassDown can reach
// SetPaused of a nested node on the same thread. The local static is built on first use, so
// initialisation order across files does not matter.
std::recursive_mutex& LevelJobsSection() noexcept {
    static std::recursive_mutex s_section;
    return s_section;
}

namespace {

// Call this only from inside a catch handler: the bare throw rethrows the current exception to
// sort it by type, and without one it would end the program.
[[nodiscard]] std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const ChessException& e) {
        return e.GetText();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception in a level job";
    }
}

// Clamps d = S - k into the wait-unit tables.
[[nodiscard]] std::size_t WaitTableIndex(int d) noexcept { return std::size_t(std::clamp(d, 0, 8)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction.

TLevelNode::TLevelNode(TChessboard& node, TLevelNode* pParent, std::uint8_t nLeadingCount) {
    Init(node, pParent, nLeadingCount);
}

// The timing band is switched on after Init, because Init computes the same field from the
// distance and would overwrite it.
TLevelNode::TLevelNode(TChessboard& node, TLevelNode* pParent, std::uint8_t nLeadingCount, std::uint8_t nExtraCount) {
    Init(node, pParent, nLeadingCount);
    m_nExtraCount = nExtraCount;
    m_bTimingBand = true;
}

void TLevelNode::Init(TChessboard& node, TLevelNode* pParent, std::uint8_t nLeadingCount) {
    m_pNode = &node;
    m_pParent = pParent;
    m_nPly = node.m_nMoves;
    m_nRootPly = node.m_nRootMoves;
    m_nLeadingCount = nLeadingCount;
    // Without a problem the defaults stay, 0 scheduler levels and 1 multithreading level, and the
    // band below is then empty.
    if (const TChessProblem* pProblem = node.m_pProblem) {
        m_nSchedulerLevels = pProblem->m_nSchedulerLevels;
        m_nMultithreadingLevels = pProblem->m_nMultithreadingLevels;
    }
    const int S = m_nSchedulerLevels, L = m_nMultithreadingLevels, nDist = int(m_nRootPly) - int(m_nPly);
    // With L = 2 and S = 3 the band covers distances 3 to 8, since 2 < nDist <= 8.
    m_bTimingBand = 2 * (L - 1) < nDist && nDist <= 2 * (L + S - 1);
    const std::uint64_t nNow = platform::GetTickCount64();
    // Index 0 is the newest stamp. Both arrays start equal, and ActiveTimeSince settles such a tie
    // between pause and resume by the job's stop flag.
    for (std::size_t i = 0; i < m_aPauseStamps.size(); ++i) {
        m_aPauseStamps[i] = nNow - 500 - i;
        m_aResumeStamps[i] = nNow - 500 - i;
    }
    if (m_pParent) {
        // Retried until it succeeds, since a node missing from the parent's set would not be
        // reached when the parent pauses its children. Registration follows the field setup
        // because other threads can call SetPaused through the set from then on.
        for (;;) {
            try {
                std::lock_guard lock(m_pParent->m_csChildren);
                m_pParent->m_setChildren.insert(this);
                break;
            } catch (const std::bad_alloc&) {
                AllocationFailureCount.fetch_add(1);
                platform::SleepMs(0);
            }
        }
    }
}

TLevelNode::~TLevelNode() {
    m_bCancelled.store(true);
    {
        TSearchState& state = Data().m_State;
        std::lock_guard lock(state.m_csLevelNodes);
        auto it = state.m_mapLevelNodes.find(m_nPly);
        // Erased only if the entry still points here; a different node registered for the same ply
        // keeps its entry.
        if (it != state.m_mapLevelNodes.end() && it->second == this) state.m_mapLevelNodes.erase(it);
    }
    while (m_bSwitching.load()) platform::SleepMs(0);
    // The copies below may be freed only once the count is 0: RunSlotJob lowers it after its last
    // use of the job's data.
    for (;;) {
        Cancel();
        if (m_nRunning.load() == 0) break;
        platform::SleepMs(1);
    }
    for (TSlot& slot : m_aSlots) {
        if (slot.m_nWorker != 0) LevelWorkerPool().ReleaseWorkerHandle(slot.m_nWorker);
        if (slot.m_pJobRoot) {
            // The handover runs before FreeSearchData, while the job's state still exists.
            if (TSearchStateHandoverCallback fn = SearchStateHandoverCallback.load())
                fn(&slot.m_pJobRoot->m_pSearchData->m_State,
                   slot.m_pSourceNode ? &slot.m_pSourceNode->m_pSearchData->m_State : nullptr);
            FreeSearchData(*slot.m_pJobRoot);
            slot.m_pJobRoot.reset();
        }
    }
    if (m_pParent) {
        std::lock_guard lock(m_pParent->m_csChildren);
        m_pParent->m_setChildren.erase(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Run control.

std::int32_t TLevelNode::ThreadNumber() const noexcept { return Data().m_State.m_Plain.m_nThreadNumber; }

// The run state is loaded once, so the state and the thread selector belong together. With an
// effective switch ply of 11, a switch gives true at m_nPlies 9 and false at 11; a stop ignores
// the ply.
bool TLevelNode::RunStopsThread(std::int32_t nThread) const noexcept {
    const TChessProblem* pProblem = m_pNode->m_pProblem;
    if (!pProblem) return false;
    const TRunStateValue v = pProblem->m_RunControl.Load();
    if (v.m_eState != RunState::Switch && v.m_eState != RunState::Stop) return false;
    if (!v.Concerns(nThread)) return false;
    // A switch stops only the searches below its ply.
    return !(v.m_eState == RunState::Switch && pProblem->m_nPlies >= pProblem->GetEffectiveSwitchPly());
}

// A stop flag of 1 means paused and does not count as cancelled; 2 and above does.
bool TLevelNode::IsCancelled() const {
    return m_bCancelled.load() || Data().m_State.m_ucStopFlag.load() >= 2 || RunStopsThread(ThreadNumber());
}

// A job has its own thread number, so run control can stop it alone. Cancel shows up here through
// the flag value 2 it stores in running jobs.
bool TLevelNode::IsSlotCancelled(std::uint8_t nSlot) const {
    const TSlot& slot = m_aSlots[nSlot];
    if (slot.m_pJobRoot) {
        const TSearchThreadData& job = *slot.m_pJobRoot->m_pSearchData;
        if (job.m_State.m_ucStopFlag.load() >= 2 || RunStopsThread(job.m_State.m_Plain.m_nThreadNumber)) return true;
    }
    return Data().m_State.m_ucStopFlag.load() >= 2 || RunStopsThread(ThreadNumber());
}

// At each ancestor the lowest running slot decides: if it is paused the answer is false, whatever
// later slots do. Ancestors without a running slot are passed over, and a node without a parent
// gives true.
bool TLevelNode::IsOnLeadingLine() const {
    for (const TLevelNode* p = m_pParent; p; p = p->m_pParent) {
        const int n = p->m_nSlotCount.load();
        for (int i = 0; i < n; ++i) {
            if (!p->SlotRunning(i)) continue;
            if (p->m_aSlots[std::size_t(i)].m_bPaused.load()) return false;
            break;
        }
    }
    return true;
}

// Returns the lowest slot whose job has started and not finished, or -1. The loop can still find
// none with a nonzero count, because ApplySwitchRule marks a slot finished before its worker ends.
int TLevelNode::FindFreeSlot() const {
    if (m_nRunning.load() == 0) return -1;
    for (int i = 0; i < kLevelSlots; ++i)
        if (SlotRunning(i)) return i;
    return -1;
}

// Flags every running job before waiting for any, so they wind down together instead of one after
// another.
void TLevelNode::Cancel() {
    m_bCancelled.store(true);
    // The jobs return at their next poll; their own level nodes, destroyed on the way out,
    // cancel the jobs below them.
    for (int i = 0; i < kLevelSlots; ++i) {
        TSlot& slot = m_aSlots[std::size_t(i)];
        if (SlotRunning(i) && slot.m_pJobRoot) slot.m_pJobRoot->m_pSearchData->m_State.m_ucStopFlag.store(2);
    }
    // Finished slots are waited for as well, since the finished flag is set while the worker is
    // still inside RunSlotJob. Cancel may run repeatedly and relies on the event staying set.
    for (int i = 0; i < kLevelSlots; ++i) {
        TSlot& slot = m_aSlots[std::size_t(i)];
        if (!slot.m_bNotStarted.load() && slot.m_pDone) slot.m_pDone->Wait(platform::kInfinite);
    }
}

// ---------------------------------------------------------------------------------------------
// Jobs.

std::uint64_t TLevelNode::RunChildJobs(TChessboard& child, std::uint8_t nSlot, std::uint8_t nSlotCount) {
    if (nSlot >= kLevelSlots) return 0;
    if (RunningLevelJobs.load() >= MaxLevelJobs.load()) return 0;
    std::unique_lock lock(LevelJobsSection());
    // The section is released around each sleep because SetPaused needs it to resume the node;
    // sleeping with it held would block the very change awaited here.
    for (;;) {
        if (m_bCancelled.load()) return 0;
        if (m_bSwitching.load()) {
            lock.unlock();
            platform::SleepMs(1);
            lock.lock();
            continue;
        }
        const std::uint8_t ucBusy = Data().m_State.m_ucStopFlag.load();
        if (ucBusy == 0 && !m_bPaused.load()) break;
        if (ucBusy >= 2 || RunStopsThread(ThreadNumber())) return 0;
        lock.unlock();
        platform::SleepMs(10);
        lock.lock();
    }
    // Leading checks: the first slots whose moves give a double or discovered check.
    if (m_nLeadingCheckCount == nSlot && child.IsBlackInCheck()) {
        // Only an unbroken run of slots from 0 is counted. If slots 0 and 1 qualify and slot 2
        // does not, the count stays 2 and slot 3 is no longer examined. Asking again for a counted
        // slot does not count it twice.
        const std::uint8_t ucChecker = std::uint8_t(child.m_cBlackKingCheck);
        if (ucChecker == 64 || ucChecker != child.m_lastMove.m_to) ++m_nLeadingCheckCount;
    }
    TSlot& slot = m_aSlots[nSlot];
    // A slot holds one job at a time, and the child must sit at its own place in the thread's
    // stack, because the job's node is looked up below by the same index in the clone.
    if (slot.m_pJobRoot || &Data().StackNode(child.m_nMoves + 1) != &child) return 0;
    try {
        // The job's copy of the thread's stack: the child stands at the same place in it.
        const TChessboard* pThreadRoot = Data().m_State.m_Plain.m_pRootNode;
        auto pRoot = std::make_unique<TChessboard>(pThreadRoot ? *pThreadRoot : *m_pNode);
        // The copied board still points at the thread's own search data. Clearing the pointer
        // first means that if Clone throws, the discarded copy does not refer to it.
        pRoot->m_pSearchData = nullptr;
        pRoot->m_pSearchData = Data().Clone(pRoot.get()).release();
        TSearchState& state = pRoot->m_pSearchData->m_State;
        state.m_mapLevelNodes.clear();  // the job registers its own levels
        state.m_ucStopFlag.store(0);
        TSearchStatePlain& td = state.m_Plain;
        td.m_nLevelWorker = m_nPly;
        td.m_pParentState = &Data().m_State;
        td.m_pParentLink = Data().m_pNodeStack.get();
        // A number of its own lets run control address this job apart from the parent thread, as
        // RunStopsThread and ApplySwitchRule do.
        td.m_nThreadNumber = AcquireLevelThreadNumbers(1);
        td.m_bSearchInterrupted = 0;
        td.m_ucMoveHandOverMode = 0;
        slot.m_pDone = std::make_shared<TManualEvent>();
        slot.m_pJobNode = &pRoot->m_pSearchData->StackNode(child.m_nMoves + 1);
        slot.m_pSourceNode = &child;
        // Stored last: other methods take a set m_pJobRoot to mean that the slot's copy is
        // complete.
        slot.m_pJobRoot = std::move(pRoot);
    } catch (const std::bad_alloc&) {
        AllocationFailureCount.fetch_add(1);
        if (slot.m_pJobRoot) FreeSearchData(*slot.m_pJobRoot);
        slot.m_pJobRoot.reset();
        return 0;
    }
    // The prepared copy stays in the slot and the destructor frees it.
    if (m_bCancelled.load()) return 0;
    // Counters and flags are set before the worker is requested, because it may run and finish
    // before AcquireWorker returns. Its decrement would otherwise take the 8-bit count from 0 to
    // 255.
    m_nRunning.fetch_add(1);
    RunningLevelJobs.fetch_add(1);
    m_nLastStartedSlot = nSlot;
    m_nSlotCount.store(nSlotCount);
    slot.m_bNotStarted.store(false);
    const std::uint64_t nWorker = LevelWorkerPool().AcquireWorker(*this, nSlot, nSlotCount, slot.m_pDone, m_nRootPly);
    if (nWorker == 0) {
        // No worker: the slot is free again for the caller to search itself.
        slot.m_bNotStarted.store(true);
        // Undoes the start completely; with m_pJobRoot empty again, a later call can retry this
        // slot.
        m_nRunning.fetch_sub(1);
        RunningLevelJobs.fetch_sub(1);
        AllocationFailureCount.fetch_add(1);
        FreeSearchData(*slot.m_pJobRoot);
        slot.m_pJobRoot.reset();
        slot.m_pDone.reset();
        return 0;
    }
    slot.m_nWorker = nWorker;
    return nWorker;
}

// Runs on the worker's thread. Nothing may escape a noexcept function, so a search exception is
// kept as text and rethrown by WaitChild in the waiting thread.
void TLevelNode::RunSlotJob(std::uint8_t nSlot, std::uint8_t nSlotCount) noexcept {
    m_nSlotCount.store(nSlotCount);
    TSlot& slot = m_aSlots[nSlot];
    TChessboard& job = *slot.m_pJobNode;
    TSearchThreadData& data = *job.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    const TChessboard* pTop = &job;
    while (pTop->m_pParent) pTop = pTop->m_pParent;
    // The clone's root pointer is set to the top of the job's own chain, which RunChildJobs copies
    // when this job splits a level in turn.
    td.m_pRootNode = const_cast<TChessboard*>(pTop);
    std::uint8_t ucResult = kSlotPending;
    try {
        ucResult = FindMateBlackReplies(job);
    } catch (...) {
        // The text is written before the flags. WaitChild reads this plain string only after it
        // has seen m_bFinished.
        slot.m_sError = CurrentExceptionText();
        slot.m_bFailed.store(true);
    }
    FlushNodeCount(job);
    const bool bInterrupted = td.m_bSearchInterrupted != 0 || data.m_State.m_ucStopFlag.load() >= 2;
    // Stored as slot + 1, so 0 means none and slot 0 gives 1. Each later mating job overwrites it.
    if (ucResult == RESULT_MATE && !bInterrupted && !slot.m_bFailed.load()) m_nFirstMatingSlot.store(std::uint8_t(nSlot + 1));
    {
        // The lock keeps SetSlotPaused from changing a job that is just ending. m_bFinished is
        // stored after the result fields, so whoever sees it set finds them filled.
        std::lock_guard lock(m_csNode);
        slot.m_nPlyWord.store(td.m_ashRepetitionPly[std::size_t(job.m_nMoves)]);
        slot.m_bInterrupted.store(bInterrupted);
        slot.m_ucResult.store(ucResult);
        slot.m_bFinished.store(true);
        if (TSearchStateHandoverCallback fn = SearchStateHandoverCallback.load())
            fn(&data.m_State, td.m_nLevelWorker != 0 && m_pNode->m_pSearchData->m_State.m_Plain.m_nLevelWorker != 0
                                  ? nullptr
                                  : &m_pNode->m_pSearchData->m_State);
        // Comes after the callback, which is handed this state, and before the count drops, after
        // which the destructor may free it.
        data.m_State.ResetPlyTables();
        platform::SleepMs(0);
        m_nRunning.fetch_sub(1);
        RunningLevelJobs.fetch_sub(1);
    }
}

// ---------------------------------------------------------------------------------------------
// Waiting, time slices, pausing.

std::int16_t TLevelNode::GetWaitUnit(std::uint8_t nSlot) const {
    // Root ply 13, ply 5 and L = 2 give k = (8 + 2 - 4) >> 1 = 3. With S = 4 that is d = 1: base
    // 5, later 0, factor 7.
    const int k = std::int8_t((int(m_nRootPly) - int(m_nPly) + 2 - 2 * int(m_nMultithreadingLevels)) >> 1);
    const int S = m_nSchedulerLevels;
    const int nRunning = m_nRunning.load();
    std::int16_t nBase = 0, nLater = 0, nFactor = 1;
    if (k > S) {
        nBase = 6;
        nFactor = 1;
        nLater = nSlot < m_nExtraCount ? 2 : nRunning > 1 ? -1 : 2;
    } else {
        // d beyond the tables (more scheduler levels than they cover) takes their last entry.
        const std::size_t d = WaitTableIndex(S - k);
        nBase = kWaitBaseUnit[d];
        nLater = kWaitLaterUnit[d];
        nFactor = kWaitLeadingFactor[d];
    }
    bool bLowerRunning = false;
    for (int i = 0; i < nSlot && !bLowerRunning; ++i) bLowerRunning = SlotRunning(i);
    // The lowest running slot gets the full base unit; the smaller units apply to slots with a
    // running one before them.
    if (nRunning == 1 || nSlot == 0 || !bLowerRunning) return nBase;
    if (nSlot >= m_nLeadingCheckCount && nSlot >= m_nLeadingCount) return nLater;
    // Leading slots always get a positive unit: -1 becomes 1, 0 becomes 2, and 1 with factor 3
    // becomes 3.
    return nLater > 0 ? std::int16_t(nLater * nFactor) : nLater == 0 ? 2 : 1;
}

// Milliseconds since nStart during which the node was not paused, worked out from the stamps.
// WaitChild uses it so that time spent paused is not charged to a slice.
std::int32_t TLevelNode::ActiveTimeSince(std::uint64_t nStart, std::int32_t nSliceMs, std::uint8_t ucBusy) const {
    std::lock_guard lock(LevelJobsSection());
    const std::uint64_t P0 = m_aPauseStamps[0], R0 = m_aResumeStamps[0];
    if (R0 <= nStart) {
        // Not paused since nStart: the caller's wait has just run out, so the whole slice counts
        // as used.
        if (P0 < R0 || (P0 == R0 && ucBusy == 0)) return nSliceMs;
        if (P0 == R0) return 0;
        // Paused after the last resume. With nStart 2000 a pause at 5000 gives 3000; a pause at
        // 1500 gives -500, which WaitChild treats as 0.
        return std::int32_t(std::int64_t(P0) - std::int64_t(nStart));
    }
    const bool bRunning = R0 > P0 || (R0 == P0 && ucBusy == 0);
    const std::uint64_t nNow = platform::GetTickCount64();
    std::int64_t nSum = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint64_t nBegin = m_aResumeStamps[i];
        // While running, the newest run is still open, so older runs end at the pause one index
        // lower. Resumes 900 and 500, a pause at 700, now 1000 and nStart 600 give 100 + 100 =
        // 200.
        const std::uint64_t nEnd = bRunning ? (i == 0 ? nNow : m_aPauseStamps[i - 1]) : m_aPauseStamps[i];
        if (nBegin <= nStart) {
            if (nEnd > nStart) nSum += std::int64_t(nEnd - nStart);
            break;
        }
        if (nEnd > nBegin) nSum += std::int64_t(nEnd - nBegin);
    }
    return std::int32_t(std::min<std::int64_t>(nSum, INT32_MAX));
}

void TLevelNode::PauseRunningSlots() {
    std::lock_guard lock(LevelJobsSection());
    const int n = m_nSlotCount.load();
    for (int i = 0; i < n; ++i)
        if (SlotRunning(i) && !m_aSlots[std::size_t(i)].m_bPaused.load()) SetSlotPaused(std::uint8_t(i), true, false);
}

// Holds or resumes the whole node. Returns true only when a resume set a slot running; the loop
// stops there, since one slot runs at a time. Asking for the current state changes nothing and
// adds no stamp.
bool TLevelNode::SetPaused(bool bPause) {
    std::lock_guard lock(LevelJobsSection());
    if (m_bPaused.load() == bPause) return false;
    m_bSwitching.store(true);
    // Set before the slots are touched and, on resume, cleared after them, so a thread in
    // WaitChild sees the node as paused during the whole change.
    if (bPause) m_bPaused.store(true);
    bool bResult = false;
    for (int i = 0; i < kLevelSlots; ++i) {
        TSlot& slot = m_aSlots[std::size_t(i)];
        if (slot.m_bNotStarted.load()) {
            if (slot.m_pJobRoot) slot.m_pJobRoot->m_pSearchData->m_State.m_ucStopFlag.store(bPause ? 1 : 0);
            continue;
        }
        if (slot.m_bFinished.load()) continue;
        if (SetSlotPaused(std::uint8_t(i), bPause, true)) {
            bResult = true;
            break;
        }
    }
    auto& aStamps = bPause ? m_aPauseStamps : m_aResumeStamps;
    // Shifts the stamps one place and drops the oldest. The ranges overlap, so the copy has to run
    // from the back.
    std::copy_backward(aStamps.begin(), aStamps.end() - 1, aStamps.end());
    aStamps[0] = platform::GetTickCount64();
    if (!bPause) m_bPaused.store(false);
    m_bSwitching.store(false);
    return bResult;
}

bool TLevelNode::SetSlotPaused(std::uint8_t nSlot, bool bPause, bool bNodeWide) {
    std::lock_guard lock(LevelJobsSection());
    TSlot& slot = m_aSlots[nSlot];
    if (slot.m_bFinished.load() || !slot.m_pJobRoot) return false;
    if (!bNodeWide)
        while (m_bSwitching.load()) platform::SleepMs(0);
    bool bResult = false;
    {
        std::lock_guard nodeLock(m_csNode);
        // Checked again under m_csNode, because the job may have finished since the first test.
        if (slot.m_bFinished.load()) return false;
        std::atomic<std::uint8_t>& ucBusy = slot.m_pJobRoot->m_pSearchData->m_State.m_ucStopFlag;
        // Swaps the flag between 0 and 1 without undoing a stop. If Cancel stores 2 between load
        // and exchange, the exchange fails, cur becomes 2 and the loop ends.
        auto SetBusy = [&](std::uint8_t uc) {
            std::uint8_t cur = ucBusy.load();
            while (cur < 2 && !ucBusy.compare_exchange_weak(cur, uc)) {
            }
        };
        bool bOtherRunsUnpaused = false;
        const int n = m_nSlotCount.load();
        for (int i = 0; i < n && !bOtherRunsUnpaused; ++i)
            bOtherRunsUnpaused = i != nSlot && SlotRunning(i) && !m_aSlots[std::size_t(i)].m_bPaused.load();
        if (bNodeWide && !bPause) {
            if (m_bCancelled.load()) return false;
            // Resuming the node restores the earlier picture: a slot the scheduler had already
            // paused stays paused, and so does one that would run beside another.
            const bool bRun = !slot.m_bSavedPaused && !bOtherRunsUnpaused;
            slot.m_bPaused.store(!bRun);
            SetBusy(bRun ? 0 : 1);
            bResult = bRun;
        } else {
            if (bNodeWide) slot.m_bSavedPaused = slot.m_bPaused.load();
            if (m_bCancelled.load()) return false;
            // A single slot is not resumed while another runs unpaused, which is why WaitChild
            // calls PauseRunningSlots first.
            if (!(!bPause && bOtherRunsUnpaused)) {
                slot.m_bPaused.store(bPause);
                SetBusy(bPause ? 1 : 0);
                bResult = !bPause;
            }
        }
    }
    // Done after m_csNode is released, so nested levels can take their own locks without holding
    // up this node's finishing workers.
    PassDown(nSlot, bPause);
    if (bPause) {
        // Level nodes registered under this one hold as well.
        for (;;) {
            // Works on a copy, so children can register or leave during the calls. If the pointer
            // sum differs afterwards the set has changed and the pass repeats; children already
            // paused return at once.
            std::vector<TLevelNode*> aChildren;
            std::uintptr_t nSum = 0;
            {
                std::lock_guard childLock(m_csChildren);
                aChildren.assign(m_setChildren.begin(), m_setChildren.end());
                for (TLevelNode* p : aChildren) nSum += reinterpret_cast<std::uintptr_t>(p);
            }
            for (TLevelNode* p : aChildren) p->SetPaused(true);
            if (ChildSetChecksum() == nSum) break;
        }
    }
    return bResult;
}

void TLevelNode::PassDown(std::uint8_t nSlot, bool bPause) {
    TSlot& slot = m_aSlots[nSlot];
    if (!slot.m_pJobRoot) return;
    TSearchState& job = slot.m_pJobRoot->m_pSearchData->m_State;
    // The job's nearest own level node: the one of the largest ply below this level's.
    TLevelNode* pNearest = nullptr;
    // Polls instead of blocking, so that cancelling this node ends the attempt; after 4000 tries
    // it yields between polls.
    for (int nTry = 0;; ++nTry) {
        if (job.m_csLevelNodes.try_lock()) {
            // With entries at plies 3 and 5 and m_nPly 7, the step back from lower_bound gives 5.
            // If no ply is smaller there is nothing to pass down.
            auto it = job.m_mapLevelNodes.lower_bound(m_nPly);
            if (it != job.m_mapLevelNodes.begin()) pNearest = std::prev(it)->second;
            job.m_csLevelNodes.unlock();
            break;
        }
        if (m_bCancelled.load()) return;
        if (nTry >= 4000) platform::SleepMs(0);
    }
    if (pNearest && pNearest != this) pNearest->SetPaused(bPause);
}

std::uintptr_t TLevelNode::ChildSetChecksum() const {
    std::lock_guard lock(m_csChildren);
    std::uintptr_t n = 0;
    for (TLevelNode* p : m_setChildren) n += reinterpret_cast<std::uintptr_t>(p);
    return n;
}

void TLevelNode::ApplySwitchRule(std::uint8_t nSlot) {
    TChessProblem* pProblem = m_pNode->m_pProblem;
    TSlot& slot = m_aSlots[nSlot];
    if (!pProblem || !slot.m_pJobNode) return;
    const TRunStateValue v = pProblem->m_RunControl.Load();
    if (v.m_eState != RunState::Switch) return;
    const std::int32_t nJobThread = slot.m_pJobNode->m_pSearchData->m_State.m_Plain.m_nThreadNumber;
    // The job's ply is made odd before comparing, so 8 and 9 both match a switch ply of 9.
    if (pProblem->GetEffectiveSwitchPly() != (slot.m_pJobNode->m_nMoves | 1) || !v.Concerns(nJobThread)) return;
    {
        std::lock_guard lock(m_csNode);
        if (!slot.m_bFinished.load()) {
            slot.m_ucResult.store(kSlotSwitched);
            slot.m_bFinished.store(true);
        }
    }
    // Reached even if the job had finished by itself, so the matching switch request is completed
    // either way.
    pProblem->m_RunControl.FinishSwitch(v.m_nSelector);
}

std::uint8_t TLevelNode::WaitChild(std::uint8_t nSlot) {
    TSlot& slot = m_aSlots[nSlot];
    // Used for finished slots only. A failure is thrown before any result is looked at.
    auto Answer = [&]() -> std::uint8_t {
        if (slot.m_bFailed.load()) throw ChessException(slot.m_sError);
        // A job that was stopped answered nothing: the waiting search is interrupted too.
        if (slot.m_bInterrupted.load()) Data().m_State.m_Plain.m_bSearchInterrupted = 1;
        return slot.m_ucResult.load();
    };
    if (slot.m_bFinished.load()) return Answer();
    for (;;) {
        try {
            m_setWaited.insert(nSlot);
            break;
        } catch (const std::bad_alloc&) {
            AllocationFailureCount.fetch_add(1);
            platform::SleepMs(1);
        }
    }
    std::int16_t nUnit = 0;
    for (;;) {
        // Holds while the node or its own thread is paused; a cancelled slot ends the hold so that
        // its job can still be collected.
        while ((m_bPaused.load() || Data().m_State.m_ucStopFlag.load() == 1) && !IsSlotCancelled(nSlot))
            platform::SleepMs(10);
        nUnit = GetWaitUnit(nSlot);
        if (!slot.m_bPaused.load()) break;
        PauseRunningSlots();
        // Tested again under the section, since a pause may have arrived after the loop above. In
        // that case the outer loop starts over.
        std::lock_guard lock(LevelJobsSection());
        if ((!m_bPaused.load() && Data().m_State.m_ucStopFlag.load() != 1) || IsSlotCancelled(nSlot)) {
            SetSlotPaused(nSlot, false, false);
            break;
        }
    }
    // Unit 5 gives 5000 ms, 0 gives 300 ms and -1 gives 100 ms.
    std::int32_t nSlice = nUnit > 0 ? std::int32_t(nUnit) * 1000 : nUnit < 0 ? 100 : 300;
    std::uint64_t t0 = platform::GetTickCount64();
    bool bDone = slot.m_pDone->Wait(std::uint32_t(nSlice));
    while (!bDone && slot.m_ucResult.load() == kSlotPending && !slot.m_bFinished.load()) {
        const std::uint8_t ucBusy = slot.m_pJobRoot->m_pSearchData->m_State.m_ucStopFlag.load();
        const std::int32_t e = ActiveTimeSince(t0, nSlice, ucBusy);
        while (m_bPaused.load() && !IsSlotCancelled(nSlot)) platform::SleepMs(10);
        // A remainder of 30 ms or less counts as used up. If 1000 ms of a 3000 ms slice were spent
        // paused, e is 2000 and the wait goes on for another 1000.
        if (e + 30 >= nSlice) {
            SetSlotPaused(nSlot, true, false);
            // Credit matches the slice length: unit 3 adds 30, unit 0 adds 3, unit -1 adds 1.
            slot.m_nWaitCredit += nUnit >= 1 ? 10u * std::uint32_t(nUnit) : nUnit == 0 ? 3u : 1u;
            // The job may have finished while it was being paused; its answer is then taken
            // instead of reporting a spent slice.
            if (slot.m_ucResult.load() != kSlotPending || slot.m_bFinished.load()) break;
            PauseRunningSlots();
            ApplySwitchRule(nSlot);
            m_setWaited.erase(nSlot);
            return kSlotPending;
        }
        t0 = platform::GetTickCount64();
        nSlice -= std::max(e, 0);
        bDone = slot.m_pDone->Wait(std::uint32_t(std::max(nSlice, 1)));
    }
    while (!slot.m_bFinished.load()) platform::SleepMs(0);
    PauseRunningSlots();
    ApplySwitchRule(nSlot);
    m_setWaited.erase(nSlot);
    return Answer();
}

int TLevelNode::CollectResults(bool bApplyBudget) {
    for (std::uint8_t n : m_setWaited)
        if (m_aSlots[n].m_bFinished.load()) {
            // Erasing inside the loop works because the function returns at once and n is a copy.
            m_setWaited.erase(n);
            return n;
        }
    const int nRunning = m_nRunning.load();
    if (bApplyBudget && m_bTimingBand) {
        if (nRunning == 0) return -1;
        std::uint32_t m = UINT32_MAX;
        for (int i = 0; i < kLevelSlots; ++i)
            if (SlotRunning(i)) m = std::min(m, m_aSlots[std::size_t(i)].m_nWaitCredit);
        const int k = std::int8_t((int(m_nRootPly) - int(m_nPly) + 2 - 2 * int(m_nMultithreadingLevels)) >> 1);
        const int S = m_nSchedulerLevels;
        const std::uint32_t nLimit = k > S ? 6u : std::uint32_t(kWaitBaseUnit[WaitTableIndex(S - k)]);
        // Gives up when even the least-served running job has used one base slice: with a limit of
        // 5, from 50 credits on. If no slot is running, m is still the maximum and the result is
        // also -1.
        if (m >= 10 * nLimit) return -1;
    }
    std::lock_guard lock(m_csNode);
    int nBest = -1, nCount = 0, nOnly = -1;
    for (int i = 0; i < kLevelSlots; ++i)
        if (SlotRunning(i)) {
            ++nCount;
            nOnly = i;
        }
    if (nCount == 1) return nOnly;
    for (int i = 0; i < kLevelSlots; ++i) {
        if (!SlotRunning(i)) continue;
        if (nBest < 0) {
            nBest = i;
            continue;
        }
        const std::uint32_t w = (i < m_nLeadingCheckCount || i < m_nLeadingCount) ? 2 : 4;
        // A later slot takes over only if the best one has far more credit. With slot 0 best, slot
        // 1 at 10 credits and w = 4, slot 0 must exceed 10 * 5 = 50. The first slot that fails the
        // test ends the search.
        if (m_aSlots[std::size_t(nBest)].m_nWaitCredit > m_aSlots[std::size_t(i)].m_nWaitCredit * (std::uint32_t(i - nBest) + w))
            nBest = i;
        else
            break;
    }
    return nBest;
}

}  // namespace tarnwick
