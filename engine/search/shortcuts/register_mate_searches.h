// Exhaustive mate tests of fixed short depth that share their verdicts with the problem's
// temporary register: mate in at most three moves (5 plies), in at most four (7 plies), and "every
// Black reply loses to a mate in at most three". The scorers of White's moves ask them about
// positions a move or two ahead: after a Black pass, after a driven king's step.
//
// What an answer means: with Heur 0 they are exact (true exactly when the mate exists within the
// plies), provided the light reply scorer keeps every legal reply in front of its count, as its
// contract says. A reply the light scorer answers with a verdict (negative count) makes the White
// move count as failed, and the final "no mate" is then not stored. A node never gets an answer
// for more plies than it has (White to move always has odd plies); one with fewer plies than
// the test asks for is tested within its own plies. Under special heuristics the answers are the
// heuristics' own (moves the make-move refuses are not tried; a reply it marks hopeless escapes).
//
// Children are byte copies on this thread's C++ stack linked to their parent; the light scorer
// may use the node-stack slots below the node's plies. The node is the same on return.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// White to move: mate in at most three moves (within min(5, plies) plies). Looked up and stored
// as 5 plies.
[[nodiscard]] bool IsMateInThreeWithRegister(TChessboard& node);
// White to move: mate in at most four moves (within min(7, plies) plies). Looked up and stored as
// 7 plies.
[[nodiscard]] bool IsMateInFourWithRegister(TChessboard& node);
// Black to move: every Black reply loses to a mate within min(5, plies - 1) plies; true when Black
// has no reply at all. Nothing is stored for the node itself.
[[nodiscard]] bool AllRepliesMateInThree(TChessboard& node);

}  // namespace tarnwick
