/*
 * Brings a node's guard slots into line with the thread's master list and refreshes the figures
 * derived from them. Control runs from the given squares to the master list, from there to the
 * node's slots, then through the merge of marked squares to the flags, origins and HeurParams. The
 * master list must therefore be filled before the apply step, which overwrites whatever the node's
 * slots held.
 */
#include "engine/search/modes/node_dlfu.h"

#include "engine/search/modes/dlfu_squares.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

std::uint8_t FindDLFUSquareIndex(const TChessboard& node, int nSq) noexcept {
    for (std::uint8_t i = 0; i < 8; ++i)
        if (node.DLFUSquares[i] == std::uint8_t(nSq)) return i;
    return 255;
}

void SetDLFUSquares(TChessboard& node, int nCount, const std::uint8_t* pSquares, const TSquareList* pMarked) {
    if (node.m_ucSearchType >= 2 || !node.m_pSearchData) return;
    TSearchStatePlain& td = ThreadState(node);
    node.Heur |= SH_DONTLETFIGUREUNBLOCK;
    const int n = nCount < 0 ? 0 : (nCount > 8 ? 8 : nCount);
    td.m_DLFU.m_ucCount = std::uint8_t(n);
    // pSquares is read only below n, so a count of zero or less reads nothing and leaves an empty
    // list with the heuristic on.
    for (int i = 0; i < 8; ++i) td.m_DLFU.m_aucSquares[std::size_t(i)] = i < n ? pSquares[i] : 255;
    ApplyDontLetFigureUnblock(node, pMarked);
}

std::uint8_t ApplyDontLetFigureUnblock(TChessboard& node, const TSquareList* pMarked) {
    if (!node.m_pSearchData) return 0;
    TSearchStatePlain& td = ThreadState(node);
    node.Heur |= SH_DONTLETFIGUREUNBLOCK;
    const bool bRoot = node.IsSearchRoot();
    int nCount = td.m_DLFU.m_ucCount > 8 ? 8 : td.m_DLFU.m_ucCount;
    for (int i = 0; i < 8; ++i) node.DLFUSquares[i] = i < nCount ? td.m_DLFU.m_aucSquares[std::size_t(i)] : 255;
    std::uint8_t nMinor = 0;
    int nRootPawns = 0;
    auto classify = [&](int s) {
        if (s >= 64) return;
        const std::uint8_t c = node.m_board[s];
        if (c == BLACK_KNIGHT || c == BLACK_BISHOP) ++nMinor;
        if (c == BLACK_PAWN) ++nRootPawns;
    };
    for (int i = 0; i < nCount; ++i) classify(node.DLFUSquares[i]);
    if (pMarked) {
        for (std::uint8_t s : *pMarked) {
            if (nCount >= 8) break;
            // Duplicates take no slot: with six squares listed and three marked, one of them
            // already listed, the count ends at 8.
            if (FindDLFUSquareIndex(node, s) != 255) continue;
            td.m_DLFU.m_aucSquares[std::size_t(nCount)] = s;
            node.DLFUSquares[nCount] = s;
            td.m_DLFU.m_aucOrigins[std::size_t(nCount)] = bRoot ? s : TraceDLFUOrigin(node, s);
            ++nCount;
            classify(s);
        }
        td.m_DLFU.m_ucCount = std::uint8_t(nCount);
    }
    td.m_DLFU.m_bRoot = bRoot ? 1 : 0;
    td.m_DLFU.m_nSetAtPlies = node.m_nMoves;
    // m_bPawns is settled from the board at the root only; below it the earlier value stands, and
    // origins are traced instead.
    if (bRoot) {
        td.m_DLFU.m_bPawns = nRootPawns > 0 ? 1 : 0;
    } else {
        for (int i = 0; i < nCount; ++i) {
            const std::uint8_t s = td.m_DLFU.m_aucSquares[std::size_t(i)];
            if (s < 64) td.m_DLFU.m_aucOrigins[std::size_t(i)] = TraceDLFUOrigin(node, s);
        }
    }
    td.m_DLFU.m_ucOfficers = nMinor;
    // Recomputed last, when Heur, the slots and the thread's list have their final values.
    node.HeurParams = ComputeHeurParams(node);
    return nMinor;
}

}  // namespace tarnwick
