// Terms of the full reply scorer about White's men after a reply: whether White can take a man on
// a square, and the attacks on White's only queen.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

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

// The table value of the most valuable White man beside the White king that two or more unpinned
// Black men attack and no White man but the king defends, when White can neither take the Black
// man that just moved nor give a safe check; 0 otherwise. bWide: only men attacked by a Black
// queen, or by a Black bishop or rook along a line of its kind, count.
[[nodiscard]] int ScanWhiteKingFiles(TChessboard& child, bool bWide) noexcept;

}  // namespace tarnwick
