// The White moves that bring a man to bear on a square: the man itself arriving where it attacks
// the square, or stepping off a line so that a White slider behind it does. A geometric list on
// the current board (no make-move, no node copy) over all White men; the Black counterpart for one
// man is core's GenerateBlackMovesTowardSquare. The rating of a Black promotion threat asks it
// whether White can bring another man to guard the promotion square.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// A non-king White move from nFrom to nTo keeps the White king covered: the man shares no line
// with its king, or stands on an edge its king does not share, or moves along the line, or is
// not pinned.
[[nodiscard]] bool PinAllowsWhiteMove(const TChessboard& node, int nFrom, int nTo) noexcept;

// Appends to pOut the White moves after which the moved man, or a White slider it uncovers,
// attacks (nTargetFile, nTargetRank), and returns how many (at most 255). With White in check only
// legal moves that attack the square are listed. pOut needs room for 248 moves; the board is
// changed only for a moment while a castling line is walked.
std::uint8_t GenerateWhiteMovesTowardSquare(TChessboard& node, int nTargetFile, int nTargetRank, TMove* pOut) noexcept;

}  // namespace tarnwick
