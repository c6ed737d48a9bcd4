// The online answer as the scorer of White's lists uses it. The answer is outside input: it may
// put the moves it claims to win first and give them its distances as a bonus; it narrows the list
// only in a pass with heuristics (whose "no mate" no pass with fewer heuristics trusts), never in
// the plain pass; and it never makes the node a mate (no count of proving moves comes from it): a
// claimed mate is a key only when the search proves it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/move_list_utils.h"
#include "online/tablebase_answer.h"

namespace tarnwick {

// Asks for the answer of the node's position (waiting as the client does); null when there is
// none. Tests install a fake; null restores the product's client (the process-wide online
// lookup, which stays silent while the online switch is off).
using TWhiteScorerOnlineClient = std::shared_ptr<const TablebaseAnswer> (*)(const TChessboard& node);
void SetWhiteScorerOnlineClient(TWhiteScorerOnlineClient fnClient) noexcept;

// The gate of the lookup: at most seven men, enough plies left for the White moves already
// played (2 x played + 13), and the levels of the options and the problem.
[[nodiscard]] bool IsWhiteScorerOnlineLookupDue(const TChessboard& node) noexcept;

// The answer's distance classes for the node, or none when the gate is shut or no answer came.
[[nodiscard]] TTablebaseMoves WhiteScorerOnlineClasses(const TChessboard& node);

// What the answer did to a list before it was scored: the list's count after it, and per list
// position the answer's distance to zeroing (255: none), applied when some move of the list was
// one the answer claims to win in time.
inline constexpr int kOnlineDtzCapacity = 512;
struct TOnlineListStep {
    int m_nCount = 0;
    bool m_bApplied = false;
    std::array<std::uint8_t, kOnlineDtzCapacity> m_aDtz;  // read only when applied, for the list's count
    TTablebaseMoves m_classes;  // empty: no answer
};

// The moves the answer claims to win within the node's plies, or to win or not to know about,
// go first in their order and take their distance to zeroing as score byte (*pApplied set). The
// others are removed when bNarrow is set; otherwise they follow in their order with score byte
// 255. No claimed move in the list: nothing changes. Returns the new count.
int FilterMovesByOnlineAnswer(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb,
                              bool bNarrow, bool* pApplied = nullptr);

// The online step of the scorer's entry, for a node the tables do not cover (bCovered: nothing
// happens): asks for the answer
// (when its gate is open), filters the list by it, records the distances, and where the answer
// states a mate length narrows the list further to the claimed winners (mates first). The list
// is narrowed only in a pass with heuristics.
[[nodiscard]] TOnlineListStep ApplyOnlineAnswerToList(const TChessboard& node, TMove* pMoves, int nCount, bool bCovered);

// Puts the answer's claimed winners first among the first nCount moves (claimed mates within the
// node's plies by length, then wins of unstated length); each group keeps its order and nothing
// is removed.
void OrderByOnlineClasses(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb);

}  // namespace tarnwick
