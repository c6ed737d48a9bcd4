/*
 * Scans White's seventh-rank pawns for a push or capture onto the last rank that Black cannot
 * answer by retaking, stopping at the first one found.
 */
#include "engine/heuristics/positions/safe_promotion.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/pins.h"
#include "core/types.h"

namespace tarnwick {

bool IsSafePromotionMove(TChessboard& node, int pf, int pr, int tf, int tr) noexcept {
    const int nPawn = SquareOf(pf, pr), nTarget = SquareOf(tf, tr);
    if (node.IsWhiteInCheck() && node.m_cWhiteKingCheck != nTarget) return false;
    if (BreaksWhitePin(node, nPawn, nTarget)) return false;
    // With the pawn gone, lines through its square open, so a rook behind it on the file counts as
    // reaching the target.
    const TTemporaryPieceRemoval lift(node, nPawn);
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(node, tf, tr, &ucEntry)) return false;
    // The search above leaves out the Black king, which can retake only from an adjacent square
    // that White does not cover.
    return KingDistance(node.BlackKingSquare(), nTarget) > 1 || IsAttackedByWhite(node, tf, tr);
}

bool HasSafePromotionNow(TChessboard& node) noexcept {
    for (int s = 48; s < 56; ++s) {
        if (node.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s);
        if (node.m_board[s + 8] == EMPTY && IsSafePromotionMove(node, f, 6, f, 7)) return true;
        // The file test stops wraparound: from s = 48, s + 7 is 55, still on the seventh rank.
        if (f > 0 && IsBlackMan(node.m_board[s + 7]) && node.m_board[s + 7] != BLACK_KING &&
            IsSafePromotionMove(node, f, 6, f - 1, 7))
            return true;
        if (f < 7 && IsBlackMan(node.m_board[s + 9]) && node.m_board[s + 9] != BLACK_KING &&
            IsSafePromotionMove(node, f, 6, f + 1, 7))
            return true;
    }
    return false;
}

}  // namespace tarnwick
