// Black king flight analysis of SH_ASSERTBLACKKINGSURROUNDED: does the Black king keep more
// flights than White can still take away, with the pattern tests that judge whether flights can
// be covered; and whether a Black man came to its square by promotion in the current line.
//
// A flight is a square next to the Black king, on the board, without a Black man, that White does
// not attack with the king lifted. Every test that lifts the king puts it back.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// More than n flights, an edge flight counted only once (the first one).
[[nodiscard]] bool BlackKingHasMoreFlightsEdgeOnce(TChessboard& node, int n) noexcept;
// The flights that cannot be covered: a result at most n means they can be dealt with (0 when
// every test passed); above n, the flight count that remains. nMode 0, 1, 254 or -1 (255: the
// per-flight rule runs when White has the means to take the flights one by one; see node_flights.cpp).
[[nodiscard]] std::uint8_t MinMovesToCoverBlackKingFlights(TChessboard& node, int n, int nMode) noexcept;
// The same with edge flights weighted one half (v = flights - edge flights / 2).
[[nodiscard]] std::uint8_t MinMovesToCoverBlackKingFlightsEdgeWeighted(TChessboard& node, int n, int nMode) noexcept;
// Edge flights a single White move could take: a corner with two next-to-corner squares, or with
// one next-to-corner square and a non-corner edge flight beside it.
[[nodiscard]] bool AreFlightsCoverableByOne(const std::uint8_t* pFlights, int nCount) noexcept;
// A White rook or queen controls the file (rank) at the Black king's rank (file): on it, or first
// in either direction along it. False outside 0..7.
[[nodiscard]] bool WhiteRookControlsFile(const TChessboard& node, int nFile) noexcept;
[[nodiscard]] bool WhiteRookControlsRank(const TChessboard& node, int nRank) noexcept;
// A Black piece (not a pawn, not the king) covers a free square next to its king.
[[nodiscard]] bool BlackPieceGuardsKingZone(const TChessboard& node) noexcept;
// A White rook or queen fences the Black king: safe next to it on its file or rank, or one file
// (rank) away with an open run past the king.
[[nodiscard]] bool WhiteMajorFencesBlackKing(TChessboard& node) noexcept;
// Free, unattacked squares at king distance 2 from the Black king, counted up to 3.
[[nodiscard]] int CountFreeSquaresAtDistanceTwo(const TChessboard& node) noexcept;
// The flights the Black king would have on (f, r), edge squares counting one half.
[[nodiscard]] int CountKingNeighbourFlightsEdgeHalf(TChessboard& node, int f, int r) noexcept;
// 1 when a neighbour of the Black king inside files and ranks 2..5 is not attacked by White.
[[nodiscard]] int HasBlackKingCentralFlight(TChessboard& node) noexcept;
// White can win an undefended Black man next to the Black king.
[[nodiscard]] bool CanWinPieceNextToBlackKing(const TChessboard& node) noexcept;
// The flights a Black king on (f, r) would have, the king lifted from its own square for the count.
[[nodiscard]] int CountKingNeighbourFlights(TChessboard& node, int f, int r) noexcept;
// The flights a Black king on (f, r) would have (its own square counted as empty) with the man on
// nSq taken off the board for the count; the board, counters and cached squares are put back.
[[nodiscard]] std::uint8_t CountFlightSquaresWithManMoved(TChessboard& node, int f, int r, int nSq) noexcept;
// (f, r) lies on a file (rank) next to or through the Black king's, the squares from it to the
// king's zone are empty, and a White rook or queen stands behind it on that line, whatever stands
// between.
[[nodiscard]] bool IsRookBatteryTowardBlackKing(const TChessboard& node, int f, int r) noexcept;
// The Black man on nSq arrived there by promotion in the current line (a queen promotion that
// took a White queen counts only when that queen was not itself just placed).
[[nodiscard]] bool IsPromotedPiece(const TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
