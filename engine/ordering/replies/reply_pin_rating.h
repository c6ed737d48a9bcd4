// Pins a Black reply makes: a Black rook, bishop or queen that lands on a line of the White king
// with one White man between, which then may not leave. Rated by how well White can protect the
// pinned man; a reply that pins a man White cannot protect comes first.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// White (to move) can bring a man other than its king to bear on (f, r) with one move: the man
// itself from its new square, a promotion, or a White slider its move uncovers. With White in
// check only legal moves. The board is not changed.
[[nodiscard]] bool CanWhiteBringAttackOnSquare(TChessboard& node, int f, int r) noexcept;

// CanWhiteBringAttackOnSquare with the king as a further candidate: a step next to the square
// onto one Black does not attack (king two steps away), castling whose rook then bears on it, a
// step off a line to the square uncovering a White slider (onto a square Black does not attack),
// or in check any legal king move that bears on it.
[[nodiscard]] bool CanWhiteManReachSquare(TChessboard& node, int f, int r) noexcept;
// The reach test of the one White man on nSq for the target (f, r).
[[nodiscard]] bool CanWhiteManReachSquareFrom(TChessboard& node, int nSq, int f, int r) noexcept;
// The White man on nSq reaches one of the squares next to the Black king.
[[nodiscard]] bool CanWhiteManReachBlackKingZone(TChessboard& node, int nSq) noexcept;

// Position after a Black reply (White to move, the reply as the last move): 0 the reply pins no
// White man against the White king (a check, a man of the pinning kind between, two men, a knight,
// king or pawn move), 1 the pinned man is guarded or White can guard it in one move, 2 it cannot.
// A pinned pawn counts only when the pin costs it a move (a Black man to take diagonally ahead,
// or its push off the pin line). The board is not changed.
[[nodiscard]] std::uint8_t RateWhiteManPinnedByLastMove(TChessboard& node) noexcept;
// The same, every pinned pawn rated 0.
[[nodiscard]] std::uint8_t RateWhitePiecePinnedByLastMove(TChessboard& node) noexcept;

}  // namespace tarnwick
