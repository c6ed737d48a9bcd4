// Small routines of the White node: the test that picks the king-on-the-edge retry, and two
// re-orderings of White's candidate list.
#pragma once

#include <set>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/move_list_utils.h"

namespace tarnwick {

// True only when the thread allows the retry, Black's last move took its king from an inner
// square to the edge, no queen or rook is on the board, Black has exactly one bishop and no
// knight (or no minor man at all while the one-colour mode hides one), White has at most one
// bishop with valid cached squares, two bishops of the two sides stand on squares of different
// colours, and the Black king has no flight square.
[[nodiscard]] bool ShouldTryKingKeptOnEdge(TChessboard& node);

// The Black node's pre-test of the same retry, on the position after White's move: Black's king
// had come from an inner square and White's king now steps onto the first rank under a Black
// pawn, closing in to king distance 2, with no flight square left for the Black king; or the
// conditions above hold for Black's king move seen from this position.
[[nodiscard]] bool IsKingPawnSpecialCase(TChessboard& child);

// The node searched once more with the Black king held on the edge (the strict form), and with
// the kings-near rule when White has at most two minor pieces and no queen or rook: a mate found
// so is a mate; anything else gives 0. Heur, HeurParams and the strict flag are restored.
[[nodiscard]] TSearchResult FindMateWithKingKeptOnEdge(TChessboard& node);

// Puts every legal move of the set that the list lacks in front of the list (set order, each
// insertion at index 0); returns the new count. The list has room for every legal move.
[[nodiscard]] int AddPreferredSecondMovesToFront(TChessboard& node, TMove* pMoves, int nCount,
                                                 const std::set<TMove, TMoveOrder>& preferred);

// Moves each of the given queen moves (at most two, from, to and promotion bits compared) that
// stands in the list after index 0 to index 0, shifting the moves before it back by one.
void MoveZugzwangTriangleMovesToFront(TMove* pMoves, int nCount, const TMove* pQueenMoves, int nQueenMoves);

// White's ordinary list at a node that still shows the thread's queen-rook pattern (recorded by
// the diagonal-rook shortcut): the queen's triangle moves go to the front. Only the order
// changes; nothing happens without a recorded pattern or without the pattern's hooks.
void MoveZugzwangTriangleMovesToFront(TChessboard& node, TMove* pMoves, int nCount);

}  // namespace tarnwick
