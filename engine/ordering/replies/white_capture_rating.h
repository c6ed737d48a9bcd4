// The capture-rating rule asked for the cheapest White taker: White wins the man on a square when
// it is worth more than White's cheapest direct taker, or when Black cannot take back.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The cheapest White man (its square) that takes on (f, r) profitably under the rule, the man on
// nSkip left out (255 skips nothing); 255 when there is none. Under the sweeping-rook heuristic
// only White rooks count as takers.
[[nodiscard]] std::uint8_t FindCheapestWhiteAttacker(const TChessboard& b, int f, int r, int nSkip) noexcept;
// After the move nFrom -> nTo, played on the board for the test, White takes on (f, r)
// profitably; a lone taker is lifted while Black's recapture is judged. The board is put back.
[[nodiscard]] bool IsWhiteCaptureGoodAfterMove(TChessboard& b, int f, int r, int nFrom, int nTo) noexcept;
// A White bishop or queen (rook or queen) can take on (f, r) so that Black cannot take back once it
// has left its square. False while White is in check from a man elsewhere.
[[nodiscard]] bool CanWhiteBishopOrQueenTakeSafely(TChessboard& b, int f, int r) noexcept;
[[nodiscard]] bool CanWhiteRookOrQueenTakeSafely(TChessboard& b, int f, int r) noexcept;

}  // namespace tarnwick
