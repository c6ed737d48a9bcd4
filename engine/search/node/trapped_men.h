// Men that cannot take part: whether a White man can get away (or is stuck behind a Black pawn
// that a walled-in Black piece backs), whether a listed Black figure reaches a square, and whether
// a White bishop is shut in by Black's pawn chain. They read the node and its guard list; a man
// moved for a trial is put back before they return.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Some man on the node's guard-list squares (other than nSq) bears on nSq and may go there
// without leaving a pin line.
[[nodiscard]] bool IsSquareReachedByDLFUMan(const TChessboard& node, int nSq) noexcept;

// The White man on (f, r) can get away: false when a Black pawn stands in front of it that a
// guarded figure reaches or that a walled-in Black piece backs; otherwise the king's free square
// or the man's safe move decides.
[[nodiscard]] bool CanWhiteManGetAway(TChessboard& node, int f, int r) noexcept;

// The White bishop on nSq cannot get out: on every diagonal the first squares are denied by
// Black's pawns or held by White men that cannot move, also after a step along the edge.
[[nodiscard]] bool IsWhiteBishopTrapped(TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
