// White's checks after a Black reply, saved by the full reply scorers under the forced-mate
// search: narrowed to the safe ones, and the best capture among them.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Node with White to move: the moves of pMoves[0 .. nCount - 1] that give a check Black cannot
// simply answer by taking the checker (a king step only when it unmasks a slider) go to pOut in
// their order; returns how many. pOut may be pMoves (the list narrows in place). The node is
// not changed.
[[nodiscard]] std::uint8_t ProbeSavedWhiteMoves(TChessboard& node, const TMove* pMoves, int nCount,
                                                TMove* pOut) noexcept;

// The highest weight (king 5, queen 4, rook 3, bishop and knight 2, pawn 1) of a Black man one of
// the moves takes and the capturing man can really take: the king only an unguarded man, a man
// pinned to its king only along the pin line. A bishop or knight weighs 3 when neither side has
// a queen or rook and ucExtra is 0. The node is restored.
[[nodiscard]] std::uint8_t BestSavedCaptureWeight(TChessboard& node, const TMove* pMoves, int nCount,
                                                  std::uint8_t ucExtra) noexcept;

// White to move: the White man on nSq has a legal checking move, direct or discovered, after which
// Black cannot simply take the checker (IsSafeCheck). False for a square without a White man. The
// node is not changed.
[[nodiscard]] bool WhiteManHasSafeCheck(TChessboard& node, int nSq) noexcept;

// White to move: the White man on nSq (255: none, false) is lost: Black can take it (the king onto
// an unguarded square beside it, or another man), and it has neither a safe check nor a capture of
// a Black officer to gain time. The node is not changed.
[[nodiscard]] bool IsWhiteManLost(TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
