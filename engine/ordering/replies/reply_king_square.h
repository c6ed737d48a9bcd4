// How far the Black king stands from a square it wants (the corner in front of White's last pawn
// in a wrong-bishop ending): a king reply toward it comes first. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The rating of (f, r) for the Black king (lower is better): 12 per rank the square lies above the
// king; on the king's file 0 (255 on its own square); on a file beside a king on the seventh or
// eighth rank 0; else the file distance plus the larger of it and the king's ranks to the top.
[[nodiscard]] int RateSquareForBlackKing(const TChessboard& b, int f, int r) noexcept;

// White's last pawn in square order; 255 when White has none.
[[nodiscard]] int FindLastWhitePawn(const TChessboard& b) noexcept;

// A king reply in a node whose flag word marks a wrong-bishop ending (NODE_FLAG 0x800): the change
// of the rating of White's last pawn's square (nPawn, rated nNodeRating in the node).
[[nodiscard]] int LastWhitePawnKingTerm(const TChessboard& child, int nPawn, int nNodeRating) noexcept;

// From (f, r) the Black king walks nSteps king steps over squares White does not attack (what
// stands on them is not asked) to one that has more than three flights.
[[nodiscard]] bool BlackKingCanReachWithin(TChessboard& b, int nSteps, int f, int r) noexcept;
// The Black king is boxed in: within nSteps king steps over squares White does not attack it
// reaches no square with more than three flights (BlackKingCanReachWithin from its own square).
[[nodiscard]] bool TestBlackKingBox(TChessboard& b, int nSteps) noexcept;
// The checking moves of the Black knight on (f, r) against the White king (from, to, no extra;
// the score byte is not written). Returns their number.
int ListBlackKnightCheckingMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept;
// A Black knight that can give check, stands a knight's jump from nSq and is not attacked by
// White; nSq within an even Manhattan distance of at most 6 from the White king, holding no knight.
[[nodiscard]] bool TestWhiteKingDistanceParity(const TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
