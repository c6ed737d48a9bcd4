// White moves that stop a Black pawn on the second rank: the quick legality verdict of one White
// move, whether a move brings a White man to bear on a square, whether Black can take the man a
// move has just moved, the king's steps that open a White slider's line onto a square, and the
// whole list of stopping moves while White is in check.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// 1 the move may be played, 0 it may not, -1 undecided (castling, en passant: make it to know).
[[nodiscard]] std::int8_t GetWhiteMoveLegality(const TChessboard& node, const TMove& move) noexcept;
// After the move a White man attacks nSq (the mover itself, or a slider whose line it opens).
[[nodiscard]] bool DoesWhiteMoveCoverSquare(TChessboard& node, const TMove& move, int nSq) noexcept;
// Black can take the man the move (not yet made) puts on its to square.
[[nodiscard]] bool CanBlackTakeMovedWhiteMan(TChessboard& node, const TMove& move) noexcept;
// The White king's steps off the open line from (f, r) when a White slider of that line's kind
// stands behind the king: to squares without a White man that Black does not attack, the king
// lifted. Appended to pOut (score 0); returns their number.
int GenerateWhiteKingMovesUncoveringSquare(TChessboard& node, int f, int r, TMove* pOut) noexcept;
// White in check: the moves that take the Black pawn on (pf, pr) with the king, bring the king to
// or next to the promotion square (tf, tr) safely, take the checker with a man that then covers
// the promotion square, or uncover a slider's line onto it. Returns the count.
std::uint8_t GenerateWhiteMovesStoppingPawnInCheck(TChessboard& node, int pf, int pr, int tf, int tr, TMove* pOut);

}  // namespace tarnwick
