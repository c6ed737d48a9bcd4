// Counters and collectors over the squares around the Black king (and one around the White king):
// pattern terms of the forced-mate stage choice, the special-heuristics detection, the node checks
// and the scorers. Read-only on the node. A box of radius d is every square within king distance
// d of the Black king, clipped to the board, the king's own square included. Collectors add a
// square only when it is not in the list yet.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White pawns on the files within 2 of the Black king's, on the ranks from two below to one above
// the king's, kept within ranks 2 to 7.
[[nodiscard]] std::uint8_t CountWhitePawnsNearBlackKing(const TChessboard& b) noexcept;
// White men other than pawns (the White king included) in the box of radius nRadius, and of
// radius 1, 2 or 3.
[[nodiscard]] std::uint8_t CountWhitePiecesInBlackKingBox(const TChessboard& b, int nRadius) noexcept;
[[nodiscard]] std::uint8_t CountWhitePiecesNextToBlackKing(const TChessboard& b) noexcept;
[[nodiscard]] std::uint8_t CountWhitePiecesNearBlackKing(const TChessboard& b) noexcept;
[[nodiscard]] std::uint8_t CountWhitePiecesAroundBlackKing(const TChessboard& b) noexcept;
// Black men other than pawns in the box of radius 2, the Black king not counted.
[[nodiscard]] std::uint8_t CountBlackPiecesNearBlackKing(const TChessboard& b) noexcept;
// The Black men other than the king (pawns too, or without pawns) that attack a square next to the
// Black king, added to the list (not cleared first); returns its count.
std::uint8_t CollectBlackGuardsOfBlackKingZone(const TChessboard& b, TSquareList& list) noexcept;
std::uint8_t CollectBlackPieceGuardsOfBlackKingZone(const TChessboard& b, TSquareList& list) noexcept;
// The list is cleared; the White king's square first when it is within king distance 2 of the
// Black king, then the White men other than the king that attack a square next to the Black king.
// pList may be null (the count alone).
std::uint8_t CollectWhiteGuardsOfBlackKingZone(const TChessboard& b, TSquareList* pList) noexcept;
// Squares next to the White king, holding no White man, that Black does not attack (king in place).
[[nodiscard]] std::uint8_t CountWhiteKingFreeNeighbours(const TChessboard& b) noexcept;
// How the square's file or rank reaches the Black king's box: 2 a square beside the king on its
// rank, 1 a free way into the box, 0 none (the square and the box square reached are not tested).
[[nodiscard]] std::uint8_t GetLineAccessToBlackKingZone(const TChessboard& b, int nSq) noexcept;
// The code of the cheapest unpinned White attacker other than the king of (f, r); 0 when none.
[[nodiscard]] std::uint8_t FindCheapestWhiteAttackerCode(const TChessboard& b, int f, int r) noexcept;

}  // namespace tarnwick
