// The score terms of a Black reply that takes a White pawn: a harmless pawn taken goes back, a
// pawn that was running to promote comes first, and with no White officer left the race against
// White's leading pawn decides. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {


// node: Black to move; child: after the reply, which took a White pawn on its to-square. bLight:
// the scorer's light mode (the costlier tests left out). Changes the primary and fine scores.
void ScoreWhitePawnCaptureTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                                bool bLight, int& nPrimary, int& nFine) noexcept;

// A reply taking a White pawn on the sixth rank next to a seventh-rank White pawn that stands one
// step from the Black king, the taken pawn below the king (at most two ranks, on its file or
// beside it): with the king shut in before the reply (nNodeFlights 0) and free after it
// (nReplyFlights above 0) the reply comes first, more so in the forced-mate passes and when Black
// is ahead. Returns the change of the primary score (0 or less). Full scorer, not light.
[[nodiscard]] int SixthRankPawnCaptureTerm(const TChessboard& node, int nTo, int nNodeFlights,
                                           int nReplyFlights) noexcept;

// White takes on nSq with profit: its cheapest direct attacker (only rooks under the sweeping-rook
// heuristic) is worth less than the man there, or no Black man but the king takes back (the
// attacker lifted when it is White's only one) and the Black king cannot take back a lone
// attacker from beside the square. The board is as it was on return.
[[nodiscard]] bool IsWhiteCaptureProfitable(TChessboard& b, int nSq) noexcept;

// The Black man the White man on nSq wins by a capture: the most valuable target it attacks
// (the Black king aside) that White takes with profit, the earlier square on a tie; 255 when
// none or when nSq holds no White man.
[[nodiscard]] std::uint8_t RateWhiteManCaptures(TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
