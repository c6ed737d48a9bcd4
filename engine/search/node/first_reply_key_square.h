// The key square that the first Black node of a search may set for the queen against a lone rook
// lined up diagonally with its king.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// At the first Black node below the root (Black to move, one ply below the root, thread data
// present): White's first move put its only piece, the queen, on a diagonal of the Black king
// three squares away, the kings stand two squares apart, and Black's only piece, its rook, stands
// next to the king toward the queen with the square beyond it empty and no other Black man
// attacking the queen. When the queen, after a Black pass, has a safe move that repeats nothing,
// her square becomes the thread's key square (only while none is set). The node is left as it
// was; only the stack slot below it is written. Ordering only: no verdict depends on it.
void SetFirstReplyKeySquare(TChessboard& node) noexcept;

}  // namespace tarnwick
