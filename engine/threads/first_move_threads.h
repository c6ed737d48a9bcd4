// The root solve driver of a multithreaded run: SolveWithFirstMoveThreads publishes White's
// first moves in the table of a TSearchRoot and starts one worker thread per thread slot (at
// most 64). Each worker (TFirstMoveJob) takes the next undecided first move, proves or refutes
// mate after it on its own copy of the root and its own search data, and writes the outcome
// back; the driver waits under the time limit and collects the keys.
//
// Correctness contract of a run:
//   - a key is reported only when a worker proved the mate after it;
//   - "no solution" only when every first move was decided "no mate" (an interrupted search
//     decides nothing: its move stays open and the run ends Stopped);
//   - an exception in a worker never becomes "no mate": the worker ends Failed with the
//     error, the others are cancelled, and the run reports Failed with that error.
//
// The driver never writes the problem's run-control word to end its own workers: it cancels
// them through the stop flag of their search data, so a stop or pause that the user requested
// meanwhile is never overwritten and still reads as the user's.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "engine/threads/stop_signals.h"

namespace tarnwick {

class TChessProblem;
class TFirstMoveJob;

// States of a first move in the table.
inline constexpr std::int8_t kFirstMoveNotAnalysed = -2;  // 254: no worker took it yet
inline constexpr std::int8_t kFirstMoveOpen = -1;         // 255: analysed at some pass, undecided
inline constexpr std::int8_t kFirstMoveNoMate = 0;
inline constexpr std::int8_t kFirstMoveMate = 1;

// The root search record of one multithreaded run: the shared first-move table.
struct TSearchRoot {
    explicit TSearchRoot(TChessboard& root) noexcept : m_root(root) {}
    TSearchRoot(const TSearchRoot&) = delete;
    TSearchRoot& operator=(const TSearchRoot&) = delete;

    TChessboard& m_root;                  // the start position, with its search data and problem
    std::int16_t m_nCoreCount = 0;        // physical cores when the record was built
    std::int16_t m_nThreadCount = 1;      // workers to start (the driver clamps it to 64)
    // Guarded by m_lock while the workers run:
    TMoveList m_FirstMoves;               // unique: an equal move is appended once
    std::vector<std::int8_t> m_vStates;
    std::vector<std::uint8_t> m_vThreadCounts;  // workers analysing the move now
    std::vector<std::uint8_t> m_vPassCounts;    // passes started on the move
    bool m_bFinalPass = false;            // some worker reached the pass without heuristics
    bool m_bLastMoveReached = false;      // the last move was taken in the final pass
    bool m_bKeyProved = false;            // some first move is a key proved without heuristics
    // A run that ends at its first key: the next move, in list order (or m_vPlainOrder's), that
    // the workers of the pass without heuristics take before they pick by the passes (see Run).
    int m_nPlainCursor = 0;
    // The moves by the order of the road without heuristics, which the searches without them take
    // on a root of the road's budget (m_vPlainOrder[k]: the index of the k-th; m_vPlainRank the
    // other way round); both empty: list order.
    std::vector<int> m_vPlainOrder;
    std::vector<int> m_vPlainRank;
    [[nodiscard]] int PlainMoveAt(int nCursor) const noexcept {
        return m_vPlainOrder.empty() ? nCursor : m_vPlainOrder[std::size_t(nCursor)];
    }
    [[nodiscard]] int PlainCursorOf(int nMove) const noexcept {
        return m_vPlainRank.empty() ? nMove : m_vPlainRank[std::size_t(nMove)];
    }
    std::mutex m_lock;
    // The first-move searches at work, by the worker's thread number: the job, the move's index
    // and whether it is a search under heuristics that a pass without them follows for every
    // first move. A verdict on a move abandons the other searches of it, and a proved key the
    // searches under heuristics of that kind (their moves go to the pass without them at once).
    struct TSearchAtWork {
        TFirstMoveJob* m_pJob = nullptr;
        int m_nMove = -1;
        bool m_bAbandonOnKey = false;
        bool m_bUnderHeuristics = false;  // the search runs under special heuristics
    };
    std::array<TSearchAtWork, 64> m_aSearchesAtWork{};
    // Every job that entered its loop over the first moves, by thread number. In a run that
    // ends at its first key, the worker that proves it cancels the others here at once rather
    // than leaving that to the driver, which only looks every few milliseconds and on a busy
    // machine may wait longer still for a processor to look on.
    std::array<TFirstMoveJob*, 64> m_apJobs{};
    // A run that ends at its first key: the proofs without heuristics of mates found under them
    // at work now. While one is, the other workers take no first move and leave their places
    // to the proof's splits; m_cvProofs wakes them when the last proof ends.
    int m_nProofsAtWork = 0;
    std::condition_variable m_cvProofs;
    std::uint64_t m_nSecondCounter = 0;
    std::uint64_t m_nFirstMoveTotal = 0;
    std::uint32_t m_nPreviousThreadCount = 0;
};

// The open first move a worker whose node has taken nStep relaxation steps searches next (the
// root's lock held), -1 when none is left to it: the one with the fewest passes started among
// those with at least nStep (bFreeOnly: only those no worker searches now; bFromTheEnd: the
// list read from its end), else the open move no worker searches with the fewest passes, which
// the worker then searches at its own step. A worker leaves only when every open move is in the
// hands of another, which picks again once it gives the move back. nMostWorkers, when not 0: a
// move that many workers search already is not shared. bPlainOrder: the list read in the root's
// order without heuristics (m_vPlainOrder), for a worker of the pass without them.
[[nodiscard]] int PickFirstMoveForStep(const TSearchRoot& root, int nStep, bool bFreeOnly, bool bFromTheEnd,
                                       int nMostWorkers = 0, bool bPlainOrder = false) noexcept;

// Result of a job (the worker's end state).
enum class TFirstMoveJobResult : std::uint8_t { Running = 0, Mate = 1, NoMate = 2, Failed = 3 };

// One worker: its own copy of the root node with a cloned TSearchThreadData. The copy is made
// on the worker's own thread as the job starts (ThreadProc), so a run's workers copy the root at
// once instead of one after another on the driver; the root must not change until every started
// job ended.
class TFirstMoveJob {
public:
    TFirstMoveJob(TSearchRoot& root, std::int32_t nThreadNumber, int nThreadBudget, void* pSplitRun = nullptr);
    TFirstMoveJob(const TFirstMoveJob&) = delete;
    TFirstMoveJob& operator=(const TFirstMoveJob&) = delete;
    ~TFirstMoveJob();

