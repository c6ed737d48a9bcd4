// The checks of a Black queen (any, or those White cannot answer by taking the queen), Black to
// move: the reply scorer's parry analysis and the checking-move tests ask them.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The Black queen on nSq has a move that checks the White king (an empty square or the capture of
// the first White man along each ray) and keeps its own king covered.
[[nodiscard]] bool BlackQueenHasCheckingMove(const TChessboard& node, int nSq) noexcept;
// The same, counting only checking squares where White cannot take the queen.
[[nodiscard]] bool BlackQueenHasSafeCheck(TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
