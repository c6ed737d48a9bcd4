// The diagonal-rook shortcut: in a long problem where the White queen pins a Black rook standing
// next to the Black king on one diagonal, White often wins by a queen manoeuvre that only loses a
// tempo (the zugzwang triangle). The shortcut measures how soon White would mate if it could pass,
// makes sure no direct mate of that length plus three plies exists, records the pattern in the
// thread data and searches the node with SH_ZUGZWANGTRIANGLES on, which narrows White's moves to
// the queen's triangle and leaves every Black reply in the search.
//
// A mate it finds is a mate of the search it ran (the same quality as any mate of the heuristic
// pass: Black's replies are never narrowed by the triangle); it never says "no mate".
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move with search data. True: the pattern search proved a mate within the node's plies;
// the key move goes to *pOut when given (the thread's m_MatingMove holds the mate of the search's
// last mating node). The node's Heur and HeurParams are as they were on return; once the direct
// search found no mate, the thread's pattern record, its key square (the queen's square) and bit
// 0x200 of the node's traits word stay set for the search that follows.
// nReplyOrdering 0: the plain searches; 2: the light ordering of the best-defence analysis.
template <int nReplyOrdering = 0>
[[nodiscard]] bool TryDiagonalRookShortcut(TChessboard& node, TMove* pOut = nullptr);

// Its gates without any search: the cached squares valid, one White queen on a diagonal with the
// Black king, only Black rooks between them and the nearest one next to the king, more than 20
// plies, White not in check, not in the pass without heuristics, not inside the shortcut's own
// search, (after a Black promotion) the promoted man capturable, and neither of the node check's
// pawn-line and blocked-piece gates against it (when installed).
[[nodiscard]] bool IsDiagonalRookShortcutPosition(TChessboard& node) noexcept;

// The depth limit of the threat probe for a node of nPlies plies.
[[nodiscard]] constexpr int DiagonalRookProbeLimit(int nPlies) noexcept {
    const int c = (nPlies / 3) | 1;
    return c < 3 ? 4 : (c + 1 > 14 ? 14 : c + 1);
}
static_assert(DiagonalRookProbeLimit(21) == 8 && DiagonalRookProbeLimit(27) == 10 && DiagonalRookProbeLimit(45) == 14);

}  // namespace tarnwick
