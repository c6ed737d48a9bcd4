// Ray tests: the first man met on the ray that starts next to (f, r), stepping by (df, dr), is a
// slider of the named colour and kind (a queen counts for both kinds). A ray that leaves the
// board without meeting a man gives false. At least one step must be non-zero.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

namespace detail {
[[nodiscard]] inline bool FirstManOnRayHas(const TChessboard& b, int f, int r, int df, int dr, std::uint8_t ucMask) noexcept {
    for (f += df, r += dr; IsFileRankOnBoard(f, r); f += df, r += dr) {
        const std::uint8_t c = b.m_board[SquareOf(f, r)];
        if (c != EMPTY) return (c & ucMask) == ucMask;
    }
    return false;
}
}  // namespace detail

[[nodiscard]] inline bool IsBlackRookOrQueenOnRay(const TChessboard& b, int f, int r, int df, int dr) noexcept {
    return detail::FirstManOnRayHas(b, f, r, df, dr, 0x88);
}
[[nodiscard]] inline bool IsBlackBishopOrQueenOnRay(const TChessboard& b, int f, int r, int df, int dr) noexcept {
    return detail::FirstManOnRayHas(b, f, r, df, dr, 0x84);
}
[[nodiscard]] inline bool IsWhiteRookOrQueenOnRay(const TChessboard& b, int f, int r, int df, int dr) noexcept {
    return detail::FirstManOnRayHas(b, f, r, df, dr, 0x48);
}
[[nodiscard]] inline bool IsWhiteBishopOrQueenOnRay(const TChessboard& b, int f, int r, int df, int dr) noexcept {
    return detail::FirstManOnRayHas(b, f, r, df, dr, 0x44);
}

}  // namespace tarnwick
