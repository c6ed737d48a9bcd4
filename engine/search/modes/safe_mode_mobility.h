// Mobility counters of the forced-SafeMode rules: how many Black men can still do something
// useful, how many White men have a move that does not spoil the position. Each counter returns a
// count and, given a square list (null allowed), lists the squares of the counted men (a square
// at most once). The node is the same on return as on entry.
//
// A counter that starts at a node of the wrong side counts on a copy after that side's pass.
// "After a pass made in check": the node's last move is a pass and its parent had the other
// side's king in check; the checking man then counts at once.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/predicates.h"
#include "core/types.h"

namespace tarnwick {

// The Black man on nSq has a legal move (a pawn only a capture, en passant included, with
// bPawnCapturesOnly) that the make-move judges hopeless for White, or after which the moved man
// cannot be won and White has no mate in one. Black to move.
[[nodiscard]] bool UsefulBlackManMoveTest(TChessboard& node, int nSq, bool bPawnCapturesOnly);

// Black men with a useful move (a pawn only with a useful capture). White to move: after a pass.
// After a pass made in check: the checker, and any man with a legal move (a pawn with a capture).
[[nodiscard]] std::uint8_t CountBlackMenWithUsefulMove(TChessboard& node, TSquareList* pList);
// As above, with pawn pushes, by the lenient safe-move test (BlackManHasSafeMoveLenient): a
// capture that leaves the capturer hanging still counts.
[[nodiscard]] std::uint8_t CountBlackMenWithUsefulMoveB(TChessboard& node, TSquareList* pList);
// Black men with a safe move (BlackManHasSafeMoveOrCounterplay; a pawn only with a capture), the
// count the least-mobility probe below takes. White to move: after a pass. After a pass made in
// check: the checker, and any man with a legal move (a pawn with a capture).
[[nodiscard]] std::uint8_t CountBlackMenWithSafeMoveOrCounterplay(TChessboard& node, TSquareList* pList);
// Black men (king included) with a legal move, a pawn only with a capture (en passant included).
[[nodiscard]] std::uint8_t CountBlackMenWithLegalCapture(TChessboard& node, TSquareList* pList);
[[nodiscard]] inline std::uint8_t CountBlackMenWithLegalCaptureNoList(TChessboard& node) {
    return CountBlackMenWithLegalCapture(node, nullptr);
}

// White men with a move that keeps the position: made, no new flight for a Black king that had
// none, the moved man not en prise, a pawn not blocked in vain and not lost. White to move (Black
// to move and not in check: after Black's pass; Black in check: 0).
[[nodiscard]] std::uint8_t CountWhiteMenWithUsefulMove(TChessboard& node, TSquareList64* pList);
// White men other than pawns with a move that is made, gives a Black king without flights none
// and leaves the moved man safe. White in check: counted after the first legal king move that is
// made (the king listed on its origin square). Sides as CountWhiteMenWithUsefulMove.
[[nodiscard]] std::uint8_t CountWhiteMenWithSafeMove(TChessboard& node, TSquareList64* pList);

// The same men without the king's step out of check first: the count the analysis of White king
// moves out of check keeps (0 at a Black-to-move node in check, where Black cannot pass).
[[nodiscard]] std::uint8_t CountWhiteMenWithQuietMove(TChessboard& node, TSquareList64* pList);

// White to move: the least number of Black men with a safe move (CountBlackMenWithSafeMoveOrCounterplay)
// after a White move that does not check (0 only when Black can still move there); Black's queens,
// rooks, bishops and knights + 1 when no such White move changes it.
[[nodiscard]] std::uint8_t MinBlackMobilityAfterQuietWhiteMove(TChessboard& node);


}  // namespace tarnwick
