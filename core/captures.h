// White captures on one square: every White move that takes the man standing on it (en passant
// included), in scanning order or from the cached piece squares, and whether one of them forces
// mate in at most two moves.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Room for every capture onto one square: 8 pawn promotions + 2 en passant + 8 knights + 8 lines + king.
inline constexpr std::size_t kCapturesOnCapacity = 32;

// White to move: the captures onto nSq, in this order: pawns (from the lower file first; on the
// last rank as promotions queen, knight, rook, bishop), en passant, knights in ascending square
// order, the first man on each diagonal (up-right, down-right, down-left, up-left) when it is a
// White bishop or queen, on each line (towards h, a, rank 8, rank 1) when a White rook or queen,
// then the king. The content of nSq is not looked at: callers pass a square with a Black man.
std::uint8_t GenerateWhiteCapturesOn(const TChessboard& b, TMove* pOut, int nSq) noexcept;
// The same moves from the cached piece squares (valid cache required): pawns and en passant,
// knights, the queen, rooks, bishops, the king.
std::uint8_t GenerateWhiteCapturesOnCached(const TChessboard& b, TMove* pOut, int nSq) noexcept;

// One of the captures onto nSq mates at once, or leaves Black only replies after which White
// mates in one (a capture after which Black is stalemated does not count). Children are local
// copies of the node; the node is unchanged.
[[nodiscard]] bool IsMateInTwoByCaptureOn(TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
