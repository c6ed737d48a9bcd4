// Two members of the attacker-list family for the reply scorers: the first Black man that bears
// on a square (the king first, pinned men returned with their mark), and White's takers of a
// square other than the king with the sliders behind a capturing man (pinned men left out).
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The Black man found first that can capture on (f, r): the king when next to the square (White's
// guard not asked), then pawns, knights, bishops and queens, rooks and queens. *pOut receives its
// square, +64 when a pin holds it; untouched when nothing bears on the square.
[[nodiscard]] bool FindBlackAttackerPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pOut) noexcept;
// White's men other than the king that can take on (f, r) now, or after the man in front of them
// on the line has taken there (+128); men a pin holds are left out (the ones behind them still
// carry +128). At most 15 entries.
std::uint8_t ListWhiteAttackersNoKingXrayUnpinned(const TChessboard& b, int f, int r, std::uint8_t* pOut) noexcept;
// White's men other than the king that bear on (f, r) directly (the first man of each line only),
// a man a pin holds written with +64. At most 15 entries.
std::uint8_t ListWhiteAttackersNoKingPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pOut) noexcept;

}  // namespace tarnwick
