// Line and mobility tests of single men at a node, shared by the short mate searches.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The White slider on nSq has exactly one man between itself and the Black king: nSq shares a
// rank or file (the man a White rook or queen) or a diagonal (a White bishop or queen) with the
// king, and the first man towards the king is not a Black slider of that line (a Black rook or
// queen on a rank or file, a Black bishop or queen on a diagonal), with nothing behind it.
[[nodiscard]] bool HasSingleBlockerToBlackKing(const TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
