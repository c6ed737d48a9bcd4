/*
 * Answers three yes-or-no questions about the Black king's mobility and that of guarded Black
 * pawns, straight from the board array. The tests are independent and may be called in any order.
 * Only the two-step escape test writes to the board, and it puts the king back before it returns.
 */
#include "core/black_king_ring.h"

#include <array>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/types.h"

namespace tarnwick {

// Squares off the board count as walls, while an empty square or a White man ends the test with
// false.
bool IsBlackKingWalledIn(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || !IsFileRankOnBoard(kf + df, kr + dr)) continue;
            if (!IsBlackMan(b.m_board[SquareOf(kf + df, kr + dr)])) return false;
        }
    return true;
}

bool HasMobileGuardedBlackPawn(const TChessboard& b) noexcept {
    std::array<std::uint8_t, kAttackerListCapacity> list{};
    // Starting at a2 keeps s - 8 on the board, and the file tests below do the same for s - 9 and
    // s - 7.
    for (int s = 8; s < 64; ++s) {
        if (b.m_board[s] != BLACK_PAWN) continue;
        const int f = FileOf(s), r = RankOf(s);
        const int n = ListBlackAttackersNoKing(b, f, r, list.data());
        bool bGuarded = false;
        // List entries carry more than the square, so they are masked before use as an index; the
        // loop stops at the first guard that is not a pawn.
        for (int i = 0; i < n && !bGuarded; ++i)
            bGuarded = b.m_board[list[std::size_t(i)] & ATTACKER_SQUARE_MASK] != BLACK_PAWN;
        if (!bGuarded) continue;
        const std::uint8_t cFront = b.m_board[s - 8];
        if (cFront == EMPTY || cFront == BLACK_KING) return true;
        if (f > 0 && IsWhiteMan(b.m_board[s - 9])) return true;
        if (f < 7 && IsWhiteMan(b.m_board[s - 7])) return true;
    }
    return false;
}

bool HasBlackKingTwoStepEscape(TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int nKing = SquareOf(kf, kr);
    auto Free = [&](int f, int r) {
        return IsFileRankOnBoard(f, r) && !IsBlackMan(b.m_board[SquareOf(f, r)]) && !IsAttackedByWhite(b, f, r);
    };
    // With the king lifted, White sliders see through its square: a rook on e1 then also covers e6
    // behind a king on e5.
    b.m_board[nKing] = EMPTY;
    bool bEscape = false;
    for (int df = -1; df <= 1 && !bEscape; ++df)
        for (int dr = -1; dr <= 1 && !bEscape; ++dr) {
            if ((df == 0 && dr == 0) || !Free(kf + df, kr + dr)) continue;
            for (int ef = -1; ef <= 1 && !bEscape; ++ef)
                for (int er = -1; er <= 1 && !bEscape; ++er) {
                    const int f = kf + df + ef, r = kr + dr + er;
                    // The second step must leave the king's ring: from e5 by way of d6, c7 counts
                    // but d5 does not.
                    if (!IsFileRankOnBoard(f, r) || KingDistance(SquareOf(f, r), nKing) < 2) continue;
                    bEscape = Free(f, r);
                }
        }
    // The loops end through bEscape rather than an early return, so this restore is reached on
    // every path.
    b.m_board[nKing] = BLACK_KING;
    return bEscape;
}

}  // namespace tarnwick
