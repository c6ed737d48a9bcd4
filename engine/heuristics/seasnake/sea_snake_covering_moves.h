// The moves of White's men with guard duties under the sea snake that keep those duties: a man
// that alone guards squares a frozen Black man could use may move only where White can still take
// that man on each of them. Candidates only: the search proves every mate.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Appends to pMoves (nCount held) the moves of each White man of the problem's guard duties
// (followed from its root square; a man taken is passed over) after which, for every duty whose
// Black man still stands on its root square, each duty square that Black man can move to is one
// White can take on (an attacker not pinned for the capture). A move already listed or refused by
// the make-move is not added. Returns the new count.
[[nodiscard]] int GenerateTrackedMenCoveringMoves(TChessboard& node, int nCount, TMove* pMoves);

}  // namespace tarnwick
