// White's moves that end on one square: captures of the man there, interpositions, promotions.
// The list is pseudo-legal (pins and the king's safety are the make-move's business).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White's moves onto nSq, written to pOut (room for 40); returns the count. In check only moves
// that can answer it: in double check, and in single check when nSq neither takes the checker nor
// stands between it and the White king, only the king's step onto nSq. Order: knights, bishops
// and queens on the diagonals, rooks and queens on the rank then the file, pawns (pushes, en
// passant, double steps, captures; promotions as queen, rook, bishop, knight), the king last.
std::uint8_t ListWhiteMovesToSquare(const TChessboard& node, int nSq, TMove* pOut) noexcept;

}  // namespace tarnwick
