// Short read-only tests on one node that several orderings and detections share: how crowded the
// Black king is, which White pawns can still move, which White pawn or bishop can take on a
// square, whether the White pawn that just moved can be won, Black pawns beside a low Black king,
// and White king steps that end two squares from the Black king.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Few Black men next to the Black king: none in a corner; below 2 on an edge; below 4 elsewhere.
[[nodiscard]] bool FewBlackMenAroundBlackKing(const TChessboard& b) noexcept;

// White pawns on ranks 2 to 7 that can push, or take a Black man other than the king, without
// breaking a pin (en passant not counted).
[[nodiscard]] std::uint8_t CountMobileWhitePawns(const TChessboard& b) noexcept;

// The White pawn that can take on (f, r) without breaking a pin: its square, 64 when two can,
// 255 when none can (always 255 on the first two ranks).
[[nodiscard]] std::uint8_t FindWhitePawnAttackingSquare(const TChessboard& b, int f, int r) noexcept;

// A White bishop, the first man on one of the square's diagonals, can move onto (f, r) without
// breaking a pin.
[[nodiscard]] bool CanWhiteBishopTakeOnSquare(const TChessboard& b, int f, int r) noexcept;

// Black can win the White pawn that made the node's last move (en passant included). Reads the
// parent node to tell a capture; callers pass nodes whose last move a White pawn made.
[[nodiscard]] bool IsLastMovedWhitePawnEnPrise(const TChessboard& b) noexcept;

// With the Black king on ranks 1 to 4: a Black pawn on ranks 1 to 3 stands next to it, or two
// steps from it on ranks 1 and 2 where Black guards the pawn or White does not attack it.
[[nodiscard]] bool TestBlackPawnsNearLowBlackKing(const TChessboard& b) noexcept;

// Appends the White king's moves that end two steps from the Black king, unless one of the first
// nCount moves of the list is the same move. Returns the new count.
std::uint8_t AddKingMovesToDistanceTwo(const TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept;

}  // namespace tarnwick
