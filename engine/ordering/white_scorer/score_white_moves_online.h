// The online answer as the scorer of White's lists uses it. The answer is outside input: it may
// put the moves it claims to win first, but it never removes a move and never makes the node a
// mate (no count of proving moves comes from it); a claimed mate is a key only when the search
// proves it.
#pragma once

#include <memory>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/search/main/move_list_utils.h"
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

// Puts the answer's claimed winners first among the first nCount moves (claimed mates within the
// node's plies by length, then wins of unstated length); each group keeps its order and nothing
// is removed.
void OrderByOnlineClasses(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb);

}  // namespace tarnwick
