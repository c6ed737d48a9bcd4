// Square-list helpers of the sea-snake and island heuristics: where a tracked Black piece stands
// now, and a square list ordered by distance from a square.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The fields of a tracked-piece record that the lookup reads: the pair of squares (first 255:
// empty record), the tracked piece's code, and the listed squares with the flag that selects them.
struct TTrackedPieceView {
    std::uint8_t m_ucFirst = 255;
    std::uint8_t m_ucSecond = 255;
    std::uint8_t m_ucCode = 0;
    std::uint8_t m_bUseList = 0;
    const TSquareList* m_pList = nullptr;
};

// Where the tracked piece stands now: with the list flag the first listed square holding its code;
// otherwise a neighbour of the second square (partner: the first), then of the first (partner: the
// second), holding its code, diagonally next to the square and on the partner's file or rank
// (bishop-moving pieces), or orthogonally next to it and off the partner's file and rank
// (rook-moving pieces). 255 when none.
[[nodiscard]] std::uint8_t FindLinedUpPieceNearPair(const TChessboard& node, const TTrackedPieceView& record) noexcept;

// Orders the list by Chebyshev distance from nSq, then by the sum of file and rank distances; ties
// keep their order. The count is not changed; the list must not hold a square twice.
void SortSquaresByDistance(TSquareList& list, int nSq) noexcept;

}  // namespace tarnwick
