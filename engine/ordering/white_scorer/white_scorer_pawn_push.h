// Tests of a White pawn's push that the scorer's pawn group asks: does the pushed pawn run through
// (no Black piece stops it, the Black king outside its square or held up on its diagonal, nothing
// on the files ahead), can a Black knight get in front of a pawn, and does another White pawn run
// through instead. Boards are left as they came.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// child: the position after the White pawn's move from (ff, fr) to (tf, tr).
[[nodiscard]] bool IsPushedPawnUnstoppable(TChessboard& child, int ff, int fr, int tf, int tr);
// The Black knight on nKnight gets in front of the White pawn on (pf, pr) (steps that do not go
// farther from the pawn and land where White does not win the knight).
[[nodiscard]] bool CanBlackKnightStopPawn(TChessboard& node, int nKnight, int pf, int pr);
// A White pawn on a higher rank than nFrom outruns the defence.
[[nodiscard]] bool HasUnstoppablePawnAbove(TChessboard& node, int nFrom);
// Another White pawn on nFrom's rank, farther from the Black king's reach of its promotion square,
// outruns the defence.
[[nodiscard]] bool HasFartherUnstoppablePawnOnRank(TChessboard& node, int nFrom);

}  // namespace tarnwick
