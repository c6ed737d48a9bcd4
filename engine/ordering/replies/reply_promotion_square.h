// A Black pawn about to promote as the reply scorers see it: the pawn whose promotion White
// cannot simply meet, and the score terms of the replies that leave it standing.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// node: Black to move. The square of the first second-rank Black pawn that promotes (push, or
// capture of a White man) onto a square White cannot take at once without exposing the Black
// king; with the Black king in check, of the first second-rank pawn with any promotion that does
// not expose it. Failing those (more than one ply left, not in check), the first third-rank pawn
// when the White king stands beside its file on the first rank and Black, with the pawn lifted,
// covers both squares ahead where no White man other than the king can take. 255 when none.
[[nodiscard]] int FindBlackPromotionSquare(TChessboard& node) noexcept;

// What the pending-promotion terms read of their scorer call.
struct TPromotionTermSettings {
    int m_nPawn = 255;  // the pawn of FindBlackPromotionSquare
    bool m_bReduced = false;
    int m_nNodeFlights = 0;
    std::uint16_t m_nSearchPlies = 0;  // the plies of the search, for the repetition of White's checks
};

// A reply that leaves the pawn on m_nPawn standing (child: after the reply). The pawn White can
// take goes back (+4, or +1 when only a Black man guards it and no White pawn attacks it; after a
// check only a safe king capture counts); in full mode a reply after which White has no safe check
// comes first (-1, and bCheckless is set); a man stepping in front of the pawn where no White man
// stands on its capture squares goes back (+1). Changes the primary score only.
void ScorePendingPromotionTerms(TChessboard& node, TChessboard& child, const TMove& reply,
                                const TPromotionTermSettings& settings, int& nPrimary, bool& bCheckless) noexcept;

}  // namespace tarnwick
