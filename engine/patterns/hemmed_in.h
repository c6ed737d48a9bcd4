// White pieces shut in by their own stuck pawns or by squares Black's pawns hold, and a White piece
// stuck in front of a supported Black pawn on the 2nd rank. A stuck White pawn has a Black man
// directly in front and none diagonally in front. All read the node (bishops are moved for a test
// on a copy only).
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

[[nodiscard]] bool IsStuckWhitePawn(const TChessboard& b, int nSq) noexcept;
// White bishops and rooks hemmed in, and White knights every jump square of which holds a stuck
// White pawn (queens are never counted).
[[nodiscard]] std::uint8_t CountBlockedInWhitePieces(const TChessboard& b) noexcept;
// A White piece (not king or pawn) stands in front of a Black pawn on the 2nd rank that an unpinned
// Black pawn on the 3rd rank supports.
[[nodiscard]] bool IsWhitePieceBlockingSupportedBlackPawn(const TChessboard& b) noexcept;
[[nodiscard]] bool IsWhiteBishopHemmedIn(const TChessboard& b, int nSq) noexcept;
[[nodiscard]] bool IsWhiteRookHemmedIn(const TChessboard& b, int nSq) noexcept;
// Black holds (x, y) with an unpinned pawn (or a bishop) behind it and White contests it with no
// pawn, bishop or knight.
[[nodiscard]] bool IsSquareHeldByBlack(const TChessboard& b, int x, int y) noexcept;
// A White knight (bishop) reaches (f, r) and may move there as far as pins go.
[[nodiscard]] bool CanWhiteKnightReach(const TChessboard& b, int f, int r) noexcept;
[[nodiscard]] bool CanWhiteBishopReach(const TChessboard& b, int f, int r) noexcept;

// ---- walled-in and trapped White pieces ------------------------------------------------------------
// The White piece on nSq is walled in by its own men (the king not counted as a wall): a knight's
// every jump, a rook's or queen's side squares and the square behind (on the 1st rank the one above),
// a bishop's or queen's diagonal neighbours (an edge square next to the Black king that White does
// not cover with the piece lifted also walls). Kings and pawns: true.
[[nodiscard]] bool IsWhitePieceWalledIn(TChessboard& b, int nSq) noexcept;
// The same with the White king counting as a wall and all four orthogonal neighbours for a rook or
// queen (the edge closed).
[[nodiscard]] bool IsWhiteManWalledIn(TChessboard& b, int nSq) noexcept;
// Walled in, or a knight whose every jump target is unusable.
[[nodiscard]] bool IsWhitePieceTrapped(TChessboard& b, int nSq) noexcept;
// White bishops, rooks, queens and knights that are trapped.
[[nodiscard]] std::uint8_t CountTrappedWhitePieces(TChessboard& b) noexcept;

}  // namespace tarnwick
