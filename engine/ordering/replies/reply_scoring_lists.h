// Helpers on a scored list of Black replies: whether all kept replies are moves of one man, the
// re-order of a lone rook's moves toward the White king's wing, and the sort by score. A score
// byte of 127 marks a dropped (illegal) reply; every helper here keeps scored replies below it.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// A scored reply's byte: 4 x primary + fine, clamped to -128 ... 126 (127 marks a dropped reply, so
// a reply that sums to it or beyond stays kept, last).
[[nodiscard]] constexpr std::int8_t PackReplyScore(int nPrimary, int nFine) noexcept {
    const int v = 4 * nPrimary + nFine;
    return std::int8_t(v >= 127 ? 126 : (v < -128 ? -128 : v));
}

// The score byte lowered by nBy, stopping at -128; never raised, never turned into 127.
[[nodiscard]] constexpr std::int8_t LowerScoreSaturating(std::int8_t cScore, int nBy) noexcept {
    const int n = int(cScore) - nBy;
    return std::int8_t(n < -128 ? -128 : (n > 126 && cScore != 127 ? 126 : n));
}

// False when the first reply is dropped or starts on a Black pawn; otherwise true when every
// following reply up to the count or the first dropped one starts on the same square.
[[nodiscard]] bool AllKeptMovesBySameMan(const TChessboard& node, const TMove* pMoves, int nCount) noexcept;

// Every kept reply of the man on the first reply's square (a rook) that lands beside the White
// king on its rank or file is moved forward: by 18, 9 or 5 when the king stands 0, 1 or 2 lines
// from the edge, else by 4 for a landing at king distance 1 on its file or rank. The list is
// re-sorted when a score changed. Scores saturate at -128 and a dropped reply stays dropped.
void SortMovesByKingWing(const TChessboard& node, TMove* pMoves, int nCount) noexcept;

// Ascending by the signed score byte; equal scores in no particular order.
void SortMovesByScore(TMove* pFirst, TMove* pEnd) noexcept;
// The same, equal scores in their order before the sort.
void SortMovesByScoreStable(TMove* pFirst, TMove* pEnd) noexcept;

// Black's material that can take part: every pawn 1, every bishop, knight, rook or queen its
// value (3, 3, 5, 9) unless it is pinned or has no move at all; the king nothing.
[[nodiscard]] int CountMobileBlackMaterial(TChessboard& node) noexcept;
// The same without the pawns: the value of Black's officers that are neither pinned nor boxed in.
[[nodiscard]] int CountBlackPieceMaterialSafe(TChessboard& node) noexcept;

}  // namespace tarnwick
