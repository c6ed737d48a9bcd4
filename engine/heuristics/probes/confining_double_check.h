// Whether White, to move, has a double check that keeps the Black king boxed in: after it the
// king has fewer than three flights, and wherever it steps it again has fewer than three.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The node needs search data (moves are tried on its node stack); it is left unchanged.
[[nodiscard]] bool HasConfiningDoubleCheck(TChessboard& node);

}  // namespace tarnwick
