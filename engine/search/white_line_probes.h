// How good the rank and the file through a square are as lines for White's rooks and queens. The
// White move scorer compares a rook's destination with its origin in crowded pawn positions.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Flags of RateRookLinesThroughSquare. The "man" bits name the White rook or queen found on the
// line (bits 4-7 only when the line between it and the square is clear in the sense of
// IsClearRookLineBetween).
inline constexpr std::uint8_t kRookLineRank = 0x01;          // the rank passes
inline constexpr std::uint8_t kRookLineFile = 0x02;          // the file passes
inline constexpr std::uint8_t kRookLineRankMan = 0x04;       // ... and holds another White rook or queen
inline constexpr std::uint8_t kRookLineFileMan = 0x08;
inline constexpr std::uint8_t kRookLineRankManHit = 0x10;    // that man is attacked by Black
inline constexpr std::uint8_t kRookLineFileManHit = 0x20;
inline constexpr std::uint8_t kRookLineRankManZone = 0x40;   // that man reaches the Black king's zone
inline constexpr std::uint8_t kRookLineFileManZone = 0x80;

// The squares share a file or rank, and every man strictly between them is a rook or queen (of
// either colour), at most one of them of another colour than the man on nA.
[[nodiscard]] bool IsClearRookLineBetween(const TChessboard& b, int nA, int nB) noexcept;

// The rank and file through (f, r) as lines for White's heavy pieces. The rank's inner squares
// (b to g) pass when they hold at most one Black man, that one taken care of (a rook or queen
// attacked by White or pinned, or check; another man undefended, attacked by White when it stands
// next to the Black king), and no White man but rooks and queens. The file's inner squares (2nd to
// 7th rank) pass when every Black man on them (a rook or queen attacked by White or pinned unless
// Black is in check) has at most one defender, a singly defended one with nothing Black behind it
// and with a White rook or queen found on the file, and no White man but rooks and queens. White's
// attacks are counted with the man on (f, r) lifted. The board is as it was on return.
[[nodiscard]] std::uint8_t RateRookLinesThroughSquare(TChessboard& b, int f, int r) noexcept;

}  // namespace tarnwick
