// Chains of safe checks: White's safe checks that repeat no position of the line, whether White
// can go on checking safely for some moves (or mate sooner), and the two questions the White move
// scorer asks after a recorded Black reply.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White's safe checks (IsSafeCheck) in GenerateWhiteCheckingMoves order, without those repeating a
// position of the line within the problem's plies. Black to move, not in check: White's safe
// checks after a Black pass (the repetition test is not made there); in check: none. pOut needs
// room for kCheckingMovesCapacity entries.
std::uint8_t ListSafeWhiteChecksNoRepetition(TChessboard& node, TMove* pOut);

// White to move: White can give safe checks for nMoves moves, every Black reply answered, ending
// in mate at the latest after the last (with fewer than 3 moves, a mate in one answers at once;
// with one move, one safe check suffices). A stalemate, a reply the heuristics judge hopeless for
// White or a repeated position is an escape.
[[nodiscard]] bool CanWhiteKeepChecking(TChessboard& node, std::uint16_t nMoves);

// Black to move: after the reply, White keeps checking safely for three moves.
[[nodiscard]] bool CanKeepCheckingAfterReply(TChessboard& node, TMove reply);
// Black to move: after the reply, the White man on nSq (still there) has a safe check.
[[nodiscard]] bool CanCheckAgainAfterReply(TChessboard& node, int nSq, TMove reply);

}  // namespace tarnwick
