// Two more lists of the Black men that can capture on a square, in the encoding of attackers.h:
// one for exchange and safety tests (the takers that are free to capture, with the men lined up
// behind them), one that also shows the Black king and which takers are pinned.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Black men other than the king that can capture on (f, r) without breaking a pin; men standing
// behind a taker on its line are listed + ATTACKER_XRAY. Order: pawns (each with the diagonal
// behind it), knights, diagonals, files and ranks. Returns the count; pList untouched when 0.
std::uint8_t ListBlackAttackersNoKingXrayUnpinned(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;

// The Black king when it stands next to (f, r), then every Black man that can capture there, the
// pinned ones + ATTACKER_PINNED; nobody behind another man. Returns the count.
std::uint8_t ListBlackAttackersPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;

}  // namespace tarnwick
