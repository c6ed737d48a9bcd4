// What the problem brings to the ordering of its first moves beside the trial's answer counts:
// its sort indications (a first move they name goes in front, one marked "~" to the end) and the
// positions its trial remembered (a first move or a pass after which Black is in zugzwang, with
// the squares of the Black pawns that cannot move on). Both only order: every move stays.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "problem/sort_indications.h"

namespace tarnwick {

// The problem's sort indications when they take part at the node (White to move): the problem
// has some, the thread is not inside a quicker-mate probe, and some element carries no move
// number or the largest number is at least the node's White move number (*pNumber, 1 for the
// key move). Null otherwise.
[[nodiscard]] const TSortIndications* FirstMoveSortIndications(const TChessboard& node, std::int16_t* pNumber) noexcept;

// The rating of White's move m at the node by the indications: 0 no element matches, 255 an
// element marked "~" (to the end), else the letter count of the matching element's position
// pattern, or 1 without one. The move is made on the next node-stack slot.
[[nodiscard]] std::uint8_t RateFirstMoveByIndications(const TSortIndications& ind, std::int16_t nNumber,
                                                      TChessboard& node, const TMove& m);

// The moves placed so far, walked in their order: one an element marks "~" goes to the end of
// them, one any other element matches goes to the front; the others keep their places.
void ApplyIndicationsToPlacedMoves(const TSortIndications& ind, std::int16_t nNumber, TChessboard& node,
                                   TMove* pMoves, int nPlaced);

}  // namespace tarnwick
