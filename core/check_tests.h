// Whether a White pawn can check, whether a White man can step off a line (for discovered checks),
// and the pin tests of en-passant captures with the taken pawn's square emptied. The node is
// never changed (the pin tests work on a copy). White's full checking-move test is
// engine/heuristics/positions/checking_move_tests.h.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// A White pawn can check the Black king directly by a push, a double step (king on the 5th rank)
// or a capture of a Black man, not pinned for that move; promotions and discovered checks aside.
// False with the Black king on the first three ranks.
[[nodiscard]] bool WhiteHasCheckingPawnMove(const TChessboard& b) noexcept;

// The capture by the White man on nA of the man on nB releases no Black promotion: no Black pawn
// on the 2nd rank (not on nB, its stop square empty) whose promotion square only the man on nA
// guards is left unguarded by the capture while the Black king is not in check.
[[nodiscard]] bool TestBlackPawnRace(const TChessboard& b, int nA, int nB) noexcept;

// The White man on (f, r) has a move whose first step is not along (dx, dy) or (-dx, -dy): the king
// a step to a free square Black does not attack with the king lifted; the other men a move their
// pin allows (a pawn's push only off a vertical line, its captures; a knight any jump).
[[nodiscard]] bool WhiteManHasMoveOffLine(TChessboard& b, int f, int r, int dx, int dy) noexcept;

// With the man on nEmptied taken off for the test, the White (Black) man on (ff, fr) is pinned to
// its king along a line the move to (tf, tr) leaves: the move would be illegal. Used for en
// passant (nEmptied: the taken pawn's square).
[[nodiscard]] bool IsWhiteMovePinnedWithSquareEmptied(const TChessboard& b, int ff, int fr, int tf, int tr, int nEmptied) noexcept;
[[nodiscard]] bool IsBlackMovePinnedWithSquareEmptied(const TChessboard& b, int ff, int fr, int tf, int tr, int nEmptied) noexcept;

}  // namespace tarnwick
