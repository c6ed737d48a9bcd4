// Whether White threatens a promotion Black cannot stop (the Black-side questions it asks, can
// Black give check and can another Black man get to a square, are core/black_reach.h's). The node is
// left as it came (men lifted for a test are put back; moves are made on local copies).
#pragma once

#include "core/black_reach.h"
#include "core/chessboard.h"

namespace tarnwick {

// White to move: a seventh-rank pawn promotes at once (push or capture) on a square Black cannot
// take back, or (not in check, more than one ply left) a sixth-rank pawn steps to the seventh rank
// with such a promotion in reserve that no Black man can stop and no Black check delays. In check,
// only a capture of the checker on the last rank counts, failing which any promotable pawn does.
// Black to move: White has a pawn, Black has a move, and after every Black move the threat holds
// again for White (a move the active heuristics reject counts as a failure).
[[nodiscard]] bool HasWhitePromotionThreat(TChessboard& b) noexcept;
// The White seventh-rank pawn on p promotes at once (push or capture) where Black cannot take back,
// as HasWhitePromotionThreat judges it (whoever is to move).
[[nodiscard]] bool DoesSeventhRankPawnPromote(TChessboard& b, int p) noexcept;
// White to move, not in check: the White sixth-rank pawn on p steps (or takes) to the seventh rank
// now with a promotion in reserve, or promotes past the Black king standing beside its file, as
// HasWhitePromotionThreat judges it.
[[nodiscard]] bool DoesSixthRankPawnThreaten(TChessboard& b, int p) noexcept;
// White to move: some seventh-rank pawn, from a7 on, promotes at once where Black cannot take the
// new man (the first stage of HasWhitePromotionThreat).
[[nodiscard]] bool CanWhitePawnPromoteAtOnce(TChessboard& b) noexcept;
// HasWhitePromotionThreat with the man on nSq (not a king) taken off the board for the test:
// White's check state follows a line the lifting opens to the White king; a line it opens from a
// White slider to the Black king with White to move makes the answer false. All is put back.
[[nodiscard]] bool HasWhitePromotionThreatWithManRemoved(TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
