// The zugzwang-return test of the quicker-mate probes: the line answers a White move after which
// the position is a known zugzwang with a Black pawn move that the heuristics reject.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/search/main/move_list_utils.h"

namespace tarnwick {

// One entry of a problem's zugzwang-return map: the position after the White move (for a White
// pass the position itself) and the squares of the Black men whose moves lead back into it.
struct TZugzwangReturnEntry {
    std::array<std::uint8_t, sizeof(TChessboard)> m_aPosition{};
    TSquareList m_squares{};
};
// Keyed by the White move (from, to, promotion kind; the marks ignored).
using TZugzwangReturnMap = std::map<TMove, TZugzwangReturnEntry, TMoveOrder>;

// node: White to move, two plies below the root (its parent holds White's move, the node Black's
// answer). True when the map holds White's move and Black's answer starts on one of the listed
// squares. Allocates nothing.
[[nodiscard]] bool MatchesZugzwangReturnMove(const TChessboard& node, const TZugzwangReturnMap& map) noexcept;

}  // namespace tarnwick
