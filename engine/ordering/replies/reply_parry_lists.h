// Guard tests and move lists of Black's parry analysis: whether a Black move guards a square (by
// the moved man or by a slider it uncovers), whether White can take a man after a Black move, and
// the lists of Black moves that guard two squares at once, take on a square, or leave a line.
// All work on a Black-to-move board; whatever they change for a test is put back before return.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Room the three lists below need.
inline constexpr std::size_t kParryListCapacity = 248;

// After the Black move, a Black man guards s: the moved man from its to-square (judged on the
// board before the move, so its own from-square blocks a line through it; a queen or any man but
// a pawn landing on s guards nothing there), or a slider it uncovers.
[[nodiscard]] bool BlackMoveGuardsSquare(const TChessboard& node, int s, const TMove& move) noexcept;
// The Black move uncovers a slider's guard of s through the mover's from-square.
[[nodiscard]] bool BlackMoveUncoversGuard(const TChessboard& node, const TMove& move, int s) noexcept;
// Black attacks (f, r) once the move is made on a copy of the board (castling moves the rook, en
// passant takes the pawn, a promotion puts the new man).
[[nodiscard]] bool IsSquareGuardedByBlackAfterMove(const TChessboard& node, int f, int r, const TMove& move) noexcept;
// After the Black move (made for the test and undone) White can take the man on s: the king next
// to s with s unguarded, another White man, or en passant after the move's own double step onto
// s. While the move leaves the White king in check from another square, only a king capture.
[[nodiscard]] bool CanWhiteCaptureAfterBlackMove(TChessboard& node, int s, const TMove& move) noexcept;

// The safe moves of other men toward a (not the man on b) that also guard b, then the safe moves
// toward b (not the man on a) that also guard a. Returns the count.
std::uint8_t ListBlackMovesGuardingBoth(TChessboard& node, int a, int b, TMove* pOut) noexcept;
// The legal Black captures on s by knights, bishops, rooks, queens and the king (s holds a White
// pawn no Black pawn can take; Black not in check). Returns the count.
std::uint8_t ListBlackMovesOntoSquare(TChessboard& node, int s, TMove* pOut) noexcept;
// The moves of the Black man on (f, r) that leave its line, (df, dr) pointing from the man away
// from the White king; moves along the line either way are never listed. Returns the count.
std::uint8_t ListBlackMovesLeavingLine(TChessboard& node, int f, int r, int df, int dr, TMove* pOut) noexcept;
// The Black man on (f, r) has a legal move that leaves its line ((df, dr) as above).
[[nodiscard]] bool CanBlackManLeaveLine(TChessboard& node, int f, int r, int df, int dr) noexcept;

}  // namespace tarnwick
