// Cheap questions about a pawn one step from promotion, answered from the board and the attack
// tables alone: is the promotion good for the side that makes it, and which Black pawn is about
// to promote.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The White pawn on nSq (seventh rank): the Black king is not close in front of it, and Black,
// without its king, attacks neither the promotion square nor the pawn's square (pins ignored);
// against a Black king without pieces only the king's nearness and a check from the square in
// front of the pawn decide.
[[nodiscard]] bool IsWhitePawnPromotionGood(const TChessboard& b, int nSq) noexcept;
// Some White pawn on squares 48 to 63, in square order, passes IsWhitePawnPromotionGood.
[[nodiscard]] bool HasPromotableWhitePawn(const TChessboard& b) noexcept;
// The Black twin for the pawn on nSq (second rank), White's takers judged with their pins.
[[nodiscard]] bool IsBlackPawnPromotionGood(const TChessboard& b, int nSq) noexcept;
// The first Black pawn on squares 0 to 15 whose promotion is good; 255 when none.
[[nodiscard]] std::uint8_t FindPromotingBlackPawn(const TChessboard& b) noexcept;

}  // namespace tarnwick
