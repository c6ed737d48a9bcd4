/*
 * Decides from the static board whether a White pawn can walk to the last rank unhindered. Tests
 * on material and on the squares ahead come first. The breadth-first walk of the Black king runs
 * last, and only when that king is inside the pawn's square and more than one file away. The side
 * to move is not considered.
 */
#include "core/pawn_path_free.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/attacks.h"

namespace tarnwick {

namespace {

[[nodiscard]] int SquareColour(int f, int r) noexcept { return (f + r) & 1; }

// The Black king walks over squares without Black men that White does not attack; true when the
// walk reaches file nFile.
[[nodiscard]] bool KingReachesFile(const TChessboard& b, int nFile) noexcept {
    // A square is marked as it enters the queue, so it enters at most once and 64 entries cannot
    // overflow.
    std::array<std::uint8_t, 64> seen{};
    std::array<std::uint8_t, 64> queue{};
    int nHead = 0, nTail = 0;
    const int K = b.BlackKingSquare();
    seen[std::size_t(K)] = 1;
    queue[std::size_t(nTail++)] = std::uint8_t(K);
    while (nHead < nTail) {
        const int s = queue[std::size_t(nHead++)];
        if ((s & 7) == nFile) return true;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int tf = (s & 7) + df, tr = (s >> 3) + dr;
                if ((!df && !dr) || tf < 0 || tf > 7 || tr < 0 || tr > 7) continue;
                const int t = tf + 8 * tr;
                if (seen[std::size_t(t)] || IsBlackMan(b.m_board[t]) || IsAttackedByWhite(b, tf, tr)) continue;
                seen[std::size_t(t)] = 1;
                queue[std::size_t(nTail++)] = std::uint8_t(t);
            }
    }
    return false;
}

}  // namespace

bool IsWhitePawnPathFree(const TChessboard& b, int f, int r) noexcept {
    if (b.m_board[f + 8 * r] != WHITE_PAWN || r >= 7) return false;
    if (b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackKnights > 0 || b.m_nBlackBishops > 1) return false;
    // -1 equals neither square colour (0 or 1), so without a bishop the colour test in the loop
    // never fires.
    int nBishopColour = -1;
    if (b.m_nBlackBishops == 1)
        for (int s = 0; s < 64; ++s)
            if (b.m_board[s] == BLACK_BISHOP) nBishopColour = SquareColour(s & 7, s >> 3);
    for (int t = r + 1; t <= 7; ++t) {
        const std::uint8_t c = b.m_board[f + 8 * t];
        if (IsBlackMan(c) || c == WHITE_PAWN) return false;
        if (SquareColour(f, t) == nBishopColour) return false;
        for (int df = -1; df <= 1; df += 2)
            if (f + df >= 0 && f + df <= 7 && (b.m_board[f + df + 8 * t] & ~FIG_MARKED) == BLACK_PAWN) return false;
    }
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int nDistance = 7 - r;
    // A pawn on e5 (r = 4) has three steps to go. A king on a8 needs max(0, 4) = 4 and is outside
    // the square; on b8 it needs 3, so the walk decides.
    const bool bInsideSquare = nDistance >= std::max(7 - kr, std::abs(kf - f));
    if (bInsideSquare && (std::abs(kf - f) <= 1 || KingReachesFile(b, f))) return false;
    return true;
}

}  // namespace tarnwick
