// The White king's forking step: after a Black reply, can the White king step to a safe square
// from which it attacks two or more loose Black pieces (or once-guarded promotion squares of its
// pawns) that Black cannot save with one move? A reply that allows such a step goes later.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move: some square next to the White king without a White man, unguarded by Black with
// the king lifted, is a fork square. The node is as it was on return.
[[nodiscard]] bool WhiteKingHasForkingFlight(TChessboard& node) noexcept;

// (f, r) is next to the White king. Its targets are the undefended Black bishops, rooks, queens and
// knights around it (not those next to the king now, which it attacks already) and the empty
// eighth-rank squares above a White pawn that exactly one Black man guards. Three targets fork;
// two fork unless Black, after the king's step, can parry both.
[[nodiscard]] bool IsWhiteKingForkSquare(TChessboard& node, int f, int r) noexcept;

// Plays the move (the White king's step) on the node, then: the Black king is not in check and one
// Black move meets both threats (BlackCanParryTwoThreats). Undone before return.
[[nodiscard]] bool BlackCanParryThreatsAfterMove(TChessboard& node, int nCount, const std::uint8_t* pTargets,
                                                 const TMove& move) noexcept;

// Black to move, two targets: a threatened man moves to guard the other from a square White cannot
// take, or another man guards both; against a man and a promotion square also a safe check by the
// man (direct or uncovered), winning the promoting pawn, or a safe check that guards the man.
// Any other count: false.
[[nodiscard]] bool BlackCanParryTwoThreats(TChessboard& node, int nCount, const std::uint8_t* pTargets) noexcept;

}  // namespace tarnwick
