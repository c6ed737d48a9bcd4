// Whether White threatens a promotion Black cannot stop, and the two Black-side questions that
// test needs: can Black give check at all, and can another Black man get to a square. The node is
// left as it came (men lifted for a test are put back; moves are made on local copies).
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// White to move: a seventh-rank pawn promotes at once (push or capture) on a square Black cannot
// take back, or (not in check, more than one ply left) a sixth-rank pawn steps to the seventh rank
// with such a promotion in reserve that no Black man can stop and no Black check delays. In check,
// only a capture of the checker on the last rank counts, failing which any promotable pawn does.
// Black to move: White has a pawn, Black has a move, and after every Black move the threat holds
// again for White (a move the active heuristics reject counts as a failure).
[[nodiscard]] bool HasWhitePromotionThreat(TChessboard& b) noexcept;

// Black to move: Black has a legal move that checks the White king (in check: an evasion that
// checks). Exact: every move is made on a copy.
[[nodiscard]] bool BlackHasCheckingMove(TChessboard& b) noexcept;

// The Black man on nFrom can get to nTo with one of its moves (the king only to a square White
// does not attack). Pins are the caller's question.
[[nodiscard]] bool CanBlackPieceReachSquare(TChessboard& b, int nFrom, int nTo) noexcept;

// A Black man other than the one on (f, r) can get there, in square order; the king without a pin
// test, other men skipped when pinned, except a pawn on its king's file with the square below
// empty and a pawn diagonally below its king whose diagonal ends with it or beyond it with a White
// man.
[[nodiscard]] bool CanAnotherBlackManReachSquare(TChessboard& b, int f, int r) noexcept;

}  // namespace tarnwick
