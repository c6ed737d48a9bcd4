// Black's pawns as the danger of an ending: which of them threaten to run and which are worth
// watching, whether White can take or stop them, how far the Black king is from them, and how the
// White king and knights stand against them. Both the scorer of White's lists and the scorers of
// Black's replies build the two lists with these operations. Every test leaves the node as it
// came (men lifted for a test are put back).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/search/node/king_route_searches.h"

namespace tarnwick {

// A Black pawn is passed when no White pawn stands on its file or a neighbouring file on any rank
// below it.
[[nodiscard]] bool IsPassedBlackPawn(const TChessboard& node, int nSq) noexcept;

// Fills the threat list with the pawns White does not stop on their way down (the breakthrough
// test's result is not 0) and the watch list with the stopped ones it flags (stopped only by a
// lone piece in front, nothing else near the file), in square order; both lists are cleared first.
// pucValues is not written (the capture variant below writes it).
void ListBlackPawnThreats(TChessboard& node, TSquareList& threats, std::uint8_t* pucValues, TSquareList& watch) noexcept;
// The same lists; entry i of pucValues (room for the list's capacity, may be null) is 0 when White
// has no man that can take the i-th threat, 2 when it can take it without losing the man
// (CanWhiteCaptureOn), else 1.
void CanWhiteCaptureBlackPawnThreat(TChessboard& node, TSquareList& threats, std::uint8_t* pucValues,
                                    TSquareList& watch) noexcept;

// The threats White cannot take at all that are not also watched, keeping only those on the
// lowest rank among them: the pawns a White pawn race has to reckon with.
void ListFrontBlackPawnThreats(TChessboard& node, TSquareList& out) noexcept;

// The squares of source that still hold Black pawns, then every other passed Black pawn.
void CollectDangerousBlackPawns(const TChessboard& node, const TSquareList& source, TSquareList& out) noexcept;

// White's lone rook on its first rank between two Black pawns on the low ranks four files apart,
// with nothing else on either side but pawns: the file between them; 0 when the shape is not there.
[[nodiscard]] int FindRookFileBetweenSplitPawns(const TChessboard& node, const TSquareList& list) noexcept;

// Black without officers and White with at most one (lifted for the test): 255 when the Black
// king's routes to the listed pawns are long (average above 5, or 5 with one above 7), 1 when a
// listed pawn cannot be reached or the list holds none, else 0. Also 0 when Black has officers or
// White has two or more. pRoute (may be null) keeps the last route found.
[[nodiscard]] std::uint8_t RateBlackKingDistanceToPawns(TChessboard& node, const TSquareList& list,
                                                        TKingRoute* pRoute = nullptr);

// The Black pawns Black does not defend: blocked when something on the file below them stops them
// (a man other than the White king or a Black pawn, a White pawn beside a square of the way, or a
// White man other than the king that takes there), free otherwise.
void ClassifyUndefendedBlackPawns(const TChessboard& node, TSquareList& blocked, TSquareList& free) noexcept;

// The chain of Black pawns right above nSq has a Black piece beside one of its pawns (bishop or
// queen diagonally, rook or queen orthogonally, a knight a jump away).
[[nodiscard]] bool IsBlackPawnChainGuarded(const TChessboard& node, int nSq) noexcept;

// The knight on nKnight can get in front of the Black pawn on nPawn in time.
[[nodiscard]] bool CanKnightStopPawn(int nKnight, int nPawn) noexcept;
// The White knight on nKnight against Black's dangerous pawns: 0 when it can be taken or misses
// one of them (the advanced pawn nAdvanced, 255 none, and the listed pawns), 1 when it stops
// every one there is, 2 when there is none.
[[nodiscard]] int RateWhiteKnightAgainstPawns(const TChessboard& node, int nKnight, int nAdvanced,
                                              const TSquareList& threats, const TSquareList& watch) noexcept;

// What White's men do against Black's pawns (the listed ones, or all with a null list).
struct TAttackedPawnCounts {
    int m_nAttacked = 0;         // attacked at all
    int m_nLoose = 0;            // attacked and not held
    int m_nLooseDistance = 8;    // White king to the nearest pawn no pawn protects, Black king not beside it
    int m_nUnprotectedDistance = 8;  // White king to the nearest pawn no pawn protects
    int m_nLowAttacked = 0;      // attacked on ranks 1 to 3
    int m_nLowLoose = 0;         // loose on ranks 1 to 3
    int m_nHelpless = 0;         // low, loose, unable to move and with no Black man to come to help
};
// Returns the number of White attacks on the examined pawns (the king counted when beside one).
int CountAttackedBlackPawns(TChessboard& node, TAttackedPawnCounts& counts, const TSquareList* pList) noexcept;

// The White man on nAttacker takes the Black pawn on nPawn: afterwards every promotion of a Black
// pawn on the second rank is covered by White or answered by a check.
[[nodiscard]] bool IsCaptureSafeFromPromotion(TChessboard& node, int nAttacker, int nPawn) noexcept;

}  // namespace tarnwick
