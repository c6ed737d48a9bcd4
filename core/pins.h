// Pin and line tests: open lines between a king and an enemy slider, pinned men, en-passant
// captures that would expose a king, and a few small line helpers. Temporary board writes are
// undone before each function returns.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// (f, r) lies on a line of the Black king with only empty squares between, and the first man
// beyond it, seen from the king, is a White slider of that line. The square must be aligned with
// the king; for other squares the answer is false.
[[nodiscard]] bool IsPinnedToBlackKing(const TChessboard& b, int f, int r) noexcept;
[[nodiscard]] bool IsPinnedToWhiteKing(const TChessboard& b, int f, int r) noexcept;

// A White knight a knight's jump from (f, r) is not pinned to the White king: one off every line
// through the king is free, and so is one whose line runs off the board right behind it.
[[nodiscard]] bool IsAttackedByUnpinnedWhiteKnight(const TChessboard& b, int f, int r) noexcept;

// The White man on (f, r) is pinned so that it cannot move along the pin line (a rook or queen on
// a file or rank pin, a bishop or queen on a diagonal pin, are free; a pawn on a file pin is
// pinned even when it could advance).
[[nodiscard]] bool IsWhiteManPinned(const TChessboard& b, int f, int r) noexcept;
// The Black twin; a Black pawn on a file pin with an empty square below it counts as free.
[[nodiscard]] bool IsBlackManPinned(const TChessboard& b, int f, int r) noexcept;

// For a White pawn capturing en passant (rank 5 to rank 6): the capture leaves the White king
// attacked. The Black twin for a Black pawn capturing from rank 4 to rank 3. A move that is no
// en-passant capture (not a pawn of the side onto an empty square beside an enemy pawn) is only
// asked whether it leaves a pin line.
[[nodiscard]] bool IsWhiteMoveExposingKing(TChessboard& b, const TMove* pMove) noexcept;
[[nodiscard]] bool IsBlackMoveExposingKing(TChessboard& b, const TMove* pMove) noexcept;
// Any Black move: the man on its from-square is pinned to the Black king and the move leaves
// the pin line (a capture of the pinning man stays on it).
[[nodiscard]] bool IsBlackMoveLeavingPin(const TChessboard& b, const TMove* pMove) noexcept;

// Puts code on the (empty) square nSq, tests that every square strictly between the two aligned
// squares is empty, and empties nSq again.
[[nodiscard]] bool IsLineClearWithPiece(TChessboard& b, int nFromFile, int nFromRank, int nToFile, int nToRank,
                                        std::uint8_t ucCode, int nSq) noexcept;

// A listed square holds a Black rook or queen.
[[nodiscard]] bool HasListedBlackRookMover(const std::uint8_t* pBoard, int nCount, const std::uint8_t* pSquares) noexcept;

// First Black man on the a1-h8 diagonal (scanning a1, b2 ... h8) when nSq lies on it, otherwise on
// the h1-a8 diagonal (h1, g2 ... a8); 255 when none.
[[nodiscard]] std::uint8_t FindFirstBlackManOnLongDiagonal(const std::uint8_t* pBoard, int nSq) noexcept;

// A White pawn capturing en passant from nFrom to nTo opens a line from a White slider to the
// Black king: a diagonal through the captured pawn's square, the rank of both pawns (both lifted),
// a file or rank through the vacated from-square (captured pawn lifted), or a diagonal through the
// vacated from-square on which nTo does not lie. Every man lifted is put back.
[[nodiscard]] bool EnPassantGivesDiscoveredCheck(TChessboard& b, int nFrom, int nTo) noexcept;

}  // namespace tarnwick
