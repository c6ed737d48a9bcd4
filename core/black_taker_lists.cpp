/*
 * Lists the Black men that bear on a square, as square numbers in the caller's array, and returns
 * their count. Both lists look outwards from the target for pawns, knights and then sliders. The
 * first leaves out the king and men whose move there would break a pin, and adds sliders lined up
 * behind others with ATTACKER_XRAY; the second starts with the king, takes only the first man on a
 * ray and marks pinned men with ATTACKER_PINNED. The array needs room for all entries, and a mark
 * must be taken off before an entry serves as a square.
 */
#include "core/black_taker_lists.h"

#include "core/attackers.h"
#include "core/legal_filters.h"
#include "core/types.h"

namespace tarnwick {
namespace {

constexpr int kDiagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr int kStraights[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
// Knight jumps as square offsets in ascending order, with their file steps.
constexpr int kJumps[8][2] = {{-17, -1}, {-15, 1}, {-10, -2}, {-6, 2}, {6, -2}, {10, 2}, {15, -1}, {17, 1}};

// Queens count here and in the test for straight lines, since they slide on both.
[[nodiscard]] bool HasBlackDiagonalSliders(const TChessboard& b) noexcept {
    return b.m_nBlackBishops + b.m_nBlackQueens > 0;
}
[[nodiscard]] bool HasBlackLineSliders(const TChessboard& b) noexcept { return b.m_nBlackRooks + b.m_nBlackQueens > 0; }

// The file test stops offsets that wrap round the edge: from a4, square 24, the offset -10 gives
// 14, which is g2, but file 0 - 2 is off the board.
template <typename TFn>
void ForEachKnightSquare(int nTarget, TFn fn) noexcept {
    const int f = FileOf(nTarget);
    for (const auto& j : kJumps) {
        const int s = nTarget + j[0], g = f + j[1];
        if (s >= 0 && s < 64 && g >= 0 && g < 8) fn(s);
    }
}

}  // namespace

std::uint8_t ListBlackAttackersNoKingXrayUnpinned(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    const int nTarget = f + 8 * r;
    std::uint8_t n = 0;
    // A Black pawn attacks from one rank above the target and cannot stand on the eighth rank, so
    // r must be below 6.
    if (b.m_nBlackPawns > 0 && r < 6) {
        for (const int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7) continue;
            // For the target e4, square 28, a df of -1 gives 28 - 1 + 8 = 35, which is d5.
            const int p = nTarget + df + 8;
            if (!IsBlackPawn(b.m_board[p])) continue;
            // A pawn whose capture would break a pin is not listed, but the sliders behind it are
            // still looked for.
            if (!BreaksBlackPin(b, p, nTarget)) pList[n++] = std::uint8_t(p);
            if (!HasBlackDiagonalSliders(b)) continue;
            // Bishops and queens behind the pawn back its capture; the walk goes on past each.
            for (int g = f + 2 * df, q = r + 2; g >= 0 && g < 8 && q < 8; g += df, ++q) {
                const int s = g + 8 * q;
                const std::uint8_t c = b.m_board[s];
                if (c == EMPTY) continue;
                if (!IsBlackDiagonalSlider(c)) break;
                if (!BreaksBlackPin(b, s, nTarget)) pList[n++] = std::uint8_t(s + ATTACKER_XRAY);
            }
        }
    }
    if (b.m_nBlackKnights > 0)
        ForEachKnightSquare(nTarget, [&](int s) {
            if (b.m_board[s] == BLACK_KNIGHT && !BreaksBlackPin(b, s, nTarget)) pList[n++] = std::uint8_t(s);
        });
    auto Rays = [&](const int (&aDirs)[4][2], bool (*IsSlider)(TPieceCode)) {
        for (const auto& d : aDirs) {
            bool bBehind = false;
            for (int g = f + d[0], q = r + d[1]; g >= 0 && g < 8 && q >= 0 && q < 8; g += d[0], q += d[1]) {
                const int s = g + 8 * q;
                const std::uint8_t c = b.m_board[s];
                if (c == EMPTY) continue;
                // An attacking pawn stops this walk as well, so the sliders already listed behind
                // it are not entered twice.
                if (!IsSlider(c)) break;
                // A pinned slider is left out but still stands in front of the ones behind it.
                if (!BreaksBlackPin(b, s, nTarget)) pList[n++] = std::uint8_t(bBehind ? s + ATTACKER_XRAY : s);
                bBehind = true;
            }
        }
    };
    if (HasBlackDiagonalSliders(b)) Rays(kDiagonals, IsBlackDiagonalSlider);
    if (HasBlackLineSliders(b)) Rays(kStraights, IsBlackLineSlider);
    return n;
}

std::uint8_t ListBlackAttackersPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    const int nTarget = f + 8 * r;
    std::uint8_t n = 0;
    auto Add = [&](int s) {
        pList[n++] = std::uint8_t(BreaksBlackPin(b, s, nTarget) ? s + ATTACKER_PINNED : s);
    };
    // The king is entered without a mark when it is at most one file and one rank away; whether
    // White covers the target is not asked.
    const int nKf = b.m_cBlackKingFile - f, nKr = b.m_cBlackKingRank - r;
    if (nKf >= -1 && nKf <= 1 && nKr >= -1 && nKr <= 1) pList[n++] = std::uint8_t(b.BlackKingSquare());
    if (b.m_nBlackPawns > 0 && r < 6) {
        // The file guards prevent wrapping: from a4, square 24, adding 7 would give 31, which is
        // h4 on the same rank.
        if (f > 0 && IsBlackPawn(b.m_board[nTarget + 7])) Add(nTarget + 7);
        if (f < 7 && IsBlackPawn(b.m_board[nTarget + 9])) Add(nTarget + 9);
    }
    if (b.m_nBlackKnights > 0)
        ForEachKnightSquare(nTarget, [&](int s) {
            if (b.m_board[s] == BLACK_KNIGHT) Add(s);
        });
    auto Rays = [&](const int (&aDirs)[4][2], bool (*IsSlider)(TPieceCode)) {
        for (const auto& d : aDirs) {
            for (int g = f + d[0], q = r + d[1]; g >= 0 && g < 8 && q >= 0 && q < 8; g += d[0], q += d[1]) {
                const int s = g + 8 * q;
                const std::uint8_t c = b.m_board[s];
                if (c == EMPTY) continue;
                // The first man met decides the ray: a slider of the right kind is added, and
                // whatever stands behind it is not looked at.
                if (IsSlider(c)) Add(s);
                break;
            }
        }
    };
    if (HasBlackDiagonalSliders(b)) Rays(kDiagonals, IsBlackDiagonalSlider);
    if (HasBlackLineSliders(b)) Rays(kStraights, IsBlackLineSlider);
    return n;
}

}  // namespace tarnwick
