// Black pawns far from the Black king often only give Black spare moves: with them off the board
// the endgame tables may tell that White cannot mate in the plies left, and the node check can
// then reject the node. A reduced position may be a stalemate rather than a loss, so a free pawn
// taken off asks whether White could stalemate at once.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move. Takes the far Black pawns off (none shielding a line to either king) and asks
// the loaded tables: true when the reduced position has no mate within the plies left plus two.
// The node is changed in place (pawns removed, traits bit 0x800 set when a table answers for its
// material, cleared when none can); the caller saves and restores it.
[[nodiscard]] bool TryReduceToGlobRegPosition(TChessboard& node);

// White to move: one of White's likeliest stalemating moves (captures of Black's free men, moves
// that pin them, or every move when Black has no free piece) leaves Black, not in check, without
// a legal move.
[[nodiscard]] bool CanWhiteStalemateInOne(TChessboard& node);

// White's moves that would pin the Black man on (f, r) to its king: a queen, rook or bishop
// stepping onto the line beyond it, a man in front of one uncovering it, a promotion onto it, or
// a castling whose rook lands on it. Returns the count written to pOut (room for
// kMaxMovesPerNode).
int GenerateWhitePinningMoves(TChessboard& node, TMove* pOut, int f, int r);

}  // namespace tarnwick
