// Whether SH_DONTLETBLACKQUEENCHECKTWICE suits the root: a Black queen that may check White's
// king again and again is what the heuristic cuts, and material or the Black king's own safety
// can make that cut pointless.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// False: the heuristic is to be removed (Black has no queen, or White's material dwarfs Black's
// pieces). True where the material and king-safety tests leave it in place. The positions those
// tests leave open (a Black queen near its own king with White's queen close) keep it too: the
// private-register probe that would settle them is not part of this build.
[[nodiscard]] bool IsQueenCheckTwiceHeuristicNeeded(const TChessboard& node) noexcept;

}  // namespace tarnwick
