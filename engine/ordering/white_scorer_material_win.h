// The short search of the scorer's preparation that finds White first moves winning material by
// force: every White move against every Black reply, a material target to reach.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// nPlies odd with White to move, even with Black to move. White succeeds when a capture (with a
// promotion's gain, value less one) brings the gain nGain to nTarget net of Black's best capture
// back, and to 11 while Black keeps officers; Black must fail with every made move (no move: a
// success only when Black is in check). At a White root with pOut non-null every successful
// first move is written and their count returned; otherwise 1 on success, 0 on failure.
int SearchMaterialWin(TChessboard& node, int nPlies, int nTarget, int nGain, TMove* pOut);

}  // namespace tarnwick
