// Two king-side terms of the full reply scorer: the extended-edge term (SH_KEEPKINGWITHINEXTEDGE),
// by the Black king's steps to the centre over squares White does not attack, and the forced-mate
// passes' weight of a king reply by White's safe checks after it. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// node: Black to move, nEdgeRating its CountBlackKingStepsToCentre; child: after the reply. The
// change of the primary score: minus the steps the reply gains toward the centre (twice with the
// edge-king traits 0x02), plus those it loses; a man's reply gains nothing when White takes the man
// (an unpinned taker where Black has no free defender, or only its king against two takers) and the
// king is then no nearer. Nothing while White keeps a queen or rook, or in a wrong-bishop ending.
// bSpoke: the term weighed the reply (the king's own terms then leave it alone).
[[nodiscard]] int RateExtendedEdgeReply(TChessboard& node, TChessboard& child, const TMove& reply,
                                        std::uint8_t ucMover, int nEdgeRating, bool& bSpoke) noexcept;

// node: Black to move; child: after a king reply. The change of the primary score: with no safe
// White check left (or one that leaves the king more than three flights while White has no queen)
// -3, or -1 when a White pawn can still check; otherwise +1 per safe check (half without White
// rook and queen when the reply gained flights) and the weight of the best Black man they take; in
// check, +1 per safe check White has. One less when two or more White officers stand beside the
// king that it can take one by one; one more when a sixth-rank White pawn can step on.
[[nodiscard]] int ForcedMateKingReplyTerm(TChessboard& node, TChessboard& child, int nReplyFlights, int nNodeFlights,
                                          bool bPromotionPending) noexcept;

}  // namespace tarnwick
