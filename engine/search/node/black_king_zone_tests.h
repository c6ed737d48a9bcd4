// Tests about the squares around the Black king, asked by the White move scorers and the node
// checks: how many flights the king has, whether a Black piece can step next to its king, whether
// a White rook or queen could climb a file to hit a Black officer beside the king, and whether
// White covers every square a king would walk through between two squares.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The Black king (lifted for the count, so a square behind it on a White line counts as attacked)
// has more than nMore flight squares: on the board, without a Black man, not attacked by White.
// The king is back on its square on return.
[[nodiscard]] bool BlackKingHasMoreFlightsThan(TChessboard& node, std::uint8_t nMore) noexcept;

// The Black rook, bishop, queen or knight on (x, y) can move next to its own king (a square without
// a Black man). Geometry only: pins and checks are not looked at.
[[nodiscard]] bool CanBlackManReachKingZone(const TChessboard& node, int x, int y) noexcept;

// A White rook or queen on nSq (the man itself is not looked at) could climb its file to a square
// within one rank of the Black king that holds no White man and that no Black man but the king can
// take on, and from there look along the rank at a Black officer within one file of the king.
// False for a square on a file next to the king's (or on it). Callers pass squares off the king's
// rank.
[[nodiscard]] bool CanAttackBlackKingGuardFromFile(const TChessboard& node, int nSq) noexcept;

// Every square a king passes through between (fa, ra) and (fb, rb), two king steps apart, has a
// White man (pinned or not) able to take on it. No such square: true.
[[nodiscard]] bool TestKingPathBetween(const TChessboard& node, int fa, int ra, int fb, int rb) noexcept;

}  // namespace tarnwick
