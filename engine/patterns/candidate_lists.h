// Builders of White's forcing candidate lists at a White-to-move node: each appends one kind of
// move behind the caller's first `count` entries and returns the new count.
//
// Tests that lift men off the board put the node back byte for byte (counters and cached squares
// included) before returning. Children are local node copies. Nothing throws or allocates.
//
// Capacity: the caller's list needs room for count + the builder's worst case: 24 for
// AddWhitePromotions (8 pawns x 3 targets), 64 for AddWhiteRookLineMoves, one per check evasion
// (kMaxMovesPerNode) for AddWhiteCheckEvasions, 24 for AddSixthRankPawnMoves.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Queen promotions of the seventh-rank pawns (pin rule, check rule; not onto a square that a Black
// man guards from a square where a Black queen is boxed in). Duplicates of the whole list are skipped.
std::uint8_t AddWhitePromotions(TChessboard& b, std::uint8_t nCount, TMove* pList) noexcept;
// Moves of a White rook, bishop or queen that a single White man screens from the Black king and
// that Black can take where it stands: along its line, behind the screen, to squares where it
// cannot be taken.
std::uint8_t AddWhiteRookLineMoves(TChessboard& b, std::uint8_t nCount, TMove* pList) noexcept;
// White's check evasions that give check, or after which a seventh-rank pawn could promote with
// a safe check (were Black to pass).
std::uint8_t AddWhiteCheckEvasions(TChessboard& b, std::uint8_t nCount, TMove* pList) noexcept;
// Moves of sixth-rank pawns to the seventh rank after which the next move would promote with a
// check that cannot simply be answered.
std::uint8_t AddSixthRankPawnMoves(TChessboard& b, std::uint8_t nCount, TMove* pList) noexcept;

// The White man on nSq is the one man guarding a promotion square of a Black pawn on its second rank.
[[nodiscard]] bool CanStopBlackPromotion(TChessboard& b, int nSq) noexcept;
// The White pawn on (a, bb) promoting on (c, d) gives a check that Black cannot simply answer by
// taking the new piece.
[[nodiscard]] bool IsSafePromotionCheck(TChessboard& b, int a, int bb, int c, int d) noexcept;
// A Black queen on nSq has at most two moves.
[[nodiscard]] bool IsBlackQueenBoxedIn(const TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