    // The worker's loop over the shared first moves; true when this worker recorded a key.
    bool Run();
    // The thread body: the root copied, Run, then the per-ply tables reset and the finished
    // count raised. An exception of the searches ends the job Failed with its text (never "no
    // mate"); so does a copy the heap refuses.
    void ThreadProc() noexcept;
    // Copies the root with its search data (ThreadProc does it first; tests may call it on a
    // job they run themselves). Throws std::bad_alloc when the heap refuses.
    void Prepare();
    // Asks the worker and everything below it to return (its search data's stop flag); a job
    // that has not copied the root yet returns at once when it starts.
    void Cancel() noexcept;
    // Asks the worker to leave the first move it searches now without a verdict (its stop flag;
    // the worker then gives the move back and goes on with the next one). A Cancel stands over it.
    void AbandonMove() noexcept;

    [[nodiscard]] TFirstMoveJobResult Result() const noexcept { return m_eResult.load(std::memory_order_acquire); }
    [[nodiscard]] bool WasInterrupted() const noexcept { return m_bInterrupted.load(std::memory_order_acquire); }
    [[nodiscard]] const TMoveList& FoundMoves() const noexcept { return m_FoundMoves; }  // after the end
    [[nodiscard]] const std::string& Error() const noexcept { return m_sError; }         // after the end
    [[nodiscard]] TChessboard& Node() noexcept { return m_node; }  // after Prepare
    [[nodiscard]] std::int32_t ThreadNumber() const noexcept { return m_nThreadNumber; }
    // The processor time the job's thread spent on it so far, in microseconds; false before the
    // job started or when its thread's clock cannot be read. Read from the driver's thread.
    [[nodiscard]] bool ProcessorTimeSoFar(std::uint64_t& nUs) const noexcept;
    // True while the worker proves without heuristics a mate it found under them (read from the
    // driver's thread).
    [[nodiscard]] bool IsProvingAMate() const noexcept { return m_bProvingAMate.load(std::memory_order_relaxed); }

private:
    // The state the steps of Run share, and the steps (first_move_threads.cpp).
    struct TMoveLoop;

