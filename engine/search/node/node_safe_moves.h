// Safe moves of single White men: can the man move at all, and has it a move that does not simply
// lose it, judged one exchange deep with piece values (king 10, pawn 1, bishop 3, rook 5, queen 9,
// knight 3) instead of a search.
//
// "Pin-legal": the man is not pinned to the White king, or the move stays on the pin line (no test
// when no pin is geometrically possible). A pinned knight has no move. Men lifted for a test are
// put back before the function returns; the node is otherwise unchanged.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The White man on nSq (not the king) has a move that does not lose it at once. White in double
// check: false; in single check: CanWhiteManMeetCheckSafely.
[[nodiscard]] bool WhitePieceHasSafeMove(TChessboard& node, int nSq) noexcept;
// White in single check: the man on nSq takes the checking man, or interposes, without simply
// losing itself.
[[nodiscard]] bool CanWhiteManMeetCheckSafely(TChessboard& node, int nSq) noexcept;
// The man from (ff, fr) would be lost on (tf, tr): taken by the king on an undefended square, by a
// cheaper man, or by any man White cannot take back (a discovered check saves it unless the king
// takes it undefended).
[[nodiscard]] bool IsRookLostOnSquare(TChessboard& node, int ff, int fr, int tf, int tr) noexcept;
[[nodiscard]] bool IsMinorPieceLostOnSquare(TChessboard& node, int ff, int fr, int tf, int tr) noexcept;
[[nodiscard]] bool IsPawnLostOnSquare(TChessboard& node, int ff, int fr, int tf, int tr) noexcept;
// With the men on nMover and nCapturer lifted, White can take on (f, r).
[[nodiscard]] bool CanWhiteRetakeOnSquare(TChessboard& node, int f, int r, int nMover, int nCapturer) noexcept;
// The White man on nSq has a legal-looking step (king: a flight; pawn: a push or capture; pieces: a
// neighbouring square; knight: not pinned and a free jump).
[[nodiscard]] bool CanWhiteManMove(TChessboard& node, int nSq) noexcept;
// White's attackers of (f, r): the king when next to it, pawns, knights, then diagonal and
// straight sliders; pinned men left out; men behind another attacker on the same line marked
// + 128. pList needs room for 35 entries.
std::uint8_t ListWhiteAttackersXrayUnpinned(const TChessboard& node, int f, int r, std::uint8_t* pList) noexcept;

}  // namespace tarnwick
