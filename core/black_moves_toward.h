// The Black moves that bring a man to bear on a square: the man itself arriving where it attacks
// the square, or stepping off a line so that a Black slider behind it does. A geometric list on
// the current board (no make-move); used where the White king's route must avoid squares Black
// can cover at once, and where a reply must guard or hit a square.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// A Black move from nFrom to nTo keeps its king covered: the man shares no line with its king, or
// stands on an edge its king does not share, or moves along the line, or is not pinned.
[[nodiscard]] bool PinAllowsBlackMove(const TChessboard& node, int nFrom, int nTo) noexcept;

// Appends to pOut the moves of the Black man on nFrom after which it, or a Black slider it uncovers,
// attacks nTarget (promotions with the pieces that would attack it); returns how many. pOut needs
// room for every move of one man (kMaxMovesPerNode).
std::uint8_t GenerateBlackMovesTowardSquare(TChessboard& node, int nFrom, int nTarget, TMove* pOut) noexcept;

}  // namespace tarnwick
