// Level threads: a level search splits the White-move loop of one node over up to 64 threads.
// The spawner gives each thread its own copy of the node and of the search data, hands the
// node's moves out through one TSharedMoveList (every thread takes the next untried move),
// waits, and folds the results into one result for the node. The threads run the FindMateLevel
// instance of the spawner's tuple (FindMateMultithreadingLevelThreadProcFFM and the dispatch
// table). The plain search (FindMate) shares its lists through the move split instead
// (engine/threads/move_split.h), whose helpers stay alive between splits.
//
// Results of a split (8-bit, read as signed):
//   1     a thread proved a mate
//   0     no thread found a mate, every move was searched
//   -3    some thread met a repetition; the folded per-ply word is stored at the node's plies
//   0x80  the node was not split (nothing started, or nothing that could be searched): the
//         caller searches the node itself
// A stopped split returns 0 with the spawning thread's data marked interrupted (its answer is
// no verdict). A split whose thread failed (an exception, a tuple without an instance) never
// answers: the spawner rethrows the failure as ChessException after every thread has ended.
//
// Stops travel down the thread tree, never through the shared run-control word: the spawner
// sets the stop flag of each child's search data (2 stop, 1 hold), and a child that is a
// spawner itself passes it on. So no stop, pause or switch of the user is overwritten.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "core/chessboard.h"
#include "engine/state/search_thread_data.h"
#include "engine/threads/level_tuples.h"

namespace tarnwick {

inline constexpr std::uint8_t kSplitNotMade = 0x80;
inline constexpr int kMaxLevelThreads = 64;

// One FindMateLevel instance: (node, move budget) -> 1 mate proven, 0 not proven.
using TFindMateLevelFn = TSearchResult (*)(TChessboard& node, std::uint16_t nDepth);

// The dispatch table of the level threads: one row per tuple of kLevelTuples (level_tuples.h),
// filled at start-up by RegisterFindMateLevelInstances. A tuple outside the set is an error with
// the text "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for <parameter>",
// the parameter checked in the order pass level (named bAllowExceptions), VerifyHeuristics,
// m_shLookForQuickerMateDepth; a tuple of the set whose row is still empty names the tuple.
struct TFindMateLevelRow {
    TLevelTuple m_tuple;
    TFindMateLevelFn m_fn = nullptr;
};
void RegisterFindMateLevelInstance(const TFindMateLevelRow& row) noexcept;
void RegisterFindMateLevelInstances(std::span<const TFindMateLevelRow> rows) noexcept;
// The instance of a tuple; throws std::runtime_error with the error text when there is none.
[[nodiscard]] TFindMateLevelFn SelectFindMateLevelInstance(const TLevelTuple& tuple);
// The same without the error: null when the tuple has no instance.
[[nodiscard]] TFindMateLevelFn FindFindMateLevelInstance(const TLevelTuple& tuple) noexcept;
// Removes every row (tests).
void ClearFindMateLevelInstances() noexcept;

// The record of one level thread. The spawner owns it; the thread writes only its result,
// depth word, state and failure, and the spawner reads them after the state turned 0.
struct TLevelThreadParams {
    TChessboard* m_pRootCopy = nullptr;     // owned node carrying the thread's cloned search data
    TChessboard* m_pSearchNode = nullptr;   // the clone's copy of the spawning node
    std::atomic<std::int8_t> m_cResult{-2};
    std::atomic<std::uint16_t> m_nDepthWord{0};
    // -1 created and waiting, -2 leave without searching, 1 go, 0 finished.
    std::atomic<std::int8_t> m_cState{-1};
    std::uint32_t m_nThreadId = 0;
    std::int32_t m_nThreadNumber = -1;
    TSharedMoveList* m_pSharedList = nullptr;
    TLevelTuple m_tuple;
    std::int16_t m_nUnwindPly = 0;          // an unwind request that reached the thread's top
    std::int8_t m_cUnwindValue = -2;
    std::atomic<bool> m_bFailed{false};     // the search threw: m_sError says why
    std::atomic<bool> m_bInterrupted{false};  // the search returned because of a stop
    std::string m_sError;

    TLevelThreadParams() = default;
    TLevelThreadParams(const TLevelThreadParams&) = delete;
    TLevelThreadParams& operator=(const TLevelThreadParams&) = delete;
    ~TLevelThreadParams();
};

// The thread procedure (the body of each level thread); returns 1.
int FindMateMultithreadingLevelThreadProcFFM(TLevelThreadParams& record) noexcept;
// Runs the record's tuple on its search node with the move budget 32767 (the thread's search
// may split again). Throws the dispatch table's error for a tuple without an instance.
[[nodiscard]] TSearchResult DispatchFindMateLevel(TLevelThreadParams& record);

namespace detail {
struct TSplitRequest {
    TLevelTuple m_tuple;
};
// Test seam: the thread creation of the split fails for thread index n (once); -1 never.
void FailLevelThreadCreationAt(int n) noexcept;
// The one body of every spawner instance.
[[nodiscard]] TSearchResult SpawnSplit(const TSplitRequest& request, TChessboard& node, std::uint8_t nMoveCount,
                                       const TMove* pMoves);
}  // namespace detail

// The spawner of one FindMateLevel tuple (node: White to move, inside the calling thread's
// node stack; pMoves: its nMoveCount moves). See the result table above.
template <std::uint8_t P, std::int8_t V, std::uint8_t L, std::uint8_t T, std::uint8_t D, std::int16_t Q>
[[nodiscard]] TSearchResult SpawnLevelThreads(TChessboard& node, std::uint8_t nMoveCount, const TMove* pMoves) {
    detail::TSplitRequest request;
    request.m_tuple = {P, V, L, T, D, Q};
    return detail::SpawnSplit(request, node, nMoveCount, pMoves);
}

}  // namespace tarnwick
