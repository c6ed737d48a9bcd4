// Small geometric probes of one node for the White move scorers: free diagonal runs, White's
// attack on a square without its king, whether White's last move hits a Black queen, and the
// White queen and rook moves that cut the Black king off along the files. No move is made.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The nCount squares after (f, r) towards the 8th rank and the h-file (NE), the 1st rank and the
// h-file (SE), the 8th rank and the a-file (NW), the 1st rank and the a-file (SW) are on the board
// and empty. The start square is not examined; a count of 0 gives false.
[[nodiscard]] bool AreDiagonalSquaresEmptyNE(const std::uint8_t* pBoard, int f, int r, int nCount) noexcept;
[[nodiscard]] bool AreDiagonalSquaresEmptySE(const std::uint8_t* pBoard, int f, int r, int nCount) noexcept;
[[nodiscard]] bool AreDiagonalSquaresEmptyNW(const std::uint8_t* pBoard, int f, int r, int nCount) noexcept;
[[nodiscard]] bool AreDiagonalSquaresEmptySW(const std::uint8_t* pBoard, int f, int r, int nCount) noexcept;

// A White pawn, knight, bishop, rook or queen attacks (f, r); pins are ignored, the king never
// counts.
[[nodiscard]] bool IsAttackedByWhiteExceptKing(const TChessboard& node, int f, int r) noexcept;

// White's last move attacks a Black queen: the moved man itself, or a White slider behind the
// square the move left.
[[nodiscard]] bool DoesLastMoveAttackBlackQueen(const TChessboard& node) noexcept;

// Legal moves of White's queens and rooks onto a file strictly between nFile and the Black king's
// file where Black cannot take the man that moved; none when the king stands within one file of
// nFile. pOut needs room for kMaxMovesPerNode entries; returns the count.
std::uint8_t ListWhiteCutOffMoves(TChessboard& node, int nFile, TMove* pOut);

}  // namespace tarnwick
