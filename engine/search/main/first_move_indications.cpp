/*
 * Lets the problem's sort indications reorder the first moves. The caller asks whether they take
 * part and at which move number, rates a move by making it on a child node, and has the list
 * rearranged in place; no move is dropped.
 */
#include "engine/search/main/first_move_indications.h"

#include <algorithm>
#include <vector>

#include "core/make_move.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "problem/sort_matching.h"

namespace tarnwick {

const TSortIndications* FirstMoveSortIndications(const TChessboard& node, std::int16_t* pNumber) noexcept {
    const TChessProblem* pProblem = node.m_pProblem;
    if (!pProblem || !node.m_pSearchData || ThreadState(node).m_nQuickerMateNesting != 0) return nullptr;
    const TSortIndications& ind = pProblem->m_SortIndications;
    const auto& elements = ind.GetElements();
    if (elements.empty()) return nullptr;
    // Two plies make one White move: with 9 plies at the root and 7 left here, (9 - 7) / 2 + 1
    // gives move 2.
    const std::int16_t nNumber = std::int16_t((node.m_nRootMoves - node.m_nMoves) / 2 + 1);
    if (!ind.HasUnnumberedElement() && elements.rbegin()->first < nNumber) return nullptr;
    if (pNumber) *pNumber = nNumber;
    return &ind;
}

std::uint8_t RateFirstMoveByIndications(const TSortIndications& ind, std::int16_t nNumber, TChessboard& node,
                                        const TMove& m) {
    TChessboard& child = PrepareChild(node);
    TMove made = m;
    if (!MakeWhiteMove(child, made)) return 0;
    return RateSortIndications(ind, nNumber, node, child, m);
}

void ApplyIndicationsToPlacedMoves(const TSortIndications& ind, std::int16_t nNumber, TChessboard& node,
                                   TMove* pMoves, int nPlaced) {
    // The walk goes over a copy because the rotations shift pMoves under it. An ordinary match
    // goes to the very front, so later matches end up ahead of earlier ones: a b c with b and c
    // matched becomes b a c, then c b a.
    const std::vector<TMove> vWalk(pMoves, pMoves + nPlaced);
    for (const TMove& m : vWalk) {
        const std::uint8_t ucRating = RateFirstMoveByIndications(ind, nNumber, node, m);
        if (ucRating == 0) continue;
        TMove* const pAt = std::find_if(pMoves, pMoves + nPlaced, [&](const TMove& x) { return IsSameMove(x, m); });
        if (pAt == pMoves + nPlaced) continue;
        if (ucRating == 255)
            std::rotate(pAt, pAt + 1, pMoves + nPlaced);
        else
            std::rotate(pMoves, pAt, pAt + 1);
    }
}

}  // namespace tarnwick
