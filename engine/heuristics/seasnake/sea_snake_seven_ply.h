// After a Black promotion the sea snake is over; before giving the line up the generator asks
// whether White simply mates within seven plies: one level of White moves and Black replies above
// the plain mate check. A move it returns is a real mate (every legal Black reply is searched; a
// reply the make-move marks hopeless counts as an escape); the caller still searches it.
//
// The verdict goes to the problem's temporary register as "mate / no mate within 7 plies" through
// StoreShortSearchResult: found with no special heuristic active it goes to the main store, found
// under heuristics (White's moves narrowed by the make-move) only to the sub-register of the node's
// own Heur and HeurParams, so that no plain question is ever answered by it. A scorer's verdict on
// some White move leaves the "no mate" unproved: it is not stored.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move: a first move after which every legal Black reply is mated by the plain mate check
// (mate within seven plies in all, or within the node's plies when it has fewer). On true the move
// is in mateMove and in the thread's mating-move field (when the node has search data). With fewer
// than seven plies the answer is PlainMateCheck's, and the move is looked for only when it says
// mate (nothing is stored by this routine then). The node is left as it was.
[[nodiscard]] bool FindMateWithinSevenPlies(TChessboard& node, TMove& mateMove);

}  // namespace tarnwick
