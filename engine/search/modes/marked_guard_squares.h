// Guarded Black figures the root analysis added to the guard list ("marked"), and men that came
// from a Black pawn not long ago: the White move scorers and the trial treat captures of such men
// apart.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// nSq is one of the node's guard squares in force whose root square the analysis added
// (m_AddedDLFUSquares). The node needs search data.
[[nodiscard]] bool IsDLFUSquareMarked(const TChessboard& node, int nSq) noexcept;

// Within one king step of nSq stands an added figure's current square that Black does not defend.
[[nodiscard]] bool IsUnguardedAddedDLFUSquareNear(const TChessboard& node, int nSq) noexcept;

// The man on nSq reached it as a Black pawn, or as a piece promoted from one, within its side's
// last seven moves (at the root of a fresh problem: false).
[[nodiscard]] bool CameFromBlackPawnRecently(const TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
