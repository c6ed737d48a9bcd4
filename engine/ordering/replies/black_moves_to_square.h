// Black's moves onto one square and the small mobility and recapture tests that judge whether a
// White man given up near the Black king is paid back: Black's men that can still move, Black's
// moves onto a square each met by a safe White check, and what a Black recapture leaves White.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Black's moves that end on nSq (not filtered for legality), in groups: knights, bishops and
// queens on the diagonals, rooks and queens on the rank then the file, pawns (squares on the
// first six ranks), the king. In double check only the king's step; in single check only the
// king's step unless nSq takes the checker or stands between it and the king. Returns the count
// (at most 40).
std::uint8_t ListBlackMovesToSquare(const TChessboard& node, int nSq, TMove* pOut) noexcept;

// The Black man on (f, r) can move, judged by its kind; false for an empty square or a White man.
[[nodiscard]] bool CanBlackManMoveByKind(TChessboard& node, int f, int r) noexcept;

// The Black bishop, rook or queen on (f, r) can make two steps of its kind: a first step to a
// neighbour holding no Black man without breaking a pin, and a second from its own square or from
// that neighbour.
[[nodiscard]] bool CanBlackSliderStepTwice(const TChessboard& node, int f, int r) noexcept;

// Every Black move onto nSq that the make-move accepts is answered by a safe White check (a move
// the heuristics reject fails at once). The child needs search data.
[[nodiscard]] bool AreBlackMovesToSquareMetByCheck(TChessboard& child, int nSq);

// Black's man on nFrom takes on nTo: 2 when the capture is refused or White then mates in one; 0
// when the heuristics reject it, it gives no check, or White has no mate in one even with the
// check ignored; else 1 when a White man stands between the White king and a Black slider of the
// line beyond it, 0 otherwise. The child needs search data.
[[nodiscard]] int EvaluateBlackRecapture(TChessboard& child, int nTo, int nFrom);

}  // namespace tarnwick
