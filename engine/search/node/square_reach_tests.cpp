/*
 * Answers two reach questions: a breadth-first search spreads king steps over the map, and a move
 * test lists White's moves to a square and passes them through the legality filter.
 */
#include "engine/search/node/square_reach_tests.h"

#include <array>

#include "core/legal_filters.h"
#include "engine/search/node/white_moves_to_square.h"

namespace tarnwick {

std::uint8_t KingRouteLength(int nFrom, int nTo, const std::uint8_t* pMap) noexcept {
    if (nFrom == nTo) return 0;
    std::array<std::uint8_t, 64> aDist{};
    // 255 marks a square not visited yet. Each square gets its distance once, before it is queued,
    // so 64 queue entries are enough.
    aDist.fill(255);
    std::array<std::uint8_t, 64> aQueue{};
    int nHead = 0, nTail = 0;
    aDist[nFrom] = 0;
    aQueue[nTail++] = std::uint8_t(nFrom);
    while (nHead < nTail) {
        const int s = aQueue[nHead++];
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(s) + df, r = RankOf(s) + dr;
                if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
                const int t = SquareOf(f, r);
                if (aDist[t] != 255 || pMap[t] == 0) continue;
                aDist[t] = std::uint8_t(aDist[s] + 1);
                // Squares leave the queue in order of distance, so the first arrival at nTo is
                // already the shortest.
                if (t == nTo) return aDist[t];
                aQueue[nTail++] = std::uint8_t(t);
            }
    }
    return 255;
}

bool CanWhiteMoveManOnto(TChessboard& b, int f, int r) noexcept {
    const int nSq = SquareOf(f, r);
    const std::uint8_t ucThere = b.m_board[nSq];
    if (IsWhiteMan(ucThere)) return false;
    TMove aMoves[64];
    std::uint8_t n = ListWhiteMovesToSquare(b, nSq, aMoves);
    if (ucThere != EMPTY) {
        // Only a piece taking the Black man counts.
        std::uint8_t k = 0;
        // The list is compacted in place; k never runs ahead of i, so no unread entry is
        // overwritten.
        for (std::uint8_t i = 0; i < n; ++i) {
            const std::uint8_t ucMover = b.m_board[aMoves[i].m_from];
            if (ucMover != WHITE_KING && ucMover != WHITE_PAWN) aMoves[k++] = aMoves[i];
        }
        n = k;
    }
    return FilterLegalWhiteMoves(b, aMoves, n) > 0;
}

}  // namespace tarnwick
