// Safe-move tests: can the White man on a square give a check whose checking man cannot simply be
// taken (a "safe check")? With Black to move the tests run on the position after a Black pass.
// IsMovedManCapturable asks the reverse about the man White has just moved.
//
// Children are local copies of the node (m_pParent set), made with MakeWhiteMove; the tested node
// is never changed. Nothing throws or allocates.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The checks of the man on nSq (White to move): direct ones by its kind, then discovered ones
// without repeats; the order of GenerateWhiteCheckingMoves for that man. pOut: 255 entries.
std::uint8_t ListCheckingMovesOfMan(TChessboard& b, int nSq, TMove* pOut) noexcept;

// C is normally the child after a White move and nSq the move's to-square: the man on nSq checks
// (or the move discovered check) and Black can neither take it nor, in a discovered or double
// check, take it with the king.
[[nodiscard]] bool IsSafeCheck(TChessboard& c, int nSq) noexcept;

// C (Black to move) repeats the board of an ancestor 4, 6, 8 ... plies up reached by reversible
// moves only, within the stipulation (nSearchPlies: the problem's search plies) and with Black's
// castling rights equal. White's castling rights and en passant are not compared.
[[nodiscard]] bool RepeatsEarlierPosition(const TChessboard& c, std::uint16_t nSearchPlies) noexcept;

// White has a check after which Black can take neither the man that moved nor, in a discovered
// or double check next to its king, the moved man with the king (IsSafeCheck). Black to move and
// not in check: the same after a Black pass; Black in check: false (no pass is possible).
[[nodiscard]] bool HasSafeWhiteCheck(TChessboard& b) noexcept;
// HasSafeWhiteCheck, skipping checks that repeat an earlier position (RepeatsEarlierPosition with
// the problem's search plies). After a Black pass the plain test answers.
[[nodiscard]] bool HasSafeWhiteCheckNoRepetition(TChessboard& b, std::uint16_t nSearchPlies) noexcept;

// The man on nSq has a safe check (the first hit answers).
[[nodiscard]] bool HasSafeMove(TChessboard& b, int nSq) noexcept;
// HasSafeMove, skipping checks that repeat an earlier position (RepeatsEarlierPosition). With
// Black to move the pass is followed by HasSafeMove, as its callers expect.
[[nodiscard]] bool HasSafeMove2(TChessboard& b, int nSq, std::uint16_t nSearchPlies) noexcept;
// The man on nSq has a move after which Black is in check (its safety is not judged).
[[nodiscard]] bool HasSafeMove3(TChessboard& b, int nSq) noexcept;
// The number of safe checks of the man on nSq.
[[nodiscard]] std::uint8_t HasSafeMove4(TChessboard& b, int nSq) noexcept;
// Some White queen (a1 to h8) has a safe check (HasSafeMove). With Black to move the queen that
// gives check is skipped, and in a double check every queen is.
[[nodiscard]] bool WhiteQueenHasSafeMove(TChessboard& b) noexcept;

// N was reached by a White move (Black to move): Black can simply take the man that moved. False
// after king and pawn moves, captures of pieces, with much White heavy material, and for a capture
// next to the Black king.
[[nodiscard]] bool IsMovedManCapturable(TChessboard& n) noexcept;

}  // namespace tarnwick
