// The basic make-moves: one move played on a node the caller has just copied from its parent,
// every derived field kept exact, illegal moves refused. Plain chess: no special-heuristic
// refusal, no register, no per-ply word. The one judgement beyond legality is a pair of endgame
// material rules that cut lines in which White can no longer mate; they serve the precalculated
// endgame data and its evaluators.
//
// Calling order as for the engine's make-moves: copy the parent into the child's storage, set
// the child's m_pParent, call on the child with a move the generators produced (castling as the
// king's two-file step, whose path and crossed squares the generator has checked). A refused
// child is half made and is abandoned. The move's score byte is overwritten with the en-passant
// flag (1 for an en-passant capture, else 0) before the move is stored as the child's last move.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Flag-word bits of the material rules.
inline constexpr std::uint16_t NODE_FLAG_REDUCED_MATERIAL = 0x0400;  // set by Black's material rule

// White's move (White never passes here). False when refused: the White king left or put in
// check, a castling rook that is not the initial position's or that a move of the line reached,
// or White's material rule: after a capture with more than one ply left, no pawns on the board
// and White down to at most two knights, a line in which White cannot mate is cut.
[[nodiscard]] bool MakeWhiteMoveBasic(TChessboard& child, TMove& move) noexcept;

// Black's move or pass (from == to). 0 refused (the Black king left or put in check, a castling
// rook lost), 1 made, 255 made but by Black's material rule White can no longer mate (the White
// move before it does not mate). ucFlag is not used; callers pass 0.
[[nodiscard]] std::uint8_t MakeBlackMoveBasic(TChessboard& child, TMove& move, std::uint8_t ucFlag) noexcept;

// White to move, its last move Black's: a White checking move after which Black escapes neither by
// moving the man of its last move back into a repetition (within the stipulation) nor, by a reply
// onto the square that man came from, into a safe piece move. On 1 *pOut holds that move.
// Children are copies on this thread's C++ stack; the node and the node stack are not changed.
std::uint8_t CollectRepetitionMoves(TChessboard& node, TMove* pOut) noexcept;

}  // namespace tarnwick
