// White's promotion chances as the reply scorers judge them after a Black reply: whether a White
// pawn on the seventh rank promotes on a square Black cannot take back at once. Ordering only.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The White pawn on nSq (seventh rank) passes the promotion test: one of its steps onto the eighth
// rank (straight to an empty square, then the captures of Black men toward the a- and h-file)
// lands where Black cannot take the new man (the Black king not beside the square or White
// guarding it, no other Black man attacking it) without leaving its own king in check, or, for a
// capture, where Black can take but a second White pawn guards the square and Black has fewer
// than two unpinned attackers of it with that pawn lifted. With the White king in check only the
// capture of a checker standing on the eighth rank can pass (never in a double check), unless
// bRegardCheck is false (the check about to be parried otherwise). The board is as it was on
// return.
[[nodiscard]] bool PassesWhitePromotionTest(TChessboard& b, int nSq, bool bRegardCheck = true) noexcept;

// Some White pawn on the seventh rank passes the promotion test.
[[nodiscard]] bool HasWhitePromotionPawn(TChessboard& b) noexcept;

// Some White pawn on the seventh rank promotes with check on a square Black cannot take back, by
// a step or a capture, not pinned against its king; in check only by taking a checker on the
// eighth rank. The board is as it was on return.
[[nodiscard]] bool HasWhitePromotionWithCheck(TChessboard& b) noexcept;

// The White pawn on nSq (sixth or seventh rank) reaches the eighth rank on a square Black cannot
// take at once (judged with the pawn lifted): from the seventh rank by its step, else its capture
// toward the a-file, else toward the h-file; from the sixth rank by its two steps, else a capture
// and the step after it, where Black can take on neither square. A step the pawn's pin forbids
// does not count. Lower ranks: false. The board is as it was on return.
[[nodiscard]] bool RatePromotionSquare(TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
