// How many of the guarded Black figures (the unblocking heuristic's list) are still shut in at a
// node, one counter per kind. The men are those that stood on the listed squares at the root,
// followed along the line; at the root itself, and whenever the root analysis found none of a
// kind blocked, the counters answer with the count recorded at the root.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

[[nodiscard]] std::uint8_t CountImmobileListedBlackQueens(TChessboard& node) noexcept;
[[nodiscard]] std::uint8_t CountImmobileListedBlackRooks(TChessboard& node) noexcept;
[[nodiscard]] std::uint8_t CountImmobileListedBlackBishops(TChessboard& node) noexcept;
[[nodiscard]] std::uint8_t CountImmobileListedBlackKnights(TChessboard& node) noexcept;

// The Black queen on nSq has no square along its lines (up to and including the first White man)
// that White does not attack, or that Black defends with the queen lifted; squares a White pawn
// attacks never count.
[[nodiscard]] bool IsBlackQueenTrapped(TChessboard& b, int nSq) noexcept;
// Its rook and bishop twins: every square along the man's lines, up to and including the first
// White man, is covered by a White pawn, or attacked by White and not defended by Black once the
// man has left.
[[nodiscard]] bool IsBlackRookTrapped(TChessboard& b, int nSq) noexcept;
[[nodiscard]] bool IsBlackBishopTrapped(TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
