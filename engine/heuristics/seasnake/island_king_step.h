// The king's step onto a Black pawn's square next to it, judged against the shuttling piece: may
// the White king take the pawn while the piece swings, or does the piece's next move turn the
// square against the king? An ordering test of the island scorers; nothing here proves a mate.
#pragma once

#include "core/chessboard.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

// Black to move (after a White move): the shuttling piece swings to its other square, the White
// king steps onto nSq, and White keeps control after every move of the piece towards nSq (the
// short continuation test). True at once where the shuttle does not apply: the piece is not on
// either of its squares, the other square holds a Black man, or a man stands between the two, or
// the swing is refused; true too when the piece has no move towards nSq. False when the swing is
// hopeless for White, Black covers nSq after it, the king's step is refused, or a move of the
// piece escapes. Needs four plies left (false otherwise). The node is left as it was found.
[[nodiscard]] bool IsSeaSnakeKingStepHeld(TChessboard& node, int nSq, const TSeaSnakeState& record);

}  // namespace tarnwick
