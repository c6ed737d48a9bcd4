// Small line tests shared by the candidate generators of the short mating searches, the node
// check and the move scorers.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// A White slider would check the Black king through nSq if nSq were empty: nSq shares a file,
// rank or diagonal with the king, every square between is empty, and the first man behind nSq
// (away from the king) is a White rook or queen on a file or rank, or a White bishop or queen on
// a diagonal. The man on nSq is not looked at; the king's own square gives false.
[[nodiscard]] bool IsOnOpenLineToBlackKing(const TChessboard& node, int nSq) noexcept;

// Square numbers alone: nSq differs from both squares of the move by multiples of 9, or from both
// by multiples of 7 (0 counts; differences that wrap round the board edge count too).
[[nodiscard]] bool IsOnMoveDiagonal(int nSq, const TMove& move) noexcept;

}  // namespace tarnwick
