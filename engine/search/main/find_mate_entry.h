// FindMateEntry: the top of the main mate search for one position with White to move. It finds
// the key moves (White's first moves that force mate within the given plies) in passes over the
// first moves and reports each one when it is found.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

class TChessProblem;

// How a search ended. The result byte alone cannot say it: a stopped search has searched only
// part of the first moves, so its "no key" is no verdict. "No solution" may be reported only
// for Complete.
enum class TSearchCompletion : std::uint8_t { Complete, Stopped, Failed };

// Result bytes of FindMateEntry.
inline constexpr std::uint8_t kEntryKeyFound = 1;          // a key was found (or enough of them)
inline constexpr std::uint8_t kEntryNoKey = 0;             // no key recorded in any pass
inline constexpr std::uint8_t kEntryPrepared = 0xFF;       // m_bPrepareOnly: prepared, nothing searched
inline constexpr std::uint8_t kEntryMissingHeuristics = 0x7F;  // the problem demands heuristics not detected
inline constexpr std::uint8_t kEntryHandOverDeep = 0xFC;   // hand over to the first-move threads
// Hand-over of the forcing moves to the first-move threads with nMarked (2 to 127) first moves of
// few answers marked: the byte of -nMarked (0x81 to 0xFE).
[[nodiscard]] constexpr std::uint8_t EntryHandOverOfMarked(int nMarked) noexcept {
    return std::uint8_t(-(nMarked < 127 ? nMarked : 127));
}
static_assert(EntryHandOverOfMarked(2) == 0xFE && EntryHandOverOfMarked(200) == 0x81);

struct TFindMateEntryResult {
    std::uint8_t m_ucResult = kEntryNoKey;
    TSearchCompletion m_eCompletion = TSearchCompletion::Complete;
};

// Raised at entry and lowered at every exit of a root search.
inline std::atomic<std::int64_t> RunningSearchThreads{0};
inline std::atomic<std::int64_t> ActiveRootSearches{0};

// How a call of FindMateEntry searches; every switch off by default.
struct TFindMateEntryOptions {
    bool m_bMayHandOver = false;     // a deep root may be handed over to the first-move threads
    bool m_bFreshRegister = false;   // the register is cleared first (when the options allow it)
    bool m_bPrepareOnly = false;     // the root is prepared (its heuristics chosen), nothing searched
    bool m_bReportEnd = false;       // the end of the run is reported through the key callback
    std::uint8_t m_ucFirstPass = 1;  // the first pass's search type: 1 under special heuristics, 2 without
};

// pNode: the root (White to move) with its search data and problem; nPlies: 2n - 1 for a mate in
// n (written into the node's remaining plies); pSolutions receives every key found, in order.
// Exceptions of the callees pass through (the counters are lowered on the way out).
[[nodiscard]] TFindMateEntryResult FindMateEntry(TChessboard* pNode, std::int32_t nPlies, TMoveList* pSolutions,
                                                 const TFindMateEntryOptions& options = {});

// The search of the Black node after a first move, as both root drivers (this entry and the
// first-move threads) run it: the moves-log instance when bLogMoves is set. Tests put a stand-in
// in FirstMoveReplySearchStandIn to give answers the plain search cannot give yet (undecided
// ones); null, as in every run of the product, means the search itself.
using TFirstMoveReplySearch = TSearchResult (*)(TChessboard& child);
inline std::atomic<TFirstMoveReplySearch> FirstMoveReplySearchStandIn{nullptr};
[[nodiscard]] TSearchResult SearchFirstMoveReplies(TChessboard& child, bool bLogMoves);

// A first move proved a key by a narrowed search (special heuristics, the diagonal-rook
// shortcut) may rest on a Black reply the narrowing refused: both root drivers search it again as
// plain chess (no heuristics, the pass without them) and count it only on a mate. The node's Heur,
// HeurParams and search type are as they were on return. A move the make-move refuses is no key
// (RESULT_NO_MATE); an interrupted search leaves td.m_bSearchInterrupted set.
[[nodiscard]] TSearchResult ProveFirstMoveWithoutHeuristics(TChessboard& node, const TMove& move, bool bLogMoves);

// The one rule for a first move whose answer in the pass without heuristics is undecided
// (doubtful, or bound to a repetition of the line above): it is searched once more as plain
// chess, without booking repetitions, and that answer stands (anything but mate: not a key).
// node: the root; nIndex: the move's place in the root list. A move the make-move refuses is no
// key (RESULT_NO_MATE).
[[nodiscard]] TSearchResult SearchUndecidedFirstMoveAgain(TChessboard& node, const TMove& move, int nIndex,
                                                          bool bLogMoves);

// The bucket count of the temporary register for a one-thread run of the problem: by its depth,
// but never below 0x80000 from the four-movers on. A run of a five- or six-mover stores millions
// of results, and a table of 0x4000 buckets makes every probe walk long sorted buckets; a two- or
// three-mover stores a few hundred, and making, walking and freeing the 4 MiB table of 0x80000
// took longer than its whole search (the count changes no answer, only the speed). Runs with
// threads keep the depth's own count (see the first-move threads).
[[nodiscard]] std::uint32_t RegisterBucketCount(const TChessProblem& problem) noexcept;

// Removes from the moves every move equal to one of the solution list (same from, to and
// promotion kind), keeping the order; returns the new count.
int RemoveSolutionMoves(const TChessboard& node, int nCount, TMove* pMoves, const TMoveList& solutions);
// The number of moves with the few-answers mark (bit 7 of the promotion byte) and a non-zero score.
[[nodiscard]] std::uint8_t CountFewAnswerMoves(const TChessboard& node, int nCount, const TMove* pMoves);

}  // namespace tarnwick
