// Whether a Black rook's reply leaves it where White wins it: the rook's safety test of the reply
// scorers, with the margin that decides when it is asked, and the back-rank test of a checked
// White king that lets a rook capture beside a promoting pawn pass. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White is in check and cannot step away from the first rank toward the Black pawn promoting on
// nSq (255 none, only the first two ranks count): the back-rank square beside the promotion square
// stays shut to the king, by the line of the man that just moved and Black's guard on the squares
// between.
[[nodiscard]] bool TestBackRankSquare(TChessboard& b, int nSq) noexcept;

// A White man other than the king attacks (f, r).
[[nodiscard]] bool WhiteCoversSquare(const TChessboard& b, int f, int r) noexcept;

// A Black rook's reply (child: after it, White to move), outside the light scorer and without a
// discovered check. Returns true when the rook hangs after the reply and its terms were given
// here (the other rook terms then do not run); false leaves the rook to its reach terms.
// nPromotionSquare: Black's pending promotion square of the node (255 none).
[[nodiscard]] bool ScoreRookSafetyTerms(TChessboard& node, TChessboard& child, const TMove& reply,
                                        std::uint8_t ucCaptured, bool bReduced, int nPromotionSquare, int& nPrimary,
                                        int& nFine) noexcept;

}  // namespace tarnwick
