// The guard list of SH_DONTLETFIGUREUNBLOCK: the squares of the Black men that must stay
// blocked. The node keeps the squares (DLFUSquares); the thread data keeps the master list with
// the square each man stood on at the root.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Adds square nSq to the node's guard list (switching the heuristic on when it is off). Returns
// the index (0-7) of the new entry, or 255 when refused: already listed, a Black pawn (or a man
// that came from one) while pawns are not allowed, or the list full. The node needs search data.
std::uint8_t AddDLFUSquare(TChessboard& node, int nSq);

}  // namespace tarnwick
