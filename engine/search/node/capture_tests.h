// Capture tests on the squares a White move lands on, shared by the quicker-mate probes and the
// forced-mate candidate lists.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// After a White move (Black to move, not in check): Black can take on nSq, with the king when it
// stands next to the square and White does not guard it, or with another man.
[[nodiscard]] bool CanBlackRecaptureOn(const TChessboard& child, int nSq) noexcept;
// White to move: White can take the Black queen on nSq (with the king when it stands next to it
// and Black does not guard the square; with another man unless the king is in check from
// elsewhere).
[[nodiscard]] bool CanWhiteTakeQueenOn(TChessboard& node, int nSq) noexcept;
// After a White rook, bishop, queen or knight move to nSq: the moved man is not simply lost. Next
// to the Black king it must be guarded (after a discovered or double check, guarded through the
// king's square); without a discovered check no other Black man may take it.
[[nodiscard]] bool IsMovedManSafe(TChessboard& child, int nSq) noexcept;

}  // namespace tarnwick
