// Checking resources of both sides: whether the White queen is en prise, whether Black has a check
// White cannot simply answer by taking the checker (as a bool and as a count), and whether White
// has a check whose moving man Black cannot take. Pattern terms of the forced-mate stage choice,
// the detection, the node checks and the scorers; never proofs. Moves are made on the thread's node
// stack: the node needs search data.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Black attacks the single White queen and she cannot get away: with White not in check, no legal
// queen move reaches a square where Black cannot win her (no Black man but the king attacks it,
// and the Black king does not, or White guards it); in a single check the test of the checker's
// defence decides, *pCount (set to 0 first) getting the number of attackers in one case; in a
// double check true. No queen, two queens without a valid cache, or no attacker: false.
[[nodiscard]] bool IsWhiteQueenEnPrise(TChessboard& node, std::uint8_t* pCount) noexcept;

// Black has a check that the make-move rejects, or whose checker no White man but the king can
// take while the White king cannot take it either (not next to it, or the checker defended). White
// to move: true in check, else asked after a White pass.
[[nodiscard]] bool HasBlackEscapeByCheck(TChessboard& node) noexcept;
// The counting twin: each Black check adds 1 when the make-move rejects it and 1 when it escapes.
[[nodiscard]] std::uint8_t CountBlackEscapesByCheck(TChessboard& node) noexcept;

// White has a legal check (a king step only as a discovered check off the line) after which Black
// cannot take on its destination. Black to move and not in check: after a Black pass.
[[nodiscard]] bool HasUnattackedWhiteCheck(TChessboard& node) noexcept;

}  // namespace tarnwick
