// Small board tests about straight lines, king steps and the reach of one man: the move scorers,
// the special-heuristics detection and node check, the candidate generators and the level searches
// all ask them, so they are exact and cheap. They read the board (and where stated the king
// squares); none changes the node. (IsSquareBetween lives with the legal filters,
// core/legal_filters.h.)
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The man on nFrom attacks nTarget by its move pattern, pins and nTarget's contents ignored: a
// king within one step (its own square too), a pawn diagonally forward, a knight by its jump, a
// slider along its lines over empty squares. An empty square or an unknown code: false.
[[nodiscard]] bool PieceAttacksSquare(const TChessboard& b, int nTarget, int nFrom) noexcept;

// The squares next to both nA and nB (king distance 2 apart): the squares a king passes through
// from one to the other. The list is emptied first; returns the last square written (255 none).
std::uint8_t GetKingStepSquaresBetween(int nA, int nB, TSquareList& list) noexcept;

// nSq could be reached more directly from an earlier square of the route: a route square is next
// to it, or a route square other than the last is two steps away and one of their common
// neighbours holds no White man and is not attacked by Black.
[[nodiscard]] bool IsRouteShortcut(const TChessboard& b, const std::uint8_t* pRoute, int nCount, int nSq) noexcept;

// For an officer kind (bishop, rook, queen, knight) the three other officer kinds in the order
// bishop, rook, queen, knight; kings and pawns leave the list empty. The list is emptied first.
void ListPieceDirections(std::uint8_t ucCode, TSquareList& list) noexcept;

// Two squares on one file (rank 1 < rank 2) or one rank (file 1 < file 2): every man strictly
// between moves along files and ranks (rook or queen of either colour) and at most one of them
// differs in colour from the man on the first square. Squares in no such relation: false; the
// second square below or left of the first: true (nothing is between).
[[nodiscard]] bool IsRookBatteryLine(const TChessboard& b, int f1, int r1, int f2, int r2) noexcept;

// Along the whole ray from the Black king in direction (nDf, nDr), not stopping at men, at least
// two White men move along that kind of line (bishop or queen diagonally, rook or queen otherwise).
[[nodiscard]] bool HasWhiteBatteryOnKingRay(const TChessboard& b, int nDf, int nDr) noexcept;

// With t the move's destination: s and t share a line with only empty squares strictly between,
// and the first man beyond s, away from t, is a Black slider of that kind of line. s == t, no
// common line, or the line leaving the board: false.
[[nodiscard]] bool IsLineToBlackSliderBeyond(const std::uint8_t* pBoard, const TMove& move, int nSq) noexcept;

// The move's destination d (not holding a Black man) is watched by Black sliders from several
// sides, so that the square next to d opposite each watching slider is noted: three or more noted
// squares, or two that are not on one file, rank or diagonal with d.
[[nodiscard]] bool IsSquareInSliderCrossfire(const TChessboard& b, const TMove& move) noexcept;

// Every knight jump from (f, r) that stays on the board lands on a Black man other than the king.
[[nodiscard]] bool AreKnightSquaresBlackOccupied(const TChessboard& b, int f, int r) noexcept;

// The White bishop, rook, queen or knight on nFrom can move to nTo: no White man there, the move
// fits the piece with every square between empty, and no pin against the White king forbids it.
// Any other man on nFrom: false.
[[nodiscard]] bool CanWhitePieceMoveTo(const TChessboard& b, int nFrom, int nTo) noexcept;

}  // namespace tarnwick
