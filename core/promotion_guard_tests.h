// Pawn targets for the ordering of White's moves: Black pawns whose capture frees a White pawn's
// path, the lone guard of a promotion square, and Black men that can stop a White pawn on the
// seventh rank by taking it or by reaching its promotion square. Men lifted during a test are put
// back before it returns.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Black pawns that stand in front of a White pawn (directly, or with one empty square between),
// that no Black man guards, and whose removal leaves that White pawn a free path. Clears the list
// first; each square once.
void ListUnguardedBlockingBlackPawns(TChessboard& b, TSquareList& list) noexcept;

// With the man on nBlackPawn lifted: every square ahead of the White pawn on nWhitePawn up to the
// seventh rank holds no pawn, and no Black pawn stands beside any of them.
[[nodiscard]] bool IsWhitePawnPathFreeWithout(TChessboard& b, int nWhitePawn, int nBlackPawn) noexcept;

// The Black man that alone guards the empty promotion square of a free White pawn on the seventh
// rank (the last such pawn wins), 255 when none. A free pawn whose promotion square no Black man
// but the king can take on ends the search with square 0.
[[nodiscard]] std::uint8_t FindLoneGuardOfPromotionSquare(TChessboard& b) noexcept;

// The Black man on nSq (not a pawn) can take a White pawn on the seventh rank.
[[nodiscard]] bool CanBlackManTakeSeventhRankPawn(TChessboard& b, int nSq) noexcept;

// The Black man on nSq (not a pawn) can reach, within two of its moves, the empty promotion square
// of a White pawn on the seventh rank that no other Black man already covers.
[[nodiscard]] bool CanBlackManReachFreePromotionSquare(TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
