// Whether Black can take on a square without running into a mate in one: a test the trial, the
// detection of the key White figure and the pawn tests share.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Black can take on (f, r) without running into a mate in one (Black to move); in check, any
// Black taker counts; White to move and not in check: asked after a White pass.
[[nodiscard]] bool CanBlackTakeOnSquareSafely(TChessboard& node, int f, int r);

}  // namespace tarnwick
