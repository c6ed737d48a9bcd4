// Threat-ordered move scoring: White's moves for the main mate search and the queen-against-rook
// searches, scored by making each on a copy of the node and looking at the result; the list is
// sorted with the lowest score first and the count of legal moves returned, so that the caller
// walks the first n entries. A refused move scores 127 and sorts last.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Score per move: -8 a check, else -4 when a Black pass would allow mate in one; a queen
// promotion -4 more when Black cannot take the new queen; a bishop, rook, queen or knight that
// lands where Black can take it +2; +4 when Black then threatens a safe promotion. Returns the
// legal count.
std::uint8_t ScoreAndSortWhiteMoves(TChessboard& node, std::uint8_t nCount, TMove* pMoves) noexcept;
// Mates first (-128), then captures of a Black rook with White's queen safe (-64), double checks
// and safe queen checks (-32), the rest (0). Returns the legal count.
std::uint8_t ScoreWhiteMovesByThreat(TChessboard& node, TMove* pMoves, std::uint8_t nCount) noexcept;
// Black to move: the best gain of a safe Black pawn promotion next move (8 + the value of a man
// taken), 0 when none.
[[nodiscard]] std::uint8_t GetBlackPromotionThreat(TChessboard& node) noexcept;

// Black to move; the White man on nSq can be taken at once: by the Black king on a neighbouring
// square White does not cover, by another Black man (pins honoured), or en passant when it is a
// pawn that has just double-stepped. With Black in check from another square only the king may
// take (judged with the king lifted).
[[nodiscard]] bool CanBlackTakeOnSquare(TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
