#pragma once
// TEngineRun: what one run of the engine owns, apart from the problem it solves. The run-control
// word through which every search thread learns that it must pause, switch or stop; the counters
// and the progress the engine reports; the key sink and the question callbacks; the tables and the
// time limit; the flags that say how the run stands and how it ended.
//
// The caller owns it. A driver makes one before it starts the run's thread, so a stop or a pause
// asked for before the search starts is in the word the search reads, and lends it to the problem
// for the run (TChessProblem::Run; BeginDriverRun, or the engine's entry RunEngine for its call).
// The engine resets the counters and flags once a run, never the control word. A problem nobody
// lent a run to (a copy a run's step searches, a test's problem) uses one of its own.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"
#include "problem/lazy_array.h"
#include "problem/run_control_word.h"

namespace tarnwick {

class TChessProblem;
struct TChessboard;

// Stipulation limits: the node stack has 600 slots, so a search can use at most 599 plies.
inline constexpr int kNodeStackSize = 600;

// How the last run ended. "No solution" may be reported only for Complete.
enum class TRunCompletion : std::uint8_t { NotRun = 0, Complete = 1, Stopped = 2, Failed = 3 };

// Lent by a driver through m_pRunOverride for one run.
struct TRunSettingsOverride {
    std::int8_t m_nClearRegister = 1;    // read by the solve entry
    std::int8_t m_nForcedSafeMode = 0;   // > 0 forces m_bSafeMode
    std::int8_t m_nLevels = -1;          // multithreading levels, -1 none
    std::int8_t m_nSchedulerLevels = -1; // -1 none
    std::int64_t m_nThreads = 0;         // <= 0 none; INT64_MAX: the logical processor count
    std::int16_t m_nLFQMDepthMoves = -1; // quicker-mate depth in moves, -1 automatic
    std::int8_t m_nNoHeuristics = -1;    // >= 1: the root searches without special heuristics
    std::int8_t m_nNoDetection = -1;     // >= 1: no root of the run detects special heuristics
};

// The endgame tables one run of the engine reads (defined with the probes).
struct TTableSet;
// The tables a run chose for the problems it searches: the set it holds for its whole length,
// or none (a null set). A problem no run chose them for reads the process's enabled set.
struct TRunTables {
    std::shared_ptr<const TTableSet> m_pSet;
    bool m_bChosen = false;
    // The problem of the run itself: the problems its steps set up (a best defence's searches of
    // each reply) take these tables and report their progress as that run's.
    const TChessProblem* m_pRunProblem = nullptr;
};

// A problem's time limit that is the process's (SolveTimeLimitSeconds) rather than its own.
inline constexpr std::int32_t kProcessTimeLimit = -2;

// Solving control's slot of a problem being solved: found keys, readable without a lock.
struct TSolutionSlot {
    static constexpr std::size_t kCapacity = 256;
    std::atomic<std::uint32_t> m_nReserved{0};
    std::atomic<std::uint32_t> m_nWritten{0};
    std::array<TMove, kCapacity> m_aMoves{};
};

class TEngineRun {
public:
    using TSolutionsCallback = std::function<void(std::uint32_t nMove, const char* szMoveText,
                                                  std::uint32_t nProblemId, const wchar_t* szDescription)>;
    using TRunEventCallback = std::function<void(TChessProblem& problem, std::uint64_t nValue)>;
    using THeuristicsDialogCallback = std::function<bool(TChessProblem& problem, TChessboard& node)>;
    using TReplyOrderCallback = std::function<void(TChessboard& node)>;

    TEngineRun() = default;
    TEngineRun(const TEngineRun&) = delete;
    TEngineRun& operator=(const TEngineRun&) = delete;

    // ---- the driver's part: set before the run's threads start, left alone until they end ---
    TRunSettingsOverride* m_pRunOverride = nullptr;   // not owned
    // The tables the run's searches read, and its time limit in seconds (-1 none;
    // kProcessTimeLimit: the process's).
    TRunTables m_runTables;
    std::int32_t m_nTimeLimitSeconds = kProcessTimeLimit;
    TSolutionSlot* m_pSolutionSlot = nullptr;         // the key sink, not owned
    TSolutionsCallback m_fnSolutions;
    TReplyOrderCallback m_fnReplyOrder;
    THeuristicsDialogCallback m_fnHeuristicsDialog;
    TRunEventCallback m_fnRunEvent;
    std::uint64_t* m_pElapsed = nullptr;
    // The threads one split of a level may take at most, beside the budget of the thread that
    // splits: the count the run had before it took the engine's proposal of more threads, so that
    // its levels keep the width they had (0: no cap; a run's levels split up to its budget).
    std::int32_t m_nLevelThreadCap = 0;

    // ---- what the run found and how far it came -----------------------------------------------
    std::vector<TMove> m_vSolutions;                  // key moves found in this run
    std::atomic<std::uint8_t> m_nFinishedThreads{0};
    std::atomic<std::uint8_t> m_bMateFound{0};
    std::atomic<std::int16_t> m_nPending{0};          // online look-ups under way

