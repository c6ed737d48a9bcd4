// Short tests and counts on one node for the scorers, the special-heuristics node check and the
// node tests. All read the node and change nothing.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// 9 x queens + 5 x rooks + 3 x bishops + 3 x knights of the side, from the counters.
[[nodiscard]] std::uint8_t CountWhitePieceMaterial(const TChessboard& b) noexcept;
[[nodiscard]] std::uint8_t CountBlackPieceMaterial(const TChessboard& b) noexcept;
// Queens, rooks, bishops and knights of the side.
[[nodiscard]] int WhiteOfficers(const TChessboard& b) noexcept;
[[nodiscard]] int BlackOfficers(const TChessboard& b) noexcept;
// The same with the pawns (1 each): the side's whole material.
[[nodiscard]] int WhiteMaterial(const TChessboard& b) noexcept;
[[nodiscard]] int BlackMaterial(const TChessboard& b) noexcept;
// A White pawn stands in the box of files f1 to f2 and ranks r1 to r2 (bounds included).
[[nodiscard]] bool HasWhitePawnInBox(const TChessboard& b, int f1, int r1, int f2, int r2) noexcept;
// A Black pawn on the files f1 to f2 from rank r up to the 7th rank.
[[nodiscard]] bool HasBlackPawnInFilesAbove(const std::uint8_t* pBoard, int f1, int r, int f2) noexcept;
// (f, r - 1) holds a White pawn with no White man beside it one rank down ... (f +- 1, r - 1) and
// no Black man on (f +- 1, r) (squares off the board do not count).
[[nodiscard]] bool IsLoneWhitePawnBelow(const TChessboard& b, int f, int r) noexcept;
// A White queen or rook two files (or two ranks) from the Black king with its way to the king's
// rank (file) open along its file (rank).
[[nodiscard]] bool WhiteMajorPieceEyesBlackKing(const TChessboard& b) noexcept;
// The Black line piece that has just moved to the move's destination has at most one open line,
// does not stand exposed after taking nothing of worth, and still has a way out along its lines
// (see the cpp); knights and men without a way out answer false.
[[nodiscard]] bool IsBlackPieceNearlyImmobile(const TChessboard& b, const TMove& move) noexcept;
// The first Black rook stands where White cannot soon win it (see the cpp).
[[nodiscard]] bool IsBlackRookSafe(const TChessboard& b) noexcept;

// ---- piece placement ----------------------------------------------------------------------------
// A White rook next to the Black king on its file or rank (with Black to move one the king or
// another Black man cannot simply take), or a rook one file (rank) away whose file (rank) is open
// to the square one beyond the king.
[[nodiscard]] bool HasWhiteRookNearBlackKing(TChessboard& b) noexcept;
// The White knight on (f, r) has a jump to a square without a White man and is not pinned.
[[nodiscard]] bool WhiteKnightHasMove(const TChessboard& b, int f, int r) noexcept;
// Black pawns that may capture, unpinned, onto the centre squares d5, e5, e4, d4: four of them
// control it; with three, the outer squares c4, c5, f4, f5 are added and more than four control it.
[[nodiscard]] bool DoBlackPawnsControlCentre(const TChessboard& b) noexcept;

}  // namespace tarnwick
