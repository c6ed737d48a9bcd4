// Can a White rook or queen take control of the rank (file) through a square S next to the Black
// king with one move: from the line itself past a single man, by moving onto the line along its own
// file (rank), or by a diagonal step onto it. The node is not changed.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

[[nodiscard]] bool CanHeavyPieceReachRankLine(const TChessboard& b, int sf, int sr, int nPiece) noexcept;
[[nodiscard]] bool CanHeavyPieceReachFileLine(const TChessboard& b, int sf, int sr, int nPiece) noexcept;

}  // namespace tarnwick
