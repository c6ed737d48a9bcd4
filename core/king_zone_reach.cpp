/*
 * Tells by distance, then by a walk over the board, whether a man bears on the box around the
 * Black king, and thins a move list by that answer. Colour is never tested, so the list must
 * already hold White's moves. In the walks a box square counts as reached whoever stands on it.
 */
#include "core/king_zone_reach.h"

#include "core/checking_moves.h"

namespace tarnwick {
namespace {

// From (f, r) diagonally towards the king: a square next to the king (or the king's) is reached
// before any occupied square.
[[nodiscard]] bool DiagonalWalkReachesZone(const TChessboard& b, int f, int r) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    // Callers have d above 2 and df, dr at most 2 apart, so neither sign is 0. From df 5, dr 3 the
    // walk crosses the king's rank and enters the box on its fourth step.
    const int sf = Sign(kf - f), sr = Sign(kr - r);
    for (int g = f + sf, q = r + sr; IsFileRankOnBoard(g, q); g += sf, q += sr) {
        if (Abs(g - kf) <= 1 && Abs(q - kr) <= 1) return true;
        if (b.m_board[SquareOf(g, q)] != EMPTY) return false;
    }
    return false;
}

}  // namespace

bool PieceControlsBlackKingZone(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int df = Abs(f - kf), dr = Abs(r - kr);
    const int d = df > dr ? df : dr;
    switch (PieceKind(b.m_board[nSq])) {
    case FIG_BISHOP:
        if (d <= 2) return true;
        return Abs(df - dr) <= 2 && DiagonalWalkReachesZone(b, f, r);
    case FIG_ROOK:
        if (d <= 1) return true;
        if (df <= 1) {
            // d is at least 2 here, so the step is never 0 and the box comes before the board's
            // edge.
            for (int q = r + Sign(kr - r);; q += Sign(kr - r)) {
                if (Abs(q - kr) <= 1) return true;
                if (b.m_board[SquareOf(f, q)] != EMPTY) return false;
            }
        }
        if (dr <= 1) {
            for (int g = f + Sign(kf - f);; g += Sign(kf - f)) {
                if (Abs(g - kf) <= 1) return true;
                if (b.m_board[SquareOf(g, r)] != EMPTY) return false;
            }
        }
        return false;
    case FIG_QUEEN:
        if (d <= 2) return true;
        if (df <= 1) return geom::IsClear(b.m_board, nSq, SquareOf(f, kr + Sign(r - kr)));
        if (dr <= 1) return geom::IsClear(b.m_board, nSq, SquareOf(kf + Sign(f - kf), r));
        return Abs(df - dr) <= 2 && DiagonalWalkReachesZone(b, f, r);
    case FIG_KNIGHT:
        // From 3 and 2 away (sum 5) a jump lands on a square diagonally next to the king; from 3
        // and 3 none does.
        return d <= 3 && df + dr <= 5;
    default:
        return false;
    }
}

std::uint8_t KeepOfficerCaptures(const TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept {
    std::uint8_t n = 0;
    for (std::uint8_t i = 0; i < nCount; ++i) {
        const int t = pMoves[i].m_to;
        if (t < 64 && PieceKind(b.m_board[t]) >= FIG_BISHOP && PieceControlsBlackKingZone(b, t)) pMoves[n++] = pMoves[i];
    }
    return n;
}

}  // namespace tarnwick
