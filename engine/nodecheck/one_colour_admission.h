// The admission tests of the one-colour modes. With SH_ONECOLORPLAYPOSSIBLE the searches may lift
// Black's lone bishop off the board and let White play on the squares of one colour only: when
// every man that matters stands on that colour, the bishop (on the other colour) can take nothing,
// block nothing and check nothing, so Black is given a pass in its place. These tests say whether
// the picture is stable enough for that: the pawns cannot change it, the bishop's square is
// harmless, and White's knights (which cannot move in the mode) already stand where they work.
// They read the node only.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Up to two squares next to a target that a knight heads for, in the order tried.
struct TKnightApproach {
    std::uint8_t m_nCount = 0;
    std::array<std::uint8_t, 2> m_aSquares{};  // file + 8 * rank
};

// No pawn can change the one-colour picture for colour nColour ((file + rank) & 1): no Black pawn
// stands on that colour or can step or take onto it, and every White pawn stands on it, blocked
// or unable to step. True without pawns.
[[nodiscard]] bool AreBlackPawnsFixedOnColour(const TChessboard& node, int nColour) noexcept;

// The lifted bishop's square s is harmless: more than one step from the Black king, or (three or
// more plies into the search) the bishop just took a man White had put there, or Black's king had
// just moved freely; else White attacks s and s is not of the Black king's colour.
[[nodiscard]] bool TestSquareNearBlackKing(const TChessboard& node, int nSquare) noexcept;

// The squares next to the target that a knight on nKnight heads for (none from four or more files
// or ranks away); squares off the board are dropped.
[[nodiscard]] TKnightApproach GetKnightApproachSquares(int nKnight, int nTarget) noexcept;

// Every White knight has an approach square towards the Black king that no Black man but a bishop
// holds and that two or more White men do not already cover. False without valid cached squares.
[[nodiscard]] bool CanWhiteKnightsApproachBlackKing(const TChessboard& node) noexcept;

// Every White knight stands within three steps of the Black king and is the only White man that
// covers its jump square towards the king. False with more than two White knights (their squares
// are not cached).
[[nodiscard]] bool AreWhiteKnightsNearBlackKing(const TChessboard& node) noexcept;

// Fills the search's table of these tests (start-up, before any search runs).
void InstallOneColourAdmission() noexcept;

}  // namespace tarnwick
