// Will a White pawn get through? Predictions from the moves left, the kings and the Black men
// that could stop it, in two strengths: CanWhitePawnPromote (the heuristics' detection,
// relaxation and move scoring) and IsWhitePawnUnstoppable (the node check, which also lets one
// Black piece stand). They read only the node; none is a proof.
//
// Black pieces kept on the guard list and counted immobile there would not stop a pawn; the
// counts of such pieces are recorded by the root analysis of the blocked men, so until it records
// them every Black piece counts as free.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Black pawns ahead of a White pawn on (f, r): its own file from r + 1, the neighbouring files
// from r + 2, up to rank index 6.
[[nodiscard]] std::uint8_t CountBlackPawnsAhead(const TChessboard& b, int f, int r) noexcept;
// A White pawn on (f, r), rank 5 or more: the White king stands on a file next to it, on rank 6
// for a pawn on rank 5, on rank 6 or 7 for a pawn further on (ranks counted from 0).
[[nodiscard]] bool IsWhiteKingBesidePawnSquare(const TChessboard& b, int f, int r) noexcept;
// Some Black pawn stands on the file or a neighbouring file on ranks r + 1 to 6 (the pawn on
// (f, r) is not passed); false for r >= 6.
[[nodiscard]] bool TestBlackPawnsAroundFile(const TChessboard& b, int f, int r) noexcept;

// The White pawn on nSq will promote: a free or capturing step from the seventh rank, the race
// against the Black king with no free Black piece, or a Black side left with at most one knight.
[[nodiscard]] bool CanWhitePawnPromote(const TChessboard& b, int nSq) noexcept;

// The node check's twin of CanWhitePawnPromote: the race rule allows one free Black piece.
[[nodiscard]] bool IsWhitePawnUnstoppable(const TChessboard& b, int nSq) noexcept;
// Black has at most one piece, White has a piece, White attacks nSq and Black does not, and some
// White pawn (square order) is unstoppable.
[[nodiscard]] bool HasUnstoppableWhitePawn(const TChessboard& b, int nSq) noexcept;

// 1 when some White pawn (square order) can promote, else 0. *pbAllHeld (may be null) starts at 1
// and becomes 0 when a promoting pawn is out of the Black king's reach (more than two files away,
// or ahead of the king and not held from the middle file); the scan then stops.
[[nodiscard]] std::uint8_t TestWhitePawnAdvance(const TChessboard& b, std::uint8_t* pbAllHeld) noexcept;

// The White pawn on the highest rank with the freest file ahead (ties: the higher file); 255
// without White pawns.
[[nodiscard]] std::uint8_t FindLeadingWhitePawn(const TChessboard& node) noexcept;

}  // namespace tarnwick
