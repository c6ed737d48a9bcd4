/*
 * Installs a mate task's root position and readies the counters kept with its problem. The ply
 * count tells which side is to move, so the king test depends on it. The root is derived and
 * tested on a copy, and the caller's node changes only when nothing was thrown. Nodes below reach
 * that root again through their parent links.
 */
#include "engine/search/start_position.h"

#include "core/attacks.h"
#include "core/predicates.h"
#include "problem/chess_problem.h"

namespace tarnwick {

// An odd count puts White on move: a mate in 3 is 5 plies, so the Black king must not stand
// attacked. With 4 plies Black moves first and the White king is tested.
void CheckStartPositionSides(const TChessboard& node, std::uint16_t nPlies) {
    if (nPlies % 2 == 1) {
        if (IsAttackedByWhite(node, node.m_cBlackKingFile, node.m_cBlackKingRank))
            throw ChessException("Black king cannot be checked in the mate task starting postition.");
    } else if (IsAttackedByBlack(node, node.m_cWhiteKingFile, node.m_cWhiteKingRank)) {
        throw ChessException("White king cannot be checked in the mate-defence task starting postition.");
    }
}

void InitProblemStartPosition(TChessboard& node, std::uint16_t nPlies, bool bClearHeuristics, const TChessboard* pUnits) {
    // Everything is tried on a scratch copy: a refusal must not leave a half-derived root behind.
    TChessboard scratch = node;
    scratch.m_nMoves = scratch.m_nRootMoves = nPlies;
    scratch.InitFromBoard(bClearHeuristics);
    CheckStartPositionSides(scratch, nPlies);
    node = scratch;

    TChessProblem* pProblem = node.m_pProblem;
    if (!pProblem) return;
    (void)pProblem->m_fProgressPercent.exchange(0.0f);
    (void)pProblem->m_nProgressCount.exchange(0);
    (void)pProblem->m_nNodeCounter.exchange(0);
    // The unit totals come from pUnits when it is given, but the last entry, Black's queens, is
    // read from the node in either case.
    const TUnitCounts n = CountUnits(pUnits ? *pUnits : node);
    const std::uint8_t nBlackPieces = std::uint8_t(n.m_nPieces - n.m_nWhitePieces);
    const std::uint8_t nBlackPawns = std::uint8_t(n.m_nPawns - n.m_nWhitePawns);
    pProblem->m_aMaterial = {n.m_nPieces,
                             n.m_nPawns,
                             n.m_nWhitePieces,
                             n.m_nWhitePawns,
                             nBlackPieces,
                             nBlackPawns,
                             std::uint8_t(n.m_nPawns + n.m_nPieces),
                             std::uint8_t(n.m_nWhitePawns + n.m_nWhitePieces),
                             std::uint8_t(nBlackPawns + nBlackPieces),
                             node.m_nBlackQueens};
}

const TChessboard& GetRootNode(const TChessboard& node) noexcept {
    // A node without a parent is its own root. Ancestors must still be alive, as the links are raw
    // pointers.
    const TChessboard* p = &node;
    while (p->m_pParent) p = p->m_pParent;
    return *p;
}

}  // namespace tarnwick
