// With a lone queen and bishop White cannot hold the Black king on the edge in the strict sense
// while it builds the net; the surround rule keeps the king boxed in without forbidding it the
// edge squares, so the forced-mate passes and the level search's quicker-mate ladder trade one
// for the other for the time of their own search.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// White's queens, rooks, bishops and knights are exactly one queen and one bishop.
[[nodiscard]] bool HasOnlyQueenAndBishop(const TChessboard& node) noexcept;

// Replaces SH_KEEPKINGONTHEEDGE by SH_ASSERTBLACKKINGSURROUNDED and recomputes HeurParams when
// no custom relaxation count is in force, the edge heuristic is set in its strict form (the
// thread's m_bStrictKingOnEdge) and White's officers are one queen and one bishop. True when
// the set was changed; otherwise nothing changes. The caller puts Heur and HeurParams back.
bool SwitchEdgeToSurroundForQueenBishop(TChessboard& node) noexcept;

}  // namespace tarnwick