    // Progress: the share of the run done (engine/state/run_control.h, StoreShareDone), from
    // the passes each first move went through out of the passes the run plans.
    std::atomic<std::uint64_t> m_nProgressCount{0};   // first-move searches counted
    std::uint64_t m_nProgressTotal = 0;               // relaxation pass total
    std::uint8_t m_nProgressFactor = 0;               // first-move count
    std::atomic<float> m_fProgressPercent{0.0f};
    // Per first move (in the root's order), the passes of the plan it went through, or
    // kShareMoveDecided once its verdict stands.
    static constexpr std::uint8_t kShareMoveDecided = 255;
    std::array<std::atomic<std::uint8_t>, 256> m_aucSharePasses{};
    // What a display outside the search threads reads while a root search runs (each run sets
    // them to 0 at its start): the root's first moves, how many of them have their verdict, and
    // the one a root search took last (a TMove's four bytes; 0 none yet).
    std::atomic<std::uint32_t> m_nRootFirstMoves{0};
    std::atomic<std::uint32_t> m_nDecidedFirstMoves{0};
    std::atomic<std::uint32_t> m_nSearchedFirstMove{0};
    // Heuristic states reported by relaxation steps (heuristic set, parameters).
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_setRelaxationStates;

    std::uint8_t m_bBruteForcePass = 0;
    std::uint8_t m_bAllSolutionsPass = 0;
    std::uint8_t m_bExtraLevel = 0;                   // cleared at the start of each solve

    // How the run stands (outside the run-control word).
    std::atomic<std::uint8_t> m_bStopped{0};          // last run ended by a stop
    std::atomic<std::uint8_t> m_bSolving{0};          // 1 for the duration of a run
    std::atomic<std::uint8_t> m_bDone{1};
    std::atomic<std::uint8_t> m_bTimedOut{0};         // a time limit stopped the run
    // The heuristics question of the run is open, and how long it stood open (ms) since the run's
    // clock started: the time limit allows for both.
    std::atomic<std::uint8_t> m_bHeuristicsDialogOpen{0};
    std::atomic<std::uint64_t> m_nDialogPauseMs{0};
    std::atomic<std::uint8_t> m_bThreadProposalMade{0};
    std::atomic<TRunCompletion> m_eCompletion{TRunCompletion::NotRun};
    std::string m_sCompletionError;                   // set before m_eCompletion = Failed

    // Tick counts: the run's start and its clock, and those of the relaxation's time-dependent
    // step: the start of the solve, of the pass, and the moment a thread of the solve first
    // reached each relaxation step (a stamp older than the solve's start is unset; each is
    // written once, first writer wins).
    std::uint64_t m_nStartTick = 0;
    std::uint64_t m_nClockTick = 0;
    std::atomic<std::uint64_t> m_nRunStartTick{0};
    std::atomic<std::uint64_t> m_nPassStartTick{0};
    TLazyArray<std::atomic<std::uint64_t>, 65> m_PassEndTicks;

    // Every search thread reads the run-control word at every node and writes the work counters
    // at shallow nodes: each gets a cache line of its own so the reads are not slowed by the writes.
    alignas(64) TRunControlWord m_RunControl;

    // Work counters of the searches; probes save and restore them.
    alignas(64) std::atomic<std::uint64_t> m_nNodeCounter{0};
    alignas(64) std::atomic<std::uint64_t> m_nAnalysisCounter{0};
    // Marks per ply (4.8 KB): made by the first search that writes one, see TLazyArray.
    TLazyArray<std::uint64_t, kNodeStackSize> m_aPlyCounterMarks;
    // The temporary register's answers the searches of the run took (nodes decided by a look-up),
    // added by each thread in batches; the progress panel shows it.
    std::atomic<std::uint64_t> m_nRegisterHits{0};
    // Keys proved under special heuristics that the search without them did not confirm.
    std::atomic<std::uint32_t> m_nUnconfirmedHeuristicKeys{0};

    // The default road's budget (engine/state/road_budget.h): the processor time of the searches
    // under special heuristics and of those without them (microseconds, every thread), the
    // allowance of the first per thread (0: no budget, nothing is given up) and the threads.
    alignas(64) std::atomic<std::uint64_t> m_nHeuristicWorkUs{0};
    std::atomic<std::uint64_t> m_nPlainWorkUs{0};
    std::atomic<std::uint64_t> m_nHeuristicLeadUs{0};  // per thread
    std::atomic<std::uint32_t> m_nRoadThreads{0};
    // The road's ordering layers are on: only its searches without heuristics that hold them off
    // count as the search without them.
    std::atomic<bool> m_bRoadLayers{false};
    // The first-move searches (root replies of a best defence) the budget gave up.
    std::atomic<std::uint32_t> m_nSearchesGivenUpByBudget{0};
    // The reply that last refuted a first move in a search without heuristics (a TMove's bits;
    // 0: none yet), which the first-move threads' searches without them try first
    // (ShareRootRefutation).
    std::atomic<std::uint32_t> m_uRootRefutation{0};
};

}  // namespace tarnwick
