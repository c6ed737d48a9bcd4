// Short probes of the detection that ask whether White can hold the position with a quiet move of
// a piece, and how many Black men still have useful moves. Judgements for the heuristics, never
// proofs: a probe that cannot prove Black's defence answers as if Black had none. Moves are made
// on the thread's node stack; the node is left as it came.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Black to move: some Black reply (the check evasions in check; else every man's moves, plus the
// pass while the one-colour mode is on) is called hopeless by the active heuristics, or leaves a
// position in which the two-ply reply probe finds a defence. The forced-mate passes' bit is taken
// out of Heur for the probe and put back. The node needs search data.
[[nodiscard]] bool HasBlackReplyEscapingProbe(TChessboard& node);

// White to move: 1 when a move of a White bishop, rook, queen or knight (square order; the key
// figure of SH_KEYWHITEFIGURE left out while that bit is set) leaves Black no escaping reply in
// the sense of HasBlackReplyEscapingProbe; else 0. The node needs search data.
[[nodiscard]] int HasWhitePieceMoveHoldingProbe(TChessboard& node);

// White to move, looked at after a White pass: the Black men other than pawns (king included)
// with a legal move after which White has no mate in one, a move the heuristics call hopeless
// counting as such. Counting stops at 2. When White stood in check, the checking man counts at
// once and every other man counts with any legal move.
[[nodiscard]] int CountMobileBlackMen(TChessboard& node);

}  // namespace tarnwick
