// Capture questions of the threat-ordered move scoring.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Black to move; the White man on nSq can be taken at once: by the Black king on a neighbouring
// square White does not cover, by another Black man (pins honoured), or en passant when it is a
// pawn that has just double-stepped. With Black in check from another square only the king may
// take (judged with the king lifted).
[[nodiscard]] bool CanBlackTakeOnSquare(TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
