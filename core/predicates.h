// Position predicates that the searches, scorers, the heuristics detection and the node check ask
// about one node. The ones here read only the node (and its parent chain); predicates that need
// the thread's search data or the problem record live with the search.
//
// Tests that lift a man off the board put it back before returning; the node is byte-identical
// on return (LiftLoneWhiteMinorPiece alone hands its man to the caller).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// ---- material -----------------------------------------------------------------------------------
// Men of a board by kind and side: every man is a pawn or else a piece (kings included).
struct TUnitCounts {
    std::uint8_t m_nPieces = 0;
    std::uint8_t m_nPawns = 0;
    std::uint8_t m_nWhitePieces = 0;
    std::uint8_t m_nWhitePawns = 0;
};
// Walks the 64 squares of the board (counters and caches are not read).
[[nodiscard]] TUnitCounts CountUnits(const TChessboard& b) noexcept;

// ---- White pawns and material -----------------------------------------------------------------
// No White pawn can play a part within the moves left ((m_nMoves + 1) / 2); true without pawns.
[[nodiscard]] bool AreWhitePawnsTooSlow(const TChessboard& b) noexcept;
// Two or more White bishops, not all on one square colour.
[[nodiscard]] bool HasWhiteBishopsOfBothColours(const TChessboard& b) noexcept;
// Two or more White bishops, the first two (board order) on one square colour.
[[nodiscard]] bool HasSameColouredWhiteBishopsPair(const TChessboard& b) noexcept;
// White has exactly one bishop or knight (together) that does not shield the Black king from a
// White slider: it is taken off the board and out of its counter, *pSquare gets its square and
// its code is returned (0x44 or 0x50); the caller puts it back with PlacePiece. Else 0, node unchanged.
[[nodiscard]] std::uint8_t LiftLoneWhiteMinorPiece(TChessboard& b, std::uint8_t* pSquare) noexcept;
// Adds (no duplicates, no clearing) the squares of White rooks, bishops and knights that are
// pinned (IsWhiteManPinned); the list never grows past its capacity.
void CollectPinnedWhitePieces(const TChessboard& b, TSquareList& list) noexcept;

// ---- the Black king's surroundings ----------------------------------------------------------------
[[nodiscard]] bool IsWhitePawnNextToBlackKing(const TChessboard& b) noexcept;
// A White pawn next to the Black king (rank index 2 or higher) protected by another White pawn.
[[nodiscard]] bool IsProtectedWhitePawnNextToBlackKing(const TChessboard& b) noexcept;
// A Black man other than the king within files and ranks bk +- (R + 1).
[[nodiscard]] bool HasBlackManNearBlackKing(const TChessboard& b, int nRadius) noexcept;
// The squares at king distance exactly 2 from the Black king that hold no Black man and that White
// does not attack; with bKingLifted the king is lifted for the test (lines through its square
// count), else it stays in place.
[[nodiscard]] std::uint8_t CountBlackKingRing2FreeSquares(TChessboard& b, bool bKingLifted) noexcept;
// Squares next to the Black king on the board, without a Black man, not attacked by White (the
// caller lifts the king when lines through its square should count).
[[nodiscard]] std::uint8_t CountBlackKingFlightSquares(const TChessboard& b) noexcept;
// White to move: the Black king's flights (king lifted for the count) after White's move, made on
// a copy; a move the make-move refuses leaves the position as it is for the count.
[[nodiscard]] int CountBlackKingFlightsAfterMove(TChessboard& b, const TMove& move) noexcept;
// Squares next to (f, r), on the board, that White attacks.
[[nodiscard]] std::uint8_t CountWhiteCoveredNeighbours(const TChessboard& b, int f, int r) noexcept;
// A Black pawn on ranks 2 to 7 can advance (the square below is empty) or take a White man other
// than the king (pins not considered).
[[nodiscard]] bool HasMobileBlackPawn(const TChessboard& node) noexcept;
// The distinct White men other than pawns and the king that attack a square next to the Black king.
[[nodiscard]] int CountWhiteControllersOfBlackKingZone(const TChessboard& b) noexcept;
// Black men other than the king on the squares next to the Black king.
[[nodiscard]] std::uint8_t CountBlackMenNearBlackKing(const TChessboard& b) noexcept;
// Black to move: Black's only defence, if there is exactly one. 1: one defence (in out); 2: none
// while in check (every reply allows mate in one, or there is none); 0 otherwise (two or more,
// too many flights, or a reply judged hopeless under the heuristics). nExcluded: a to-square
// whose replies are not looked at (255: none).
[[nodiscard]] std::uint8_t FindSingleBlackDefence(TChessboard& b, TMove& out, std::uint8_t nExcluded) noexcept;

// The strict form of SH_ASSERTBLACKKINGSURROUNDED fits the node: the Black king has no flight and
// is crowded by its own men and White's cover, or it has one flight and a safe check leaves Black
// a single defence that moves next to the king. (The search sets its strict flag from this.)
[[nodiscard]] bool IsStrictBlackKingSurround(TChessboard& b) noexcept;

// ---- threats ----------------------------------------------------------------------------------------
// The White man that has just moved (node reached by a White move) can be taken by Black with profit.
[[nodiscard]] bool IsLastMovedManEnPrise(const TChessboard& b) noexcept;
// The first White queen, rook, bishop or knight (kinds in that order, squares ascending) that
// Black can win; 255 when none.
[[nodiscard]] std::uint8_t FindThreatenedWhiteHeavyPiece(const TChessboard& b) noexcept;

// After Black took a White rook or queen on the last move's to-square while not in check: true
// unless the man taken was pinned and White can take back (the White king only where Black does
// not guard the square). bStrict (the strict form of the promoted-man heuristics): always true.
[[nodiscard]] bool NoRecaptureOfPinnedMan(const TChessboard& b, bool bStrict) noexcept;

// ---- special-heuristic switches -------------------------------------------------------------------
// Heur holds SH_KEEPKINGONTHEEDGE or SH_KEEPKINGWITHINEXTEDGE, or (bWithSurround) SH_ASSERTBLACKKINGSURROUNDED.
[[nodiscard]] bool HasKingEdgeHeuristic(const TChessboard& b, bool bWithSurround) noexcept;

// ---- small material tests shared with the make-move rules -------------------------------------------
// Every White pawn stands on one and the same rook file (true without pawns).
[[nodiscard]] bool AllWhitePawnsOnOneRookFile(const TChessboard& b) noexcept;
// Some White pawn can capture now (en passant included).
[[nodiscard]] bool CanWhitePawnCapture(const TChessboard& b) noexcept;
// Black has a pawn (0x82) on the file, ranks 2 to 7.
[[nodiscard]] bool HasBlackPawnOnFile(const TChessboard& b, int nFile) noexcept;
// White has no queen or rook, at most one bishop and knight together, and a pawn; at most one
// Black man next to the Black king (none when the king is in a corner).
[[nodiscard]] bool IsBlackKingUnhemmed(const TChessboard& b) noexcept;

}  // namespace tarnwick
