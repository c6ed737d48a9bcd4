// The first-move worker loops of the forced-mate passes. A loop decides, for one White first
// move (the thread data's m_FFMFirstMove), whether it forces mate from the thread's search root
// under the thread's pass: it builds the pass level's candidate list, finds the move in it,
// plays it, and answers every Black reply with the level search of its tuple.
//
// FindMateWithScheduler<P,V,L,Q> is one template over the pass level P (0-9), the verification
// group V (+1, 0, -1), the moves log L (0, 1) and the quicker-mate bound Q (9 at P 0-6, 11 at
// P 7-9, or 32767); 120 instances. SelectFindMateWithScheduler picks the V group from the
// thread's settings, DispatchFindMateWithScheduler<V,L> the instance from the pass level and the
// sign of the problem's quicker-mate depth.
//
// Results: 1 the move is proved to mate (under the pass's heuristics), 0 it is not proved. A 0
// is never a refutation; the loop never answers 1 because of a run-control request. It serves
// switches on its own levels (a node leaves with 0 for a switch above it, and a switch left
// for a thread of its split is ended after the search below returns), which writes the
// run-control word back to "run"; it never writes a stop.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The tuple of a worker-loop instance.
struct TWorkerTuple {
    std::uint8_t FFMPassLevel = 0;
    std::int8_t VerifyHeuristics = 0;
    std::uint8_t bLogMoves = 0;
    std::int16_t m_shLookForQuickerMateDepth = 9;
    friend constexpr bool operator==(const TWorkerTuple&, const TWorkerTuple&) = default;
};

// The depth-limited quicker-mate bound of a pass level.
[[nodiscard]] constexpr std::int16_t LimitedQuickerMateBound(int nPassLevel) noexcept {
    return nPassLevel <= 6 ? 9 : 11;
}

template <std::uint8_t P, std::int8_t V, std::uint8_t L, std::int16_t Q>
[[nodiscard]] TSearchResult FindMateWithScheduler(TChessboard& node, std::uint16_t nDepth);

// The instances, by verification group and moves log: X(P, V, L, Q) for every pass level with
// the depth-limited bound and with 32767.
#define TARNWICK_WORKER_LEVEL(X, P, V, L) X(P, V, L, ((P) <= 6 ? 9 : 11)) X(P, V, L, 32767)
#define TARNWICK_WORKER_GROUP(X, V, L)                                                                     \
    TARNWICK_WORKER_LEVEL(X, 0, V, L) TARNWICK_WORKER_LEVEL(X, 1, V, L) TARNWICK_WORKER_LEVEL(X, 2, V, L) \
    TARNWICK_WORKER_LEVEL(X, 3, V, L) TARNWICK_WORKER_LEVEL(X, 4, V, L) TARNWICK_WORKER_LEVEL(X, 5, V, L) \
    TARNWICK_WORKER_LEVEL(X, 6, V, L) TARNWICK_WORKER_LEVEL(X, 7, V, L) TARNWICK_WORKER_LEVEL(X, 8, V, L) \
    TARNWICK_WORKER_LEVEL(X, 9, V, L)
#define TARNWICK_FOR_EACH_WORKER_TUPLE(X)                                                  \
    TARNWICK_WORKER_GROUP(X, 1, 0) TARNWICK_WORKER_GROUP(X, 1, 1) TARNWICK_WORKER_GROUP(X, 0, 0) \
    TARNWICK_WORKER_GROUP(X, 0, 1) TARNWICK_WORKER_GROUP(X, -1, 0) TARNWICK_WORKER_GROUP(X, -1, 1)

#define TARNWICK_DECLARE_WORKER(P, V, L, Q) \
    extern template TSearchResult FindMateWithScheduler<P, V, L, Q>(TChessboard&, std::uint16_t);
TARNWICK_FOR_EACH_WORKER_TUPLE(TARNWICK_DECLARE_WORKER)
#undef TARNWICK_DECLARE_WORKER

template <std::int8_t V, std::uint8_t L>
[[nodiscard]] TSearchResult DispatchFindMateWithScheduler(TChessboard& node);

[[nodiscard]] TSearchResult SelectFindMateWithScheduler(TChessboard& node, bool bLogMoves);

// The V group the selection takes for a thread: +1 when VerifyHeuristics is 1 or the preliminary
// pass or the custom cycle runs, 0 for VerifyHeuristics 0, else -1.
[[nodiscard]] std::int8_t SelectWorkerGroup(std::int8_t cVerify, std::uint8_t bPreliminary, std::uint8_t bCustom) noexcept;

using TWorkerLoopFn = TSearchResult (*)(TChessboard& node, std::uint16_t nDepth);
struct TWorkerLoopRow {
    TWorkerTuple m_tuple;
    TWorkerLoopFn m_fn = nullptr;
};
// Every instance with its tuple (120 rows).
[[nodiscard]] std::span<const TWorkerLoopRow> WorkerLoopInstances() noexcept;

// Test seam: called with the tuple of every worker loop that starts (null: none).
using TWorkerLoopObserver = void (*)(const TWorkerTuple& tuple);
void SetWorkerLoopObserver(TWorkerLoopObserver fn) noexcept;
// Told each time a worker loop of the wide levels tries the level-2 search of its assigned move
// after White took Black's queen, with whether that search proved the move.
using TTopFallbackObserver = void (*)(const TWorkerTuple& tuple, bool bMate);
void SetTopFallbackObserver(TTopFallbackObserver fn) noexcept;

// Fills the root drivers' hook (engine/search/forced_mate_worker_hooks.h). Repeat calls do
// nothing more.
void InstallWorkerLoops();

// The repetition rule of the worker and level searches: x (just made, with a parent) repeats an
// earlier position of its line with the same side to move, reached by reversible moves only;
// the first earlier node with the same board and Black castling state decides, and it counts
// only with non-zero plies of the same parity, at most the problem's plies.
[[nodiscard]] bool IsRepetitionInLine(const TChessboard& x) noexcept;

// Stores a worker root that was proved to mate into the temporary register, as a mate within
// its own remaining plies (at most 0xFFFD), unless the run is being stopped, the board alone
// does not identify the position, or the problem is too short to keep worker results.
void StoreProvedWorkerNode(TChessboard& node);

}  // namespace tarnwick
