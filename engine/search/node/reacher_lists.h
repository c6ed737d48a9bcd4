// The men of one side that can move onto an empty square without capturing: the Black ones are
// the squares' interposers against a check, the White ones White's blockers. Kings are never
// listed; a man whose move would break a pin to its own king is left out. Each man is written once
// as a (file, rank) pair; 15 pairs always suffice.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Black pawns by a single or double push, knights, then the first man on each diagonal and on
// each file and rank line. Returns the number of pairs.
std::uint8_t ListBlackMenReachingSquare(const TChessboard& node, int f, int r, std::uint8_t* pPairs) noexcept;
// The White twin; queen, rooks and bishops are read from the cached squares while those are valid.
std::uint8_t ListWhiteMenMovingToSquare(const TChessboard& node, int f, int r, std::uint8_t* pPairs) noexcept;

}  // namespace tarnwick
