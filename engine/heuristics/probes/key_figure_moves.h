// White's list under SH_KEYWHITEFIGURE: while the key figure pins its screen against the Black
// king, White plays checks that leave Black nothing but to shuffle back, and the search follows
// those alone.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White's checking moves after which every Black reply the make-move lets through either takes
// back Black's last move exactly (from and to swapped) without repeating an earlier position of
// the line, or goes back to the square Black's last move came from while more than one ply is
// left and no Black piece then has a move that avoids a quick mate (mate in two under the sea
// snake, else in one). A reply the heuristics reject, or any other reply, drops the check.
// Writes the kept checks into pMoves (kMoveListCapacity) and returns their count.
int GenerateKeyFigureCheckingMoves(TChessboard& node, TMove* pMoves);

// Fills the search's hook for the key-figure list.
void InstallKeyFigureHooks() noexcept;

}  // namespace tarnwick
