// Can a White pawn simply run to promotion? A static test from the board: no Black piece able to
// stop it, no man in its way, and a Black king that cannot reach its file in time.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The White pawn on (f, r) runs to promotion: Black has no queen, rook or knight and at most one
// bishop, which never stands on the colour of a square ahead of the pawn; nothing but empty squares
// (or the White king) lies ahead of it on its file, no Black pawn stands on a neighbouring file
// ahead; and a Black king inside the pawn's square stands more than one file away with no walk over
// free, unattacked squares to the pawn's file.
[[nodiscard]] bool IsWhitePawnPathFree(const TChessboard& b, int f, int r) noexcept;

}  // namespace tarnwick
