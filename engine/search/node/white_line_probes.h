// Line tests for White's heavy pieces.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The squares share a file or rank, and every man strictly between them is a rook or queen (of
// either colour), at most one of them of another colour than the man on nA: a heavy piece on nA
// and one on nB act along the line together (a single enemy heavy piece between can be taken).
[[nodiscard]] bool IsClearRookLineBetween(const TChessboard& b, int nA, int nB) noexcept;

}  // namespace tarnwick
