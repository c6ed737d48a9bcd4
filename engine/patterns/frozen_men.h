// Men that stay where they are. The single-queen-mate mode treats positions where White mates with
// its queen alone while every other man is frozen: the squares the king can be mated on by the
// queen alone, and the lists of frozen men and loose pawns the make-moves and the register keys
// read. Also the test that every White man but the queen stands frozen behind a defended Black pawn.
// All read the node only and change nothing.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// A Black man other than the king that can capture on (f, r) unpinned is a piece, or a pawn whose
// own square is solidly defended in turn (the test moves up the board, so it ends).
[[nodiscard]] bool IsSquareSolidlyDefendedByBlack(const TChessboard& b, int f, int r) noexcept;

// Empties both lists, then visits a1 to h8: every White man but the queen and every Black piece go
// to the frozen list; a Black pawn goes there when the squares below it down to rank 2 are all
// listed already, and also to the loose list unless its square is solidly defended or the Black
// pawn above it is guarded by a Black piece.
void CollectFrozenMenLists(const TChessboard& b, TSquareList64& frozen, TSquareList64& loose) noexcept;

// Every White man but the queen (pawns only while White has a queen) stands below rank 7 with a
// Black pawn directly in front, and that pawn has a defender other than the king that is a piece or
// a pawn on a solidly defended square.
[[nodiscard]] bool IsWhiteFrozenByBlackPawns(const TChessboard& b) noexcept;

// The Black king can be mated on (f, r) by the White queen alone, checking from two squares away
// along the rank or the file, where no Black man but the king can take her.
[[nodiscard]] bool IsSingleQueenMateSquare(const TChessboard& b, int f, int r) noexcept;
// Sort order of the packed squares: farther from the edge first, corners last.
[[nodiscard]] int CompareSingleQueenMateSquares(int nA, int nB) noexcept;
// Up to four single-queen-mate squares packed into one word: from 255, each kept square in sort
// order multiplied in by 256 (byte 0 then holds the last kept); 255 when there is none.
[[nodiscard]] std::uint32_t PackSingleQueenMateSquares(const TChessboard& b) noexcept;
// A packed square lies more than two king steps from the White king.
[[nodiscard]] bool HasSingleQueenMateSquareFarFromWhiteKing(const TChessboard& b, std::uint32_t uPacked) noexcept;

}  // namespace tarnwick
