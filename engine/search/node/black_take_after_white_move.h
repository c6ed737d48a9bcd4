// Could Black take a White man after a given White move? The move is played on the node itself in
// a light form (no heuristics, no move record) and the node is restored byte for byte.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// After White's move m, Black can take the White man on s: with a check from another square (or
// a double check) only the king can, when it stands next to s and s stays unguarded with the king
// lifted; otherwise the king where White does not guard s, any other Black man, or a pawn en
// passant after White's double step. A promotion turns the mover into the promoted kind; a king
// move of two files castles. The node is changed during the call and restored before it returns,
// so it must not be shared meanwhile.
[[nodiscard]] bool CanBlackTakeAfterWhiteMove(TChessboard& node, int s, const TMove& m);

}  // namespace tarnwick
