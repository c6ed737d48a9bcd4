// Tests on the Black figures that SH_DONTLETFIGUREUNBLOCK keeps shut in: whether the node's last
// move landed on one of their squares, and whether one of them has been given a way out through
// the square the last move left or through another guarded figure's home square.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// SH_DONTLETFIGUREUNBLOCK is on and the last move ended on a square of the node's guard list.
// The node needs search data.
[[nodiscard]] bool IsLastMoveOnDLFUSquare(const TChessboard& node) noexcept;

// Guarded figure i can get out through the square the last move vacated, or through the home
// square of figure n. The node needs search data.
[[nodiscard]] bool DidLastMoveUnblockFigure(const TChessboard& node, int i, int n) noexcept;

// A figure with code ucCode that reached nStep (one king step from its home nHome) moving by
// (nDf, nDr) can turn from there to a square holding no Black man.
[[nodiscard]] bool CanGuardedFigureEscapeFrom(const TChessboard& node, int nHome, int nStep, std::uint8_t ucCode,
                                              int nDf, int nDr) noexcept;

}  // namespace tarnwick
