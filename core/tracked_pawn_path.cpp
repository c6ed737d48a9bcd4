/*
 * Tests each tracked pawn near the given square by walking up its file to the last rank, and stops
 * at the first one with an open road; an empty list gives false.
 */
#include "core/tracked_pawn_path.h"

#include <cstdlib>

namespace tarnwick {

bool IsTrackedPawnPathFree(const TChessboard& node, const TSquareList& tracked, int nSq) noexcept {
    for (const std::uint8_t ucRoot : tracked) {
        const int p = node.TrackSquareFromRoot(ucRoot);
        if (p >= 64 || std::abs(FileOf(p) - FileOf(nSq)) > 1) continue;
        const int f = FileOf(p);
        bool bOpen = true;
        for (int r = RankOf(p) + 1, i = 0; r <= 7 && bOpen; ++r, ++i) {
            const std::uint8_t c = node.m_board[f + 8 * r];
            if (c != 0 && c != WHITE_KING) bOpen = false;
            // A Black pawn attacks one rank down, so for a pawn on e4 those on d6 or f6 guard e5,
            // while those on d5 or f5 do not touch the road.
            if (i >= 1)
                for (int df = -1; df <= 1 && bOpen; df += 2)
                    if (f + df >= 0 && f + df <= 7 && (node.m_board[f + df + 8 * r] & ~FIG_MARKED) == BLACK_PAWN) bOpen = false;
        }
        if (bOpen) return true;
    }
    return false;
}

}  // namespace tarnwick
