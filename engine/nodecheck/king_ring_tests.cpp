// How far the Black king gets in two steps: the squares two steps away it reaches through one of
// its flights.
#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "core/line_tests.h"
#include "engine/nodecheck/node_check_blocks.h"

namespace tarnwick {

int CountBlackKingSecondStepSquares(TChessboard& b) noexcept {
    const int k = b.BlackKingSquare(), kf = FileOf(k), kr = RankOf(k);
    b.m_board[k] = EMPTY;
    const auto IsFree = [&](int f, int r) {
        return f >= 0 && f <= 7 && r >= 0 && r <= 7 && !IsBlackMan(b.m_board[SquareOf(f, r)]) && !IsAttackedByWhite(b, f, r);
    };
    bool aFlight[64] = {};
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df != 0 || dr != 0) && IsFree(kf + df, kr + dr)) aFlight[SquareOf(kf + df, kr + dr)] = true;
    // The ring at distance two in its fixed order: rank +2 and -2 per file, then file +2 and -2
    // per rank.
    int aRing[16], nRing = 0;
    for (int df = -2; df <= 2; ++df) {
        for (int dr : {2, -2})
            if (kf + df >= 0 && kf + df <= 7 && kr + dr >= 0 && kr + dr <= 7) aRing[nRing++] = SquareOf(kf + df, kr + dr);
    }
    for (int dr = -1; dr <= 1; ++dr)
        for (int df : {2, -2})
            if (kf + df >= 0 && kf + df <= 7 && kr + dr >= 0 && kr + dr <= 7) aRing[nRing++] = SquareOf(kf + df, kr + dr);
    int n = 0;
    for (int i = 0; i < nRing; ++i) {
        const int s = aRing[i];
        if (!IsFree(FileOf(s), RankOf(s))) continue;
        TSquareList between;
        GetKingStepSquaresBetween(k, s, between);
        for (const std::uint8_t t : between) {
            if (aFlight[t]) {
                ++n;
                break;
            }
        }
    }
    b.m_board[k] = BLACK_KING;
    return n;
}

}  // namespace tarnwick
