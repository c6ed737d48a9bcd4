/*
 * Steps square by square from nA to nB and gives up at the first man that does not move like a
 * rook.
 */
#include "engine/search/node/white_line_probes.h"

namespace tarnwick {

namespace {

[[nodiscard]] constexpr bool IsRookMover(TPieceCode c) noexcept { return (c & 0x48) == 0x48 || (c & 0x88) == 0x88; }

}  // namespace

bool IsClearRookLineBetween(const TChessboard& b, int nA, int nB) noexcept {
    const int fa = FileOf(nA), ra = RankOf(nA), fb = FileOf(nB), rb = RankOf(nB);
    if ((fa != fb && ra != rb) || nA == nB) return false;
    // A step along a file changes the index by 8, along a rank by 1: from 3 to 59 the step is +8.
    const int nStep = fa == fb ? 8 * Sign(rb - ra) : Sign(fb - fa);
    const TPieceCode a = b.m_board[nA];
    int nOther = 0;
    for (int s = nA + nStep; s != nB; s += nStep) {
        const TPieceCode c = b.m_board[s];
        if (c == EMPTY) continue;
        if (!IsRookMover(c)) return false;
        if (IsWhiteMan(c) != IsWhiteMan(a) || IsBlackMan(c) != IsBlackMan(a)) ++nOther;
    }
    return nOther <= 1;
}

}  // namespace tarnwick
