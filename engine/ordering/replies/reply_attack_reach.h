// What a Black man reaches after its reply, and the line measures around key squares that the
// reply scorers read: small board scans, no allocation. A line walk stops at the board's edge.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The Black man on nSq attacks a White man (the king included) within king distance 2 of the
// Black king. Along lines the walk stops at the first Black man; White men do not stop it. False
// for an empty square, a White man or the Black king.
[[nodiscard]] bool BlackManCanCaptureWhiteMan(const TChessboard& b, int nSq) noexcept;

// The Black man on nSq attacks a square holding a man other than the White king or a White pawn
// (for pawn and knight targets Black men count too; along lines a Black man ends the line and a
// White king or pawn neither counts nor ends it).
[[nodiscard]] bool BlackManAttacksWhitePiece(const TChessboard& b, int nSq) noexcept;

// The first man along the rank or file from nSq is a White bishop or knight White does not guard.
[[nodiscard]] bool AttacksUndefendedWhitePieceAlongRank(const TChessboard& b, int nSq) noexcept;

// The first White man on nSq's diagonals, looking through Black men; 255 when none.
[[nodiscard]] std::uint8_t FindWhiteManOnDiagonalsXray(const TChessboard& b, int nSq) noexcept;

// White's queen, else White's first rook, from a1 upward; 255 when White has neither.
[[nodiscard]] std::uint8_t FindWhiteHeavyPieceSquare(const TChessboard& b) noexcept;

// The squares reachable from nSq along the diagonals (CountDiagonalReach) or the rank and file
// (CountRookLineReach): empty squares, and the first man of a ray unless it is Black.
[[nodiscard]] int CountDiagonalReach(const TChessboard& b, int nSq) noexcept;
[[nodiscard]] int CountRookLineReach(const TChessboard& b, int nSq) noexcept;

// How many squares of the king's field around nCentre (the centre and its neighbours) the
// rook, bishop or queen on nPiece reaches along its lines (each line ends at its first man,
// which counts); 0 for any other man. The reply scorers compare it before and after a line
// piece's reply, for the White king's field and with many White line pieces also the Black one's.
[[nodiscard]] int CountKingFieldSquaresReachedByLinePiece(const TChessboard& b, int nCentre, int nPiece) noexcept;

// The White queen on nSq can take the Black queen, or has a line move to a square no Black man
// but the king can take (with the queen's square emptied) and the Black king cannot either (more
// than one step away, or more than one White attacker of it). A queen pinned to her king walks
// only along the pin line. The board is as it was on return.
[[nodiscard]] bool WhiteQueenHasSafeLineMove(TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
