// Whether White can promote at once onto a square where the new piece is safe: the trial, the
// White-move scorers, the node check's promotion blocks and the forcing-move tests ask it.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// White to move: a White pawn of the seventh rank promotes now (push or capture) onto a square
// where Black cannot take the new piece and, next to the Black king, White guards it.
[[nodiscard]] bool HasSafePromotionNow(TChessboard& node) noexcept;
// The promotion of the pawn on (pf, pr) onto (tf, tr) is legal as far as check and pins go, and
// safe by the rule above.
[[nodiscard]] bool IsSafePromotionMove(TChessboard& node, int pf, int pr, int tf, int tr) noexcept;

}  // namespace tarnwick
