// Black's checking moves: the Black moves that give check to the White king, direct or by
// discovery, worked out from the geometry between each Black man and the White king. The short
// forcing searches and the reply scorer's probes try exactly these moves.
//
// The lists are pseudo-legal like the move generators' (a pinned man's moves are listed, a king
// step may go to an attacked square); MakeBlackMove refuses the illegal ones. A move that checks
// both directly and by discovery is listed twice. Nothing here writes the node or allocates;
// kCheckingMovesCapacity (checking_moves.h) entries hold every list.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Every Black checking move (Black to move): men in square order a1..h8, for each man its direct
// checks, then its discovered checks. Returns the count.
std::uint8_t GenerateBlackMovesWithTests(TChessboard& b, TMove* pOut) noexcept;

// The Black king on (f, r) to each neighbour on the board without a Black man that is off the line
// through its square and the White king's (no attack test).
std::uint8_t GenerateBlackKingMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept;

// The moves of the Black pawn on (f, r) that leave its line to the White king: pushes and the
// double step unless it stands on the king's file, captures of White men off the king's
// diagonals (any capture for a pawn on the king's file or rank), the en-passant capture, and on
// the second rank each push or capture as the promotions queen, rook, bishop, knight.
std::uint8_t GenerateBlackPawnMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept;

}  // namespace tarnwick
