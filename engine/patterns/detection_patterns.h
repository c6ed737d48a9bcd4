// Static pattern tests of the special-heuristics detection: counters of men around the kings,
// material patterns that decide single heuristics, and the line-activity scores. Each reads one
// node (board, counters, king squares, check states, the flag word); a king or man lifted for a
// test is back before the function returns.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// ---- counters ------------------------------------------------------------------------------------
// Black men in the 5x5 box around the Black king, the king not counted.
[[nodiscard]] std::uint8_t CountBlackMenNearBlackKing5x5(const TChessboard& b) noexcept;
// Black pawns in the 5x5 and in the 3x3 box around the Black king.
[[nodiscard]] std::uint8_t CountBlackPawnsNearBlackKing(const TChessboard& b) noexcept;
[[nodiscard]] std::uint8_t CountBlackPawnsNextToBlackKing(const TChessboard& b) noexcept;
// White pawns on the files within 2 of the Black king's, on the rank indices from kr - 2 (1 when
// the king stands on rank index 4), not below 1, up to min(6, kr + 1).
[[nodiscard]] std::uint8_t CountWhitePawnsBelowBlackKing(const TChessboard& b) noexcept;
// White pawns on the 7th rank that can promote: the square in front empty, or a Black man
// diagonally ahead.
[[nodiscard]] std::uint8_t CountPromotableWhitePawns(const TChessboard& b) noexcept;
// Squares next to the Black king from which the first man along the rank (right, left) or the
// file (up, down) is a White rook; each square once, its own man not looked at.
[[nodiscard]] std::uint8_t CountBlackKingNeighboursOnRookLines(const TChessboard& b) noexcept;
// Distinct Black rooks among the Black men (not the king) that can capture, unpinned, x-rays
// included, on a square next to the White king.
[[nodiscard]] std::uint8_t CountBlackRooksNearWhiteKing(const TChessboard& b) noexcept;

// ---- material patterns -----------------------------------------------------------------------------
// White has only its king and bishops, all on one square colour; Black only its king and pawns, all
// on the a-file or all on the h-file.
[[nodiscard]] bool IsOneColourBishopsVersusRookPawns(const TChessboard& b) noexcept;
// 0 unless IsOneColourBishopsVersusRookPawns; else s + 1 with s the sum of the edge distances of the
// Black king's file and rank (0 1 2 3 3 2 1 0), except that s = 3 gives 3.
[[nodiscard]] std::uint8_t GetKingNearCornerLimit(const TChessboard& b) noexcept;
// White has a queen and at least four pieces, the Black king stands one square off the edge and
// has fewer than three flights with the king lifted.
[[nodiscard]] bool IsBlackKingBoxedOnSecondRing(TChessboard& b) noexcept;
// White has few men that can mate (see the definition in the cpp).
[[nodiscard]] bool HasFewWhiteMatingPieces(const TChessboard& b) noexcept;
// The White line piece on nSq pins a Black man that cannot move along the pin: a bishop or queen
// with exactly one man, a Black rook or knight, between it and the Black king on a diagonal; or a
// rook or queen with exactly one man, a Black bishop or knight, between on the king's rank or file.
[[nodiscard]] bool PinsImmobileBlackPiece(const TChessboard& b, int nSq) noexcept;
// The wedge of White pawns under the Black king (king on files c to f), or a White bishop next to
// the Black king, beside the White king, with a Black pawn or the edge beyond the king.
[[nodiscard]] bool MatchesKingPawnWedgePattern(TChessboard& b) noexcept;

// More than 8 Black men besides the king crowd the 5x5 box around it from at least three sides with
// safe inner men and outer men, or fill it (see the cpp).
[[nodiscard]] bool IsBlackKingClusteredByOwnMen(const TChessboard& b) noexcept;
// A Black bishop, rook, queen or knight (square order) is en prise: by count (bByCount) when White
// has more capturers than Black defenders and at most one defender (a lone defender not pinned or
// behind another, other than the king, saves it); by attack when White attacks it (next to the
// White king: when Black does not defend it, or a White man other than the king can take it).
[[nodiscard]] bool IsAnyBlackPieceEnPrise(const TChessboard& b, bool bByCount) noexcept;

// With both the sweeping rook and the key figure found: White's rook on the lowest square stands
// above the 1st rank, or the Black king stands above it or has a flight, or a Black pawn stands on
// a file other than the rook's and the king's. No White rook: false.
[[nodiscard]] bool PrefersSweepingRookToKeyFigure(TChessboard& b) noexcept;

// ---- guard lists (emptied first, each square once) ------------------------------------------
// The White men (pinned ones and pawns left out) that can capture on a square next to the Black
// king; the line-guard form keeps only bishops, rooks and queens.
void ListWhiteGuardsOfBlackKingNeighbours(const TChessboard& b, TSquareList& list) noexcept;
void ListWhiteLineGuardsOfBlackKingNeighbours(const TChessboard& b, TSquareList& list) noexcept;
// A listed square is attacked by a Black man other than the king, or lies next to the Black king
// and is not attacked by White.
[[nodiscard]] bool CanBlackTakeListedMan(const TChessboard& b, const TSquareList& list) noexcept;

// ---- line-activity scores ----------------------------------------------------------------------
// From (f, r) along the four rank and file rays (bishop: the diagonals), every square up to and
// including the first occupied one adds 1 when it holds no man of the side and 1 more when it lies
// next to the Black king.
[[nodiscard]] std::uint16_t ScoreWhiteRookLines(const TChessboard& b, int f, int r) noexcept;
[[nodiscard]] std::uint16_t ScoreBlackRookLines(const TChessboard& b, int f, int r) noexcept;
[[nodiscard]] std::uint16_t ScoreWhiteBishopLines(const TChessboard& b, int f, int r) noexcept;
[[nodiscard]] std::uint16_t ScoreBlackBishopLines(const TChessboard& b, int f, int r) noexcept;
// The sums over each side's men (see the cpp), and whether White's activity dominates.
[[nodiscard]] std::uint16_t ScoreWhiteActivity(const TChessboard& b) noexcept;
[[nodiscard]] std::uint16_t ScoreBlackActivity(TChessboard& b) noexcept;
[[nodiscard]] bool IsWhiteActivityDominant(TChessboard& b) noexcept;

}  // namespace tarnwick
