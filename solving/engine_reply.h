// The engine's reply on a board without a stipulation: one move for the side to move, chosen by a
// short static look (material, what the opponent can win by captures afterwards and, early in
// the play, central control and a penalty for bringing heavy men forward). No mate search.
#pragma once

#include <cstdint>
#include <optional>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The number of attackers in a list (ListWhiteAttackersXray's form) that really count: a pinned
// man does not, nor does a man standing behind one that does not.
[[nodiscard]] int EffectiveAttackerCount(const std::uint8_t* pList, int nCount) noexcept;

// No man of the colour (FIG_WHITE or FIG_BLACK) can be won: each attacked one is attacked by
// nothing cheaper and has at least as many defenders as attackers.
[[nodiscard]] bool AreAllMenSafe(const TChessboard& node, std::uint8_t ucColour);

// The material the side to move can win by captures (each answered the same way), at least 0.
[[nodiscard]] int CaptureGain(const TChessboard& node);

// The score of child, reached by `move`, from the mover's side: (own material - the opponent's -
// what the opponent wins by captures) x 100, plus the positional term with 236 or more plies left.
[[nodiscard]] int EvaluateAfterMove(const TChessboard& child, const TMove& move);

// The best move by that score, the first of equal ones in generation order; none without a legal
// move. The node is not changed.
[[nodiscard]] std::optional<TMove> ChooseEngineReply(const TChessboard& node);

}  // namespace tarnwick
