// After a Black promotion the sea snake is over; before giving the line up the generator asks
// whether White simply mates within seven plies. The search looks at every White move and every
// legal Black reply (a reply the make-move marks hopeless counts as an escape), so a move it
// returns is a real mate; the caller still searches it.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move: a first move after which every legal Black reply is mated by the plain mate check
// within the plies left (at most seven in all); mateMove receives it.
[[nodiscard]] bool FindMateWithinSevenPlies(TChessboard& node, TMove& mateMove);

}  // namespace tarnwick
