// The White moves that land on one square: captures of the man there, interpositions and
// promotions onto it. A quick scan outward from the square instead of a full generation, for the
// candidate generators and the move trial that ask "who can get there?".
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Writes the White moves ending on nSq to pOut (room for 64) and returns their number. Order:
// knights, the sliders (queen, bishops, rooks from the cached squares; otherwise the diagonals
// from the square, then its rank and file), pawns (a promotion four times: queen, rook, bishop,
// knight; en passant included), the king last. With White in check only moves that can answer
// the check are listed: a king step in double check; in single check a capture of the checker, an
// interposition, a king step, or the en-passant capture of a checking pawn. Pseudo-legal: pins and
// the safety of the king's step are left to the make-move or a legal filter.
std::uint8_t ListWhiteMovesToSquare(const TChessboard& node, int nSq, TMove* pOut) noexcept;

// The White pawn moves (captures and pushes, promotions Q R B N) that land on nSq.
std::uint8_t GenerateWhitePawnMovesOntoSquare(const TChessboard& b, int nSq, TMove* pOut) noexcept;

}  // namespace tarnwick
