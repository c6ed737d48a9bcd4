#include "core/uncovered_lines.h"

#include "core/checking_moves.h"

namespace tarnwick {

bool DoesMoveUncoverSliderAttack(const TChessboard& b, const TMove& move, int nSq) noexcept {
    const int p = move.m_from & 63;
    const int df = FileOf(p) - FileOf(nSq), dr = RankOf(p) - RankOf(nSq);
    if (df != 0 && dr != 0 && Abs(df) != Abs(dr)) return false;
    if (p == nSq || !geom::IsClear(b.m_board, p, nSq)) return false;
    // The first man beyond the from-square, going away from the square.
    const int t = geom::FirstManOnRay(b.m_board, p, Sign(df), Sign(dr));
    if (t < 0) return false;
    return df != 0 && dr != 0 ? IsWhiteDiagonalSlider(b.m_board[t]) : IsWhiteLineSlider(b.m_board[t]);
}

}  // namespace tarnwick
