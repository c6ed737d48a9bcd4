// FindMate level nodes: FindMate runs the child moves of its first levels as jobs. A TLevelNode
// holds one such level: up to 248 child slots (one per White move, in move order), each proved
// or refuted by FindMateBlackReplies on a worker of the pool with its own copy of the search
// data; a time-slicing scheduler (the parent's thread waits for one slot at a time, lets that
// job run for a slice measured in seconds and pauses the others); and the links that carry
// cancellation and pausing to every job below, through nested level nodes.
//
// Pause and stop reach a job only through its search data's stop flag: 1 holds its Black
// nodes (10 ms sleeps), 2 makes it return. A job's answer is trusted only when the job was
// neither cancelled nor stopped (its data not marked interrupted); a job whose search threw
// ends failed, and the level reports the failure instead of any answer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/chessboard.h"

namespace tarnwick {

class TManualEvent;
struct TSearchThreadData;

inline constexpr int kLevelSlots = 248;
inline constexpr std::uint8_t kSlotPending = 254;   // result of a job not finished
inline constexpr std::uint8_t kSlotSwitched = 255;  // finished early by a switch request

// Globals shared by all level nodes.
extern std::atomic<std::uint32_t> RunningLevelJobs;
extern std::atomic<std::uint32_t> MaxLevelJobs;          // physical memory in MiB x 20 / 100
extern std::atomic<std::uint32_t> AllocationFailureCount;
using TSearchStateHandoverCallback = void (*)(void* pOldState, void* pNewState);
extern std::atomic<TSearchStateHandoverCallback> SearchStateHandoverCallback;
// MaxLevelJobs from the physical memory (bytes).
[[nodiscard]] constexpr std::uint32_t MaxLevelJobsFor(std::uint64_t nPhysicalBytes) noexcept {
    return std::uint32_t((nPhysicalBytes >> 20) * 20 / 100);
}

// The wait-unit tables, indexed by d = S - k (scheduler levels minus the level's distance).
inline constexpr std::array<std::int16_t, 9> kWaitBaseUnit{3, 5, 11, 17, 21, 25, 35, 55, 83};
inline constexpr std::array<std::int16_t, 9> kWaitLaterUnit{-1, 0, 1, 2, 3, 5, 8, 13, 21};
inline constexpr std::array<std::int16_t, 9> kWaitLeadingFactor{10, 7, 3, 2, 2, 2, 2, 2, 2};

class TLevelNode {
public:
    // node: the White-to-move node whose moves are split (it has search data and a problem).
    TLevelNode(TChessboard& node, TLevelNode* pParent, std::uint8_t nLeadingCount);
    // The same with the extra count set and the timing band on.
    TLevelNode(TChessboard& node, TLevelNode* pParent, std::uint8_t nLeadingCount, std::uint8_t nExtraCount);
    TLevelNode(const TLevelNode&) = delete;
    TLevelNode& operator=(const TLevelNode&) = delete;
    // Cancels every job still running below, waits for them and frees their copies.
    ~TLevelNode();

    // Starts the job of one child (the node after the slot's White move, in the parent
    // thread's stack). Returns the worker's id, or 0 when no job was started (job budget
    // used up, level cancelled, no worker, no memory).
    std::uint64_t RunChildJobs(TChessboard& child, std::uint8_t nSlot, std::uint8_t nSlotCount);
    // The body a worker runs for a slot.
    void RunSlotJob(std::uint8_t nSlot, std::uint8_t nSlotCount) noexcept;

    // Waits for the slot: its result byte, or kSlotPending when its time slice ran out.
    // Throws ChessException when the job failed.
    [[nodiscard]] std::uint8_t WaitChild(std::uint8_t nSlot);
    // The slot to wait for next, or -1.
    [[nodiscard]] int CollectResults(bool bApplyBudget);
    [[nodiscard]] std::int16_t GetWaitUnit(std::uint8_t nSlot) const;
    [[nodiscard]] std::int32_t ActiveTimeSince(std::uint64_t nStart, std::int32_t nSliceMs, std::uint8_t ucBusy) const;
    bool SetPaused(bool bPause);
    bool SetSlotPaused(std::uint8_t nSlot, bool bPause, bool bNodeWide);
    void PauseRunningSlots();
    [[nodiscard]] std::uintptr_t ChildSetChecksum() const;

    [[nodiscard]] int FindFreeSlot() const;
    void Cancel();
    [[nodiscard]] bool IsCancelled() const;
    [[nodiscard]] bool IsSlotCancelled(std::uint8_t nSlot) const;
    [[nodiscard]] bool IsOnLeadingLine() const;

