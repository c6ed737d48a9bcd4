// The island term of the sea-snake pattern: a Black man beside the White king that steps down
// and so frees a square of the king's island.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Under SH_SEASNAKE, a change of the primary score: a reply nFrom -> nTo one rank down from a
// square next to the node's White king that Black does not guard in the node comes much earlier
// (-20) when the problem's island analysis of the node (keyed by the pattern's two squares) holds
// the from-square open, unless the man lands next to the White king on a square open as well.
// 0 without the heuristic, the pattern, search data or a cached analysis of the node. child (the
// position after the reply) is the same afterwards, whatever the cache lookup uses.
[[nodiscard]] int SeaSnakeIslandStepTerm(TChessboard& node, TChessboard& child, int nFrom, int nTo);

}  // namespace tarnwick
