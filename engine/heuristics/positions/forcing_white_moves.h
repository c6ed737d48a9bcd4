// White moves that force Black's hand, for the candidate lists of the short forced-mate searches,
// and the test whether White can force a safe promotion within one move pair.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Room a list handed to AddForcingOrSqueezingWhiteMoves must have.
inline constexpr int kForcingListCapacity = 248;

// White to move. Appends to the list (the first nCount entries are kept and not repeated) the
// White moves that check, leave Black a single legal move, capture onto a line a White slider
// opens to the Black king, threaten mate (in one, or in two where the moved man is safe), or, with
// White ahead in material, leave the Black king at most the flights a capture may cost. The node
// needs search data (the moves are made into its stack slot). Returns the new count.
// Wider than the forced-mate passes' AddForcingWhiteMoves: also line captures, mate-in-two, squeeze.
[[nodiscard]] int AddForcingOrSqueezingWhiteMoves(TChessboard& node, int nCount, TMove* pMoves);

// White to move: White promotes safely now, or has a pawn step or forcing move after which every
// legal Black reply leaves a safe promotion (a move that mates counts; one that stalemates not).
[[nodiscard]] bool CanWhiteForceSafePromotion(TChessboard& node);

}  // namespace tarnwick
