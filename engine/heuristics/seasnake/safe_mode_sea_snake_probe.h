// The sea-snake question of the forced-SafeMode detector: Black is down to one mobile piece, the
// White king is free, and the detector wants to know whether the position has the sea snake's
// shape (that piece shuttling between two squares while White's other men each hold a job). In
// such positions the special heuristics narrow White's play the most, so the detector switches
// SafeMode on. The detector lives in the search and reaches this through its installed probe.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The sea-snake record of the node (read with the guard-list heuristic lifted, the White king
// stepped back to its approach square when the kings stand close) and the plan of White's men
// for it: true when the plan holds. Heur, HeurParams and the board are as they were on return.
[[nodiscard]] bool ProbeSeaSnakePlanForSafeMode(TChessboard& node);

// Puts the probe into the detector (start-up).
void InstallSafeModeSeaSnakeProbe() noexcept;

}  // namespace tarnwick
