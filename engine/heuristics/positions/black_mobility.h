// What Black can still do: the White moves onto a square and whether they all stalemate, whether
// a Black piece can move, Black's null move, and whether Black survives a short run of White
// checks. These order, detect and choose candidates; none is a proof (CanBlackAvoidMate ignores
// king flights and interpositions after a check), so no caller turns an answer into a mate or a
// refutation. Moves are made on the thread's node stack: the node needs search data.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The legal White moves that end on nSq, knights first, then the queen, bishops and rooks, then
// pawns (a promotion four times: queen, rook, bishop, knight), the king last. Returns the count
// (pOut: room for 256).
std::uint8_t GenerateWhiteMovesOntoSquare(TChessboard& node, int nSq, TMove* pOut) noexcept;

// Every White move onto nSq that the make-move accepts leaves Black stalemated; true when there is
// no such move.
[[nodiscard]] bool HasStalematingMove(TChessboard& node, int nSq) noexcept;

// Some Black man other than a pawn (the king included) has a legal move; with White to move, after
// a White pass. A man standing on the square that checked White before Black's pass counts too.
[[nodiscard]] bool CanBlackPieceMove(TChessboard& node) noexcept;
// 1 when some Black piece (neither king nor pawn) has a legal move, else 0; with White to move,
// after a White pass, the checking man of a pass made in check counting as mobile.
[[nodiscard]] std::uint8_t MakeBlackPassAndCountMoves(TChessboard& node) noexcept;
// The same over every Black man, king and pawns included.
[[nodiscard]] bool BlackHasMoveAfterWhitePass(TChessboard& node) noexcept;

// child, a copy of its parent, becomes Black's pass; refused (false) when Black was in check in the
// parent.
[[nodiscard]] bool MakeBlackNullMove(TChessboard& child) noexcept;

// Black escapes a mate within nPlies when White's attack is limited to checks that Black answers by
// taking the checking man (see the definition); stalemate counts as an escape.
[[nodiscard]] bool CanBlackAvoidMate(TChessboard& node, int nPlies) noexcept;

}  // namespace tarnwick
