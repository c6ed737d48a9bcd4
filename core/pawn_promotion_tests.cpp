/*
 * Judges a pawn one step from promotion by the enemy king's nearness, then by the other enemy
 * men's attacks on the promotion square and the pawn's own square. Against a king without officers
 * the attack lookups are skipped. The two finders scan the pawn's rank from the a-file and stop at
 * the first pawn that passes.
 */
#include "core/pawn_promotion_tests.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/types.h"

namespace tarnwick {

bool IsWhitePawnPromotionGood(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    // With r = 6 the king counts from rank index 5 up; one farther down is behind the pawn.
    if (KingDistance(b.BlackKingSquare(), nSq) <= 2 && b.m_cBlackKingRank >= r - 1) return false;
    if (b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights == 0) {
        // Checked from the square in front, the pawn is stuck unless the king cannot guard it.
        if (b.m_cWhiteKingCheck == nSq + 8) return KingDistance(b.BlackKingSquare(), nSq + 8) > 1;
        return true;
    }
    return !IsAttackedByBlackExceptKing(b, f, 7) && !IsAttackedByBlackExceptKing(b, f, 6);
}

bool HasPromotableWhitePawn(const TChessboard& b) noexcept {
    if (b.m_nWhitePawns == 0) return false;
    for (int s = 48; s < 56; ++s)
        if (b.m_board[s] == WHITE_PAWN && IsWhitePawnPromotionGood(b, s)) return true;
    return false;
}

bool IsBlackPawnPromotionGood(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (KingDistance(b.WhiteKingSquare(), nSq) <= 2 && b.m_cWhiteKingRank <= r + 1) return false;
    if (b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights == 0) {
        if (b.m_cBlackKingCheck == nSq - 8) return KingDistance(b.WhiteKingSquare(), nSq - 8) > 1;
        return true;
    }
    // The lookup needs a place for the attacker's entry; the value is not read here.
    std::uint8_t ucEntry = 0;
    return !FindWhiteAttackerNoKing(b, f, 0, &ucEntry) && !FindWhiteAttackerNoKing(b, f, 1, &ucEntry);
}

std::uint8_t FindPromotingBlackPawn(const TChessboard& b) noexcept {
    for (int s = 8; s < 16; ++s)
        if (b.m_board[s] == BLACK_PAWN && IsBlackPawnPromotionGood(b, s)) return std::uint8_t(s);
    return SQ_NONE;
}

}  // namespace tarnwick