    TChessboard m_node{};
    TSearchRoot* m_pRoot;
    std::int32_t m_nThreadNumber;
    int m_nThreadBudget;
    void* m_pSplitRun;  // the run's split budget (TSplitRun), null without splits
    // The copied search data once Prepare made it (Cancel reads it from the driver's thread),
    // and a cancel that came first.
    std::atomic<TSearchThreadData*> m_pPublishedData{nullptr};
    std::atomic<bool> m_bCancelRequested{false};
    std::atomic<bool> m_bAbandonRequested{false};
    std::atomic<TFirstMoveJobResult> m_eResult{TFirstMoveJobResult::Running};
    std::atomic<bool> m_bInterrupted{false};
    std::atomic<bool> m_bProvingAMate{false};
    // The job's thread clock (platform::CurrentThreadCpuClock) and its reading as the job
    // started; the clock is stored last, 0 until then.
    std::atomic<std::uint64_t> m_nCpuClock{0};
    std::atomic<std::uint64_t> m_nCpuStartUs{0};
    TMoveList m_FoundMoves;
    std::string m_sError;
};

// Result byte of SolveWithFirstMoveThreads.
inline constexpr std::int8_t kThreadsKeyFound = 1;
inline constexpr std::int8_t kThreadsNoKey = 0;
inline constexpr std::int8_t kThreadsMissingHeuristics = 127;
// -N (1..127): the engine proposes N threads; nothing was searched.

struct TFirstMoveThreadsOutcome {
    std::int8_t m_cResult = kThreadsNoKey;
    TSearchCompletion m_eCompletion = TSearchCompletion::Complete;
    std::string m_sError;
    std::uint32_t m_uRootHeur = 0;  // the special heuristics chosen at the root (0: none)
    std::uint8_t m_ucRootEdgeForm = 0;  // the edge heuristic's form among them (EdgeHeuristicForm)
};

// The time limit of a run in seconds, -1 none (the value of interactive solving): the default of
// every problem whose own limit (TChessProblem::m_nTimeLimitSeconds) is kProcessTimeLimit.
inline std::atomic<std::int32_t> SolveTimeLimitSeconds{-1};
// A problem of at most five plies, and any run that ends at its first key, starts its second
// worker only after the first has searched alone for this many milliseconds (most short
// problems and many keys are found by then, and starting many threads costs more than they
// save); 0 starts every worker at once.
inline std::atomic<std::uint32_t> ShortRunHeadStartMs{20};
// After its job a worker's thread stays awake this many microseconds, watching for the next
// run's jobs (a collection solved problem after problem); 0: it sleeps at once.
inline std::atomic<std::uint32_t> WorkersAwakeAfterRunUs{5000};
// Printing of the console progress line ("<id>... <n> sec(s)...") while the driver waits.
inline std::atomic<bool> PrintDriverProgress{false};

// Solves the problem of root.m_root for nPlies (odd) with root.m_nThreadCount workers and
// appends the keys to solutions (never removes any). bAllowThreadProposal: the first call of
// a run may answer with a thread-count proposal instead (plies > 13 only). pTimedOut (may be
// null) is set when the time limit ended the run. Returns when every worker has ended.
// Failures of the set-up (no memory) come back as Failed; nothing is thrown.
[[nodiscard]] TFirstMoveThreadsOutcome SolveWithFirstMoveThreads(TSearchRoot& root, int nPlies, TMoveList& solutions,
                                                                 bool bAllowThreadProposal, bool* pTimedOut);

// Threads the pool of first-move workers started over the process (tests): the workers of a
// run at the default priority come from that pool, and a later run reuses its idle threads.
[[nodiscard]] std::uint64_t PooledWorkerThreadsStarted() noexcept;

// The mate search of RunEngine (engine_entry.h) with request.m_nThreads (two or more) first-move
// workers, on a problem it did not refuse, between the run's start and its end: appends the keys
// to solutions and sets the outcome's completion, root heuristics, error and thread proposal.
// Throws what fails before the workers start.
void SearchMateWithThreads(TChessProblem& problem, const TSolveRequest& request, TMoveList& solutions,
                           TSolveOutcome& outcome);

}  // namespace tarnwick
