// Can Black's pawns still move? A pawn that cannot is often what keeps a Black piece walled in;
// a pawn that can capture is a resource of Black's. The tests read the node only; pins to the
// Black king are obeyed, en passant is judged exactly.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The Black pawn on nSq has a legal move: a push, a capture of a White man, or an en-passant
// capture right after White's double step beside it.
[[nodiscard]] bool CanBlackPawnMove(TChessboard& node, int nSq) noexcept;
// Some Black pawn can capture a White man (the king counted) without breaking a pin.
[[nodiscard]] bool CanSomeBlackPawnCapture(const TChessboard& node) noexcept;
// A Black officer of the guard list's root record stands beside a Black pawn that can move and
// that blocks its way (diagonally for a bishop, on the file or rank for a rook, anywhere next to
// a queen, a knight's jump away for a knight). False without a guard list or Black pawns.
[[nodiscard]] bool CanListedBlackPieceBeFreed(TChessboard& node) noexcept;

}  // namespace tarnwick
