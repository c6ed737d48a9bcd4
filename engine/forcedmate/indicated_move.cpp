#include "engine/forcedmate/indicated_move.h"

#include "core/movegen.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "problem/sort_matching.h"

namespace tarnwick {

namespace {

// The element names a whole move: both squares on the board.
[[nodiscard]] bool NamesWholeMove(const SortIndication& e) noexcept { return e.m_nFrom < 64 && e.m_nTo < 64; }

// Below the root: the variant's moves before the element's own move are the line to the node.
// A variant too short for that comparison, or an element without a number, does not apply.
[[nodiscard]] bool AppliesBelowRoot(const SortIndication& e, const TChessboard& node) {
    if (!e.m_pVariant) return false;
    return IsNodePathMatchingMoves(*e.m_pVariant, node, 2 * int(e.m_nMoveNumber) - 2);
}

[[nodiscard]] const SortIndication* FirstApplying(const std::vector<SortIndication>& v, const TChessboard& node) {
    for (const SortIndication& e : v) {
        if (!NamesWholeMove(e)) continue;
        // The search root may hang from a node that only carries the castling and en-passant
        // history, so the root is told by its plies.
        const bool bRoot = !node.m_pParent || node.m_nMoves >= node.m_nRootMoves;
        if (bRoot || AppliesBelowRoot(e, node)) return &e;
    }
    return nullptr;
}

}  // namespace

bool IsMoveListed(const TMove* pList, std::size_t nCount, const TMove& move) noexcept {
    for (std::size_t i = 0; i < nCount; ++i)
        if (IsSameMove(pList[i], move)) return true;
    return false;
}

std::uint8_t AppendIndicatedMove(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    const TChessProblem* pProblem = node.m_pProblem;
    if (!pProblem || pProblem->m_SortIndications.IsEmpty()) return nCount;
    if (node.m_pSearchData && ThreadState(node).m_nQuickerMateNesting != 0) return nCount;
    const auto& elements = pProblem->m_SortIndications.GetElements();
    const std::int16_t m = std::int16_t((int(node.m_nRootMoves) - int(node.m_nMoves)) / 2 + 1);
    const SortIndication* pTaken = nullptr;
    if (const auto it = elements.find(m); it != elements.end()) pTaken = FirstApplying(it->second, node);
    if (!pTaken && m != 0)
        if (const auto it = elements.find(0); it != elements.end()) pTaken = FirstApplying(it->second, node);
    if (!pTaken) return nCount;
    const TMove move = MakeMove(pTaken->m_nFrom, pTaken->m_nTo, pTaken->m_nPromotion);
    if (move.IsPass() || IsMoveListed(pList, nCount, move)) return nCount;
    // The man on the from-square must be White's: a move of a Black man is no White candidate.
    if (nCount >= nCapacity || !IsWhiteMan(node.m_board[move.m_from]) || !IsMovePseudoLegal(node, &move)) return nCount;
    pList[nCount] = move;
    return std::uint8_t(nCount + 1);
}

}  // namespace tarnwick
