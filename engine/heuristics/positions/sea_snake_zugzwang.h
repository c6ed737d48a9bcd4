// Whether Black is in zugzwang on his pieces: if White passed, could a Black piece (anything but a
// pawn; the king counts) move without being mated within two?
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// 1 when such a move exists (the first one found ends the test), 0 otherwise. White to move: the
// test runs after a White pass. After a pass made while White was in check, any legal move of a
// Black piece counts. A move the active heuristics reject counts as saving. The node is left as
// it was found.
[[nodiscard]] int HasBlackPieceMoveAvoidingMateInTwo(TChessboard& node);

// White to move: a mate within two that never looks deeper than three plies (mate in one with
// one ply left; a copy cut to three plies when more are left).
[[nodiscard]] bool IsMateInTwoCapped(TChessboard& child);

}  // namespace tarnwick
