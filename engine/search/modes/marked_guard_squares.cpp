/*
 * Answers questions about guard squares by pairing two arrays at one index: the node's slot gives
 * the square to compare, and the thread's master entry gives the square to look up in
 * m_AddedDLFUSquares. The pairing holds only while both arrays keep the same order. Nothing is
 * changed here.
 */
#include "engine/search/modes/marked_guard_squares.h"

#include "core/attacks.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] int GuardCount(const TSearchStatePlain& td) noexcept { return td.m_DLFU.m_ucCount < 8 ? td.m_DLFU.m_ucCount : 8; }

}  // namespace

bool IsDLFUSquareMarked(const TChessboard& node, int nSq) noexcept {
    if (!node.m_pSearchData || nSq < 0 || nSq >= 64) return false;
    const TSearchStatePlain& td = ThreadState(node);
    for (int k = 0; k < GuardCount(td); ++k)
        if (node.DLFUSquares[k] == nSq) return td.m_AddedDLFUSquares.Contains(td.m_DLFU.m_aucSquares[std::size_t(k)]);
    return false;
}

bool IsUnguardedAddedDLFUSquareNear(const TChessboard& node, int nSq) noexcept {
    if (!node.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(node);
    for (int k = 0; k < GuardCount(td); ++k) {
        const int c = node.DLFUSquares[k];
        // Free slots hold 255 and must be skipped before the distance is taken; the attack test
        // runs last, for nearby marked entries only.
        if (c >= 64 || KingDistance(c, nSq) > 1) continue;
        if (td.m_AddedDLFUSquares.Contains(td.m_DLFU.m_aucSquares[std::size_t(k)]) &&
            !IsAttackedByBlack(node, FileOf(c), RankOf(c)))
            return true;
    }
    return false;
}

bool CameFromBlackPawnRecently(const TChessboard& node, int nSq) noexcept { return node.CameFromBlackPawn(nSq, 6); }

}  // namespace tarnwick
