/*
 * Adds a man to the guard list, writing the node's list and the thread's master list at one shared
 * index so that their entries correspond.
 */
#include "engine/search/dlfu_squares.h"

#include "core/heuristic_hooks.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {

std::uint8_t AddDLFUSquare(TChessboard& node, int nSq) {
    TSearchStatePlain& td = ThreadState(node);
    const bool bPawnBorn = node.m_board[nSq] == BLACK_PAWN || node.CameFromBlackPawn(nSq);
    if (node.Heur & SH_DONTLETFIGUREUNBLOCK) {
        for (std::uint8_t sq : node.DLFUSquares)
            if (sq == nSq) return 255;
    } else {
        node.Heur |= SH_DONTLETFIGUREUNBLOCK;
        if (!node.IsSearchRoot()) {
            td.m_nDLFUActivationPly = node.m_nMoves;
            td.m_bDLFUSecond = 0;
            if (bPawnBorn) td.m_bDLFUPawns = 1;
        }
    }
    if (node.IsSearchRoot() && !td.m_bDLFUPawns && bPawnBorn) td.m_bDLFUPawns = 1;
    // Only a pawn added below the root to an already active list can be refused here; the other
    // cases have just set m_bDLFUPawns.
    if (bPawnBorn && !td.m_bDLFUPawns) return 255;
    if (td.m_ucDLFUCount >= 8) return 255;
    const std::uint8_t i = td.m_ucDLFUCount++;
    td.m_aucDLFUSquares[i] = std::uint8_t(nSq);
    int nOrigin = nSq;
    // Follows the man back from the newest move: on 35 after 59-43 and 43-35, it yields 43, then
    // 59.
    for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == nOrigin) nOrigin = p->m_lastMove.m_from;
    td.m_aucDLFUOrigins[i] = std::uint8_t(nOrigin);
    node.DLFUSquares[i] = std::uint8_t(nSq);
    return i;
}

}  // namespace tarnwick
