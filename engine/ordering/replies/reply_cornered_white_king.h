// A Black man coming close to a White king hemmed in on the edge: the reply that may build a
// mating net against White (or a check Black keeps) comes a little earlier. Ordering only.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The man on (f, r) is near the White king by its kind: the Black king two steps away; a Black
// pawn, an empty square or a White man within two files and up to two ranks above the king; a
// Black knight within three steps (not three and three); a rook or queen beside the king or
// reaching its neighbourhood along a free file or rank; a bishop or queen close on the king's
// file or rank, or reaching its neighbourhood along a free diagonal walk.
[[nodiscard]] bool IsBlackPieceNearWhiteKing(const TChessboard& b, int f, int r) noexcept;

// A square next to the White king holds a Black man (not the king) that the king can take: Black
// does not guard it with the king's square emptied. Such a capture is a way out the count of free
// neighbour squares leaves out. The board is as it was on return.
[[nodiscard]] bool TestWhiteKingNeighbourhood(TChessboard& b) noexcept;

// node: Black to move; child: after the reply to nTo. A change of the fine score (-1 or 0): the
// White king on the edge with fewer than two free neighbours, the moved man near it, the king
// without a capture way out, the man not simply taken (after a discovered check: not beside the
// king or guarded there), and the reply a check or one that leaves Black a check to escape by,
// while White has no check Black cannot answer by taking. Not in the scorer's reduced mode.
[[nodiscard]] int CorneredWhiteKingTerm(TChessboard& child, int nTo, bool bReduced) noexcept;

}  // namespace tarnwick
