// Position tests of the sea-snake pattern (a Black piece shuttling between two squares while the
// White king walks and loses a tempo): where the shuttling piece stands, the two White pawns that
// flank the Black king on the back rank, the diagonal region of a shuttling bishop.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

// Where the record's shuttling piece stands now: its first square when it holds the piece, else
// the second, else a square lined up next to the pair; 255 for a void record or none found.
[[nodiscard]] std::uint8_t FindSeaSnakePieceSquare(const TChessboard& node, const TSeaSnakeState& record) noexcept;

// White has pawns only; the Black king stands on the back rank (files b to g); White pawns stand
// on the sixth rank on both neighbouring files, and the four squares in front of them are empty
// and attacked by no Black man but the king.
[[nodiscard]] bool IsPawnPairFlankingBlackKing(const TChessboard& node) noexcept;

// The diagonal region of a shuttling bishop: from its two squares outward over diagonal
// neighbours that hold no Black man and no White pawn attacks, kept off the turn-back square's
// surroundings unless Black covers the square with the bishop lifted. The fill gives up (empty
// region, not wide) once it has seen more than two files and more than two ranks; otherwise the
// region is written into the record and it is wide with more than three squares. Leaves the node
// as it found it.
void FillSeaSnakeBishopRegion(TChessboard& node, TSeaSnakeState& record) noexcept;

// The listed square nearest (Chebyshev) to nSq, the earlier one on a tie; 255 for an empty list.
[[nodiscard]] std::uint8_t PickNearestSquare(const TSquareList64& list, int nSq) noexcept;

}  // namespace tarnwick
