// Mate-threat probes: asked on a node just after a White move (Black to move). Each answers false
// when the move gives check; otherwise Black passes and the probe asks, at its own strength,
// whether White then mates. The copies are written into the thread's node stack (the pass copy
// into the node's child slot) and left there as scratch; the node itself is not changed.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The node after a Black pass, in the node's child slot (parent: the node). The thread's
// per-ply word of the copy's plies is cleared.
TChessboard& MakePassCopy(TChessboard& node);

// Mate in one, or the plain mate check that looks up to seven plies deep.
[[nodiscard]] bool ThreatensMate(TChessboard& node);
// Mate in one, or a mate in two that starts with a check.
[[nodiscard]] bool ThreatensMateInTwoByCheck(TChessboard& node);
// Mate in one, or the plain mate check (up to five plies).
[[nodiscard]] bool ThreatensPlainMate(TChessboard& node);
// Mate in one, or the single-depth quicker-mate probe of nine plies.
[[nodiscard]] bool ThreatensQuickerMate(TChessboard& node);
// Mate in one; else by the plies p after the pass: none at 1, a mate in two up to 3, the
// restricted mate in three up to 5, and above that the same on a copy capped at 5 plies.
[[nodiscard]] bool ThreatensMateInThree(TChessboard& node);

}  // namespace tarnwick
