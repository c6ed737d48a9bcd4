/*
 * Maintains up to eight guarded squares in parallel arrays: squares and origins in the thread's
 * m_DLFU, and a copy of the squares in the node. Adding and removing touch the same index in all
 * three, while m_ucCount in the thread data alone says how many entries are in force. The two
 * adjacency queries change nothing; one reads the node's copy and the other the thread's squares,
 * so both depend on the arrays agreeing.
 */
#include "engine/search/modes/dlfu_squares.h"

#include <cstdlib>

#include "core/heuristic_hooks.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

std::uint8_t TraceDLFUOrigin(const TChessboard& node, int nSq) noexcept {
    int s = nSq;
    // The walk goes from the newest move backwards and ends before the root's own m_lastMove. The
    // order matters: after moves 12 to 20 and later 20 to 28, a man on 28 is traced to 20 and then
    // to 12.
    for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent)
        if (!p->m_lastMove.IsPass() && p->m_lastMove.m_to == s) s = p->m_lastMove.m_from;
    return std::uint8_t(s);
}

std::uint8_t AddDLFUSquare(TChessboard& node, int nSq) {
    TSearchStatePlain& td = ThreadState(node);
    TDLFUList& list = td.m_DLFU;
    const bool bPawnBorn = node.m_board[nSq] == BLACK_PAWN || node.CameFromBlackPawn(nSq);
    if (node.Heur & SH_DONTLETFIGUREUNBLOCK) {
        for (std::uint8_t sq : node.DLFUSquares)
            if (sq == nSq) return 255;
    } else {
        node.Heur |= SH_DONTLETFIGUREUNBLOCK;
        // Below the root, only the entry that switches the heuristic on can allow pawns; a later
        // pawn-born man is refused unless m_bPawns is already set.
        if (!node.IsSearchRoot()) {
            list.m_nSetAtPlies = node.m_nMoves;
            list.m_bRoot = 0;
            if (bPawnBorn) list.m_bPawns = 1;
        }
    }
    if (node.IsSearchRoot() && !list.m_bPawns && bPawnBorn) list.m_bPawns = 1;
    if (bPawnBorn && !list.m_bPawns) return 255;
    if (list.m_ucCount >= 8) return 255;
    const std::uint8_t i = list.m_ucCount++;
    list.m_aucSquares[i] = std::uint8_t(nSq);
    list.m_aucOrigins[i] = TraceDLFUOrigin(node, nSq);
    node.DLFUSquares[i] = std::uint8_t(nSq);
    return i;
}

void RemoveDLFUSquare(TChessboard& node, unsigned nIndex) noexcept {
    TDLFUList& list = ThreadState(node).m_DLFU;
    const unsigned n = list.m_ucCount;
    for (unsigned i = nIndex; i + 1 < n; ++i) {
        list.m_aucSquares[i] = list.m_aucSquares[i + 1];
        list.m_aucOrigins[i] = list.m_aucOrigins[i + 1];
        node.DLFUSquares[i] = node.DLFUSquares[i + 1];
    }
    if (n > 0) list.m_ucCount = std::uint8_t(n - 1);
}

void KeepOnlyDLFUSquare(TChessboard& node, int nSq) noexcept {
    TDLFUList& list = ThreadState(node).m_DLFU;
    unsigned i = 0;
    while (i < list.m_ucCount) {
        if (node.DLFUSquares[i] == std::uint8_t(nSq)) ++i;
        else RemoveDLFUSquare(node, i);  // the next entry moves into place i
    }
    // AddDLFUSquare compares against all eight node slots, so an old square left beyond the count
    // would pass for a listed one.
    for (unsigned k = list.m_ucCount; k < 8; ++k) {
        list.m_aucSquares[k] = 255;
        list.m_aucOrigins[k] = 255;
        node.DLFUSquares[k] = 255;
    }
}

bool IsSquareNextToDLFUSquare(const TChessboard& node, int nSq) noexcept {
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK) || !node.m_pSearchData) return false;
    const unsigned n = ThreadState(node).m_DLFU.m_ucCount;
    for (unsigned i = 0; i < n && i < 8; ++i) {
        const std::uint8_t s = node.DLFUSquares[i];
        if (s >= 64) continue;
        // Files and ranks are compared separately because square numbers wrap at the board edge: 7
        // and 8 differ by one but lie seven files apart.
        if (std::abs(int(s & 7) - (nSq & 7)) <= 1 && std::abs(int(s >> 3) - (nSq >> 3)) <= 1) return true;
    }
    return false;
}

bool IsSquareNextToDLFUFigure(const TChessboard& node, int nSq) noexcept {
    if (!node.m_pSearchData) return false;
    const TDLFUList& list = ThreadState(node).m_DLFU;
    for (unsigned i = 0; i < list.m_ucCount && i < 8; ++i) {
        const std::uint8_t s = list.m_aucSquares[i];
        if (s >= 64 || s == nSq) continue;
        const std::uint8_t ucMan = node.m_board[s];
        const int dx = std::abs(int(s & 7) - (nSq & 7)), dy = std::abs(int(s >> 3) - (nSq >> 3));
        if (ucMan & FIG_KNIGHT) {
            // The product is 2 only for offsets of one and two, which is exactly a knight's jump.
            if (dx * dy == 2) return true;
        } else if (dx <= 1 && dy <= 1) {
            if (dx == 1 && dy == 1 && (ucMan & FIG_BISHOP)) return true;
            if (dx + dy == 1 && (ucMan & FIG_ROOK)) return true;
        }
    }
    return false;
}

}  // namespace tarnwick
