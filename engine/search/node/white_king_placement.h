// Where the White king stands: a square to park it out of the way while a route analysis looks at
// the other men, and whether a king move to the last ranks supports a pawn's promotion.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// A square for the White king out of the way: empty, not attacked by Black, four or more king
// steps from the Black king, with two safe neighbours next to each other; the first (files a to h,
// ranks 1 to 8) that no Black man can reach, else the first such square at all; 255 when the
// kings stand more than three steps apart or there is none.
[[nodiscard]] std::uint8_t FindWhiteKingParkingSquare(TChessboard& node);

// After a White king move to the 7th or 8th rank: a White pawn beside it on the 7th rank that
// cannot capture gets a promotion square the king newly supports, which Black holds with one
// man at most and cannot cover again.
[[nodiscard]] bool DoesKingMoveSupportPromotion(TChessboard& node);

// The moves of Black men other than those on the target and on nExcluded (255: none), not held
// by a pin, after which the man or a Black slider it uncovers attacks (f, r). pOut may be null.
std::uint8_t CountOtherBlackMovesToSquare(TChessboard& node, int f, int r, TMove* pOut, int nExcluded);

// Some Black man other than the one on (f, r) can get there (men held by a pin excepted), or the
// Black man standing there, when it is not a pawn, has a legal move.
[[nodiscard]] bool CanBlackManReachSquare(TChessboard& node, int f, int r);

}  // namespace tarnwick
