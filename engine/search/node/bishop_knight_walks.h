// Walks over the board for the minor pieces of an ending: how many bishop moves a Black bishop
// needs to reach a square resting only where White cannot win it, and whether a Black knight
// catches a White pawn running up its file. No move is made.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

using TSquareDistances = std::array<std::int8_t, 64>;

// Breadth-first bishop distances from the frontier's squares (the caller sets every entry of the
// map to -1 and the start square to 0, and puts the start square alone in the frontier). A Black
// man ends a diagonal before its square unless it stands on nTarget; a White man's square gets a
// distance but ends the diagonal; the White king's square is passed through. Only the target and
// resting squares (where White cannot take the bishop) carry the walk on. The frontier is left
// empty.
void FillBlackBishopDistances(TChessboard& node, TSquareDistances& map, TSquareList64& frontier, int nTarget);

// The same walk in which a square is a resting square unless White would win the man of nTarget
// (the bishop, standing there) after it moved to the square, or the White king next to the square
// could take it there with that man lifted.
void FillBlackBishopDistancesByWin(TChessboard& node, TSquareDistances& map, TSquareList64& frontier, int nTarget);

// With the man on nFrom moved to nTo for the test (the board is put back), White's cheapest
// capture on (f, r) wins the man there: the capturer is worth less, or Black cannot take back.
// The White king takes only where Black cannot take back.
[[nodiscard]] bool WouldWhiteWinManOnSquare(TChessboard& node, int f, int r, int nFrom, int nTo) noexcept;

// The Black knight on nKnight stops the White pawn on (nPawnFile, nPawnRank) running up its file:
// it reaches a square that stops it without stepping back to nPrevious or away from the pawn, and
// without landing where White takes it for nothing. Men lifted for a test are put back.
[[nodiscard]] bool BlackKnightCatchesPawn(TChessboard& node, int nKnight, int nPawnFile, int nPawnRank, int nPrevious);

}  // namespace tarnwick
