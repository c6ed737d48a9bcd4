// Black's checking moves: the Black moves that give check to the White king, direct or by
// discovery, worked out from the geometry between each Black man and the White king by the same
// colour template as White's (checking_moves.cpp). The short forcing searches and the reply
// scorer's probes try exactly these moves.
//
// The lists are pseudo-legal like the move generators' (a pinned man's moves are listed, a king
// step may go to an attacked square, a man's moves are listed while Black is in check);
// MakeBlackMove refuses the illegal ones. Nothing here writes the node or allocates;
// kCheckingMovesCapacity (checking_moves.h) entries hold every list.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Every Black checking move (Black to move): men in square order a1..h8, for each man its direct
// checks, then its discovered checks without the moves already listed as direct ones. Returns the
// count.
std::uint8_t GenerateBlackMovesWithTests(TChessboard& b, TMove* pOut) noexcept;

// The Black king on (f, r) to each neighbour without a Black man that leaves its line to the White
// king (off the White king's file and rank when it stands on one, else off the diagonal; no
// attack test), then castling when the White king stands on the eighth rank with a free line to e8.
std::uint8_t GenerateBlackKingMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept;

// The moves of the Black pawn on (f, r) that leave its line to the White king: pushes and the
// double step unless it stands on the king's file, captures of White men off the king's
// diagonals (any capture for a pawn on the king's file or rank), the en-passant capture, and on
// the second rank each push or capture as the promotions queen, rook, bishop, knight.
std::uint8_t GenerateBlackPawnMovesOffLine(TChessboard& b, int f, int r, TMove* pOut) noexcept;

}  // namespace tarnwick
