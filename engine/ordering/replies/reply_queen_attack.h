// Terms of the full reply scorer about White's men after a reply: whether White can take a man on
// a square, and the attacks on White's only queen.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move after a move (the node's last move): the line piece of the side that moved which
// that move uncovered toward (nFile, nRank), the first man beyond the move's origin on the line
// from that square through it, when it moves along lines of that kind, is not pinned to its king
// across another line, and either its own side takes back once the man on the square has taken it,
// or it stands beside its king facing at most one enemy man. 255 when there is none. The square
// shares a line with the origin, every square between empty; the board is as it was on return.
[[nodiscard]] std::uint8_t FindLinePieceUncoveredByLastMove(TChessboard& b, int nFile, int nRank) noexcept;

// White can take a man on s of the position after a reply: the White king next to s on a square
// Black does not guard once the king has left its own, or another White man attacking s. While
// White is in check from another square (or twice) only the king may take.
[[nodiscard]] bool CanWhiteTakeOnSquare(TChessboard& child, int s) noexcept;

// Attacks on White's only queen by the reply from node to child: a rook or bishop on an open line
// (outside the light scorer only when Black defends the attacker against the queen and no cheaper
// White man can take it), a knight White cannot take, a pawn. A new attack lowers the fine score
// by 2 (4 with the edge-king traits), a knight or pawn attack with those traits the primary score
// by 1; the queen with no safe line move, no White rook and at most one minor piece lowers it by 7
// more; a knight fork with check by 3 (4 with at most two White officers) when the queen cannot
// simply step away; a checking rook, bishop or pawn attack by 2 (3) when White cannot answer the
// check by taking or by moving the queen safely. Boards are as they were on return.
void ScoreQueenAttackTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucCaptured,
                           bool bLight, int& nPrimary, int& nFine) noexcept;


}  // namespace tarnwick
