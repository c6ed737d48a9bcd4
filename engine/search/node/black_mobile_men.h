// Which Black men can move at all, the position where only a Black rook or queen can, and the
// unblocking heuristic's test whether Black's last move stepped next to a guarded piece that is
// still walled in where it stood at the root.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The Black men (the king included) with at least one legal move, their squares appended to
// pList when one is given (the caller clears it). With White to move, asked after a White pass.
int ListMobileBlackMen(TChessboard& node, TSquareList* pList);
// Black's only mobile man is a rook or a queen and the Black king has no flight square.
[[nodiscard]] bool IsOnlyBlackRookOrQueenMobile(TChessboard& node);
// Black's last move ended next to a guarded piece on a square that piece could have stepped to,
// every guarded piece still stands on its listed square (the node's guarded squares are brought
// up to date on the way), and every one is walled in by Black men. False without a guard list.
[[nodiscard]] bool LastMoveTouchesDLFUSquare(TChessboard& node) noexcept;

}  // namespace tarnwick
