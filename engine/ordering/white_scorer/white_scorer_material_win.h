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

// Promotion and capture threats within nPlies: White tries the moves that fight for a seventh-rank
// pawn's promotion square and the captures of Black's officers; it succeeds on a safe promotion
// (below the root), on a balance of four with Black out of officers, or on the quick win of
// Black's last officer; Black must fail with every reply (no reply at all: White succeeds). At a
// White root with pOut non-null every successful first move is written and their count returned.
// The search makes at most nBudget moves (a run that spends them fails), as it only orders moves.
int SearchPromotionWin(TChessboard& node, int nPlies, TMove* pOut, int nBalance);

}  // namespace tarnwick
