// Exchange values and tests of Black men for the move orderings and node checks: is the man Black
// just moved hanging, the most Black can win at once, safe promotions of Black pawns, and three
// small tests on Black men. The node is read; a man lifted for a test is put back.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// A verdict with a gain: m_bGood and the material won (8 for a promotion nobody takes).
struct TPromotionRating {
    bool m_bGood = false;
    std::uint8_t m_nGain = 0;
};

// After a Black move: the moved man can be won by White (a cheaper attacker, or more attackers
// than unpinned defenders with the cheapest defender worth at least the dearest attacker).
[[nodiscard]] bool IsLastMovedPieceHanging(const TChessboard& node) noexcept;
// The man that made the node's last move can be won on its square by the other side: after a Black
// move IsLastMovedPieceHanging (a capture of a man worth as much is no loss), after a White move
// IsLastMovedManEnPrise (only a capture of a man worth more is). Needs the parent for captures.
[[nodiscard]] bool IsLastMovedManHanging(const TChessboard& node) noexcept;
// The value (0-10) of the best White man Black can take at once.
[[nodiscard]] std::uint8_t BestBlackCaptureValue(TChessboard& node) noexcept;
// The best gain of a Black pawn promotion from the second rank, capture included (0 when none).
[[nodiscard]] std::uint8_t BestBlackPromotionCaptureValue(TChessboard& node) noexcept;
// The promotion of the Black pawn (ff, fr) on (tf, tr): good and its gain.
[[nodiscard]] TPromotionRating RateBlackPromotionMove(TChessboard& node, int ff, int fr, int tf, int tr) noexcept;
// The promoted man cannot be taken at once: {true, 8}, else {false, 0}.
[[nodiscard]] TPromotionRating IsBlackPromotionSafe(TChessboard& node, int ff, int fr, int tf, int tr) noexcept;
// nSq shares a line with the Black king with nothing between, and behind it a White slider of that
// line stands first.
[[nodiscard]] bool IsSquarePinnedToBlackKing(const TChessboard& node, int nSq) noexcept;
// Some neighbour of (f, r) on the board is empty or holds a White man.
[[nodiscard]] bool HasNeighbourWithoutBlackMan(const TChessboard& node, int f, int r) noexcept;
// The Black man on (f, r) cannot step anywhere by its local geometry (off-board and Black-held
// squares block; a pawn is free with an empty square below or a White man diagonally below).
[[nodiscard]] bool IsBlackManHemmedIn(const TChessboard& node, int f, int r) noexcept;

}  // namespace tarnwick
