// Switching on SH_SINGLEQUEENMATE at the root: apart from White's single queen (or the queen a lone
// pawn is about to become) and the kings nothing on the board can move, so the queen alone must
// drive the Black king to one of the few squares where it mates.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The no-move pattern for a White side that has its single queen or is about to get it from its
// only man, a pawn. nVariant 0 asks whether the Black men are blocked now, any other value
// whether they are blocked for good. (The promotions of a White side that keeps other men are
// not looked at: the answer is then false.)
[[nodiscard]] bool CanPromoteIntoNoMovePosition(TChessboard& node, int nVariant) noexcept;

// False when Black is in check (the variant byte is then 255). Otherwise the no-move pattern,
// now or for good, switches SH_SINGLEQUEENMATE on, stores the packed target squares and empties
// the root's list of mating first moves; true when the bit is set (also when it was before).
bool DetectSingleQueenMate(TChessboard& node);

}  // namespace tarnwick
