// The White material Black can win right after a White move, in pawn units: the charge every
// candidate of the scorer of White's lists carries, and the free-attacker tests it uses.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Kind-indexed ranks of the moved man when another man gives check: king 5, queen 4, rook 3,
// bishop and knight 2, pawn 1.
inline constexpr auto PieceRankTable = [] {
    std::array<std::uint8_t, 32> a{};
    a[FIG_KING] = 5; a[FIG_PAWN] = 1; a[FIG_BISHOP] = 2;
    a[FIG_ROOK] = 3; a[FIG_QUEEN] = 4; a[FIG_KNIGHT] = 2;
    return a;
}();

// A Black knight / bishop / rook / queen that can take on (f, r) without exposing its king (a
// pinned man only along its pin line).
[[nodiscard]] bool IsAttackedByFreeBlackKnight(const TChessboard& b, int f, int r) noexcept;
[[nodiscard]] bool IsAttackedByFreeBlackBishop(const TChessboard& b, int f, int r) noexcept;
[[nodiscard]] bool IsAttackedByFreeBlackRook(const TChessboard& b, int f, int r) noexcept;
[[nodiscard]] bool IsAttackedByFreeBlackQueen(const TChessboard& b, int f, int r) noexcept;

// child: the position after White's move (Black to move), the moved man on its last to-square.
// 0 to 9. bEqualTradeCounts: an even exchange of a minor man still costs one less than its value.
[[nodiscard]] int MaterialAtRiskAfterMove(TChessboard& child, bool bEqualTradeCounts);

}  // namespace tarnwick
