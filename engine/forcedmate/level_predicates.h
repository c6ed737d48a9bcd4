// Node predicates of the level search: a repetition of an early position after White's only
// capture of a pawn, Black's officers on inner squares that no blocked-figure square holds, and
// whether Black has an officer that can move at all. Pure: they read the node, its thread data
// and the node stack and change nothing.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move. The line's only capture is White's, of a Black pawn on its king's neighbourhood
// or on the first two ranks, and every other square repeats the search root or the position after
// the line's 2nd, 4th or 6th ply (those that have been played and hold no capture).
[[nodiscard]] bool IsEarlyPositionRepeated(const TChessboard& node) noexcept;

// Adds to the set every inner square (files b-g, ranks 2-7) that holds exactly ucPiece, scanning
// from a1; squares already in the set are not added again.
void CollectInnerSquaresOfPiece(const TChessboard& node, TSquareList64& set, std::uint8_t ucPiece) noexcept;
// Black queens, rooks, bishops and knights on inner squares, less those on the squares the
// blocked-figure heuristic holds (the thread's slots in use).
[[nodiscard]] std::uint8_t CountUnlistedInnerBlackPieces(const TChessboard& node) noexcept;
// Black has a queen, rook, bishop or knight that can move by its own geometry.
[[nodiscard]] bool CanSomeBlackPieceMove(TChessboard& node) noexcept;

// The position White's last move was played on, as the queen-capture probe reads it: the node's
// parent, or at the root of a later-position run the node the shown position was played from
// (the problem keeps that line; the root's own parent is only its FEN's history). Null when there
// is none.
[[nodiscard]] const TChessboard* LineParentOf(const TChessboard& node) noexcept;
// White to move: the move before Black's last one was White's capture of the Black queen, and
// that queen was no promoted pawn (asked only more than two plies below the root, where the line
// can hold the promotion). The wide forced-mate levels then first try the narrow level-2 search,
// when the thread's heuristics fallback is on.
[[nodiscard]] bool IsQueenCaptureProbeDue(const TChessboard& node) noexcept;

}  // namespace tarnwick
