// Safe checking captures: a White check that takes a Black man and cannot be answered by taking
// the capturing man back, optionally tied to a square the capture lands on or keeps under White's
// control through every Black evasion.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move: a legal checking capture whose man Black cannot take back (the king lifted for a
// king capture; the man's own square emptied for the other men; the Black king only where White
// guards the square twice). nSq 255: any; else the capture lands on nSq or holds it
// (DoesCheckingCaptureHoldSquare).
[[nodiscard]] bool HasSafeCheckingCapture(TChessboard& node, int nSq);

// After the checking capture: White attacks nSq, the capturing man stands safe, and after every
// Black evasion the man is still safe (when it stands on nSq), no Black man but the king attacks
// nSq and the Black king is not next to an unguarded nSq. An evasion the heuristics judge hopeless
// for White breaks the hold; an evasion that takes the checking man breaks it too.
[[nodiscard]] bool DoesCheckingCaptureHoldSquare(TChessboard& node, int nSq, const TMove& move);

}  // namespace tarnwick
