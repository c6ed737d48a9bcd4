// Safe checking moves of one White man: a legal move of the man that gives check and after which
// Black cannot take the man that moved.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The White man on nSq has a legal checking move (direct, castling, or discovered; a king step
// only as a discovered check) after which Black cannot take it at once. Black to move (not in
// check): asked after a Black pass. The node is not changed.
[[nodiscard]] bool GenerateWhiteCheckingMovesOfPiece(TChessboard& node, int nSq) noexcept;

// With the man on nFrom lifted (counters kept), Black can take on (f, r): the Black king on a
// square White does not cover, another Black man (pins honoured), or en passant after a White
// pawn's double step from nFrom to (f, r). The man is put back.
[[nodiscard]] bool CanBlackCaptureWithManRemoved(TChessboard& node, int f, int r, int nFrom) noexcept;

// The White twin: with the man on nFrom lifted, White can take on (f, r): the White king on a
// square Black does not guard once the king has left its own, another White man (pins honoured),
// or en passant right after a Black pawn's double step onto (f, r). While White is in check from
// another square (or twice) only the king may take. The man is put back.
[[nodiscard]] bool CanWhiteCaptureWithManRemoved(TChessboard& node, int f, int r, int nFrom) noexcept;

}  // namespace tarnwick