    // Read access for the searches and tests.
    [[nodiscard]] bool IsSlotFinished(std::uint8_t nSlot) const noexcept { return m_aSlots[nSlot].m_bFinished.load(); }
    [[nodiscard]] std::uint8_t SlotResult(std::uint8_t nSlot) const noexcept { return m_aSlots[nSlot].m_ucResult.load(); }
    [[nodiscard]] bool SlotTrusted(std::uint8_t nSlot) const noexcept { return !m_aSlots[nSlot].m_bInterrupted.load(); }
    [[nodiscard]] std::uint32_t SlotWaitCredit(std::uint8_t nSlot) const noexcept { return m_aSlots[nSlot].m_nWaitCredit; }
    [[nodiscard]] std::uint8_t RunningCount() const noexcept { return m_nRunning.load(); }
    [[nodiscard]] std::uint8_t LeadingCheckCount() const noexcept { return m_nLeadingCheckCount; }
    [[nodiscard]] std::uint8_t FirstMatingSlot() const noexcept { return m_nFirstMatingSlot.load(); }
    [[nodiscard]] bool TimingBand() const noexcept { return m_bTimingBand; }

private:
    struct TSlot {
        std::unique_ptr<TChessboard> m_pJobRoot;   // owns the job's copy of the search data
        std::uint64_t m_nWorker = 0;
        std::shared_ptr<TManualEvent> m_pDone;
        std::atomic<bool> m_bNotStarted{true};
        std::atomic<bool> m_bPaused{false};
        std::atomic<bool> m_bFinished{false};
        bool m_bSavedPaused = false;
        TChessboard* m_pJobNode = nullptr;         // the node the job searches (in the copy)
        TChessboard* m_pSourceNode = nullptr;      // the child in the parent thread's stack
        std::atomic<std::uint8_t> m_ucResult{kSlotPending};
        std::atomic<bool> m_bInterrupted{false};   // the job's answer is no verdict
        std::atomic<bool> m_bFailed{false};
        std::string m_sError;
        std::uint32_t m_nWaitCredit = 0;           // tenths of a second of used slices
        std::atomic<std::uint16_t> m_nPlyWord{0};
    };

    void Init(TChessboard& node, TLevelNode* pParent, std::uint8_t nLeadingCount);
    [[nodiscard]] TSearchThreadData& Data() const noexcept { return *m_pNode->m_pSearchData; }
    [[nodiscard]] std::int32_t ThreadNumber() const noexcept;
    [[nodiscard]] bool RunStopsThread(std::int32_t nThread) const noexcept;
    [[nodiscard]] bool SlotRunning(int i) const noexcept {
        return !m_aSlots[std::size_t(i)].m_bNotStarted.load() && !m_aSlots[std::size_t(i)].m_bFinished.load();
    }
    void ApplySwitchRule(std::uint8_t nSlot);
    void PassDown(std::uint8_t nSlot, bool bPause);

    mutable std::mutex m_csNode;              // the slot states against the finishing workers
    TChessboard* m_pNode = nullptr;
    TLevelNode* m_pParent = nullptr;
    std::set<TLevelNode*> m_setChildren;
    mutable std::mutex m_csChildren;
    std::uint16_t m_nPly = 0;
    std::uint16_t m_nRootPly = 0;
    std::atomic<std::uint8_t> m_nSlotCount{0};
    std::atomic<std::uint8_t> m_nRunning{0};
    std::atomic<std::uint8_t> m_nFirstMatingSlot{0};
    std::uint8_t m_nLastStartedSlot = 0;
    std::uint8_t m_nSchedulerLevels = 0;
    std::uint8_t m_nExtraCount = 0;
    std::uint8_t m_nMultithreadingLevels = 1;
    bool m_bTimingBand = false;
    std::atomic<bool> m_bCancelled{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bSwitching{false};
    std::uint8_t m_nLeadingCheckCount = 0;
    std::uint8_t m_nLeadingCount = 0;
    std::array<std::uint64_t, 9> m_aPauseStamps{};
    std::array<std::uint64_t, 9> m_aResumeStamps{};
    std::set<std::uint8_t> m_setWaited;
    std::array<TSlot, kLevelSlots> m_aSlots;
};

// Serialises every pause, resume and time reading of all level nodes (re-entrant).
[[nodiscard]] std::recursive_mutex& LevelJobsSection() noexcept;

}  // namespace tarnwick
