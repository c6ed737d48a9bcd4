// Short forced-mate tests that prove a mate cheaply before a full search: the quick mate of a
// White-to-move node (capped at two moves) and every Black reply mated that way.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// White to move: mate in one with one ply left, else mate in two (on a copy with three plies when
// more are left, so a longer mate does not count).
[[nodiscard]] bool IsQuickMateInTwo(TChessboard& node);

// Black to move: every reply (the one-colour pass included) is answered by IsQuickMateInTwo; a
// reply the active heuristics reject fails at once. Mate counts, stalemate not.
[[nodiscard]] bool AllRepliesMateInTwo(TChessboard& node);

}  // namespace tarnwick
