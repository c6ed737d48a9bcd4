#include "engine/ordering/replies/reply_king_square.h"

#include <algorithm>
#include <cstdlib>

namespace tarnwick {

int RateSquareForBlackKing(const TChessboard& b, int f, int r) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    if (kr < r) return std::min((r - kr) * 12, 255);
    if (f == kf) return r == kr ? 255 : 0;
    const int d = kf - f;
    if ((kr == 6 || kr == 7) && (d == 1 || d == -1)) return 0;
    return std::abs(d) + std::max(std::abs(d), 7 - kr);
}

int FindLastWhitePawn(const TChessboard& b) noexcept {
    if (b.m_nWhitePawns == 0) return 255;
    for (int s = 63; s >= 0; --s)
        if (b.m_board[s] == WHITE_PAWN) return s;
    return 255;
}

int LastWhitePawnKingTerm(const TChessboard& child, int nPawn, int nNodeRating) noexcept {
    if (nPawn >= 64) return 0;
    return RateSquareForBlackKing(child, FileOf(nPawn), RankOf(nPawn)) - nNodeRating;
}

}  // namespace tarnwick
