/*
 * Lowers the ordering scores of a Black bishop, rook or queen reply that pins a White man. With
 * Black ahead the pin of any man counts in nPrimary; otherwise a pinned piece counts in nFine. The
 * square left is judged on node and the square reached on child, so both boards must belong to the
 * same reply.
 */
#include "engine/ordering/replies/reply_pin_terms.h"

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "engine/ordering/replies/reply_pin_rating.h"
#include "engine/ordering/replies/reply_promotion_tests.h"
#include "engine/ordering/replies/reply_queen_attack.h"

namespace tarnwick {

void ScorePinTerms(TChessboard& node, TChessboard& child, int nFrom, int nTo, bool bBlackAhead, bool bFull,
                   bool bLight, int& nPrimary, int& nFine) noexcept {
    const std::uint8_t ucMan = child.m_board[nTo];
    if (ucMan != BLACK_BISHOP && ucMan != BLACK_ROOK && ucMan != BLACK_QUEEN) return;
    if (!bBlackAhead && (!bFull || bLight)) return;
    const int K = node.WhiteKingSquare();
    const bool bRook = (PieceKind(ucMan) & FIG_ROOK) == FIG_ROOK && geom::SharesFileOrRank(nFrom, K);
    const bool bBishop = !bRook && (PieceKind(ucMan) & FIG_BISHOP) == FIG_BISHOP && geom::SharesDiagonal(nFrom, K);
    // Exactly one man between the old square and the king means the piece already held it. If that
    // man cannot slide along the line and White could not take the holder, moving only gives up an
    // equal pin, so no term applies.
    if (bRook || bBishop) {
        const int nStep = geom::StepTowards(nFrom, K);
        int nMen = 0, nMan = -1;
        for (int q = nFrom + nStep; q != K; q += nStep)
            if (node.m_board[q]) {
                ++nMen;
                nMan = q;
            }
        if (nMen == 1) {
            const std::uint8_t x = node.m_board[nMan];
            const bool bHeld = IsWhiteMan(x) && x != WHITE_PAWN && !(bBishop && IsWhiteDiagonalSlider(x)) &&
                               !(bRook && IsWhiteLineSlider(x));
            if (bHeld && !CanWhiteTakeOnSquare(node, nFrom)) return;
        }
    }
    if (!bBlackAhead) {
        const int a = RateWhitePiecePinnedByLastMove(child);
        if (a == 0) return;
        if (child.IsWhiteInCheck() && child.m_cWhiteKingCheck != nTo) {
            // A discovered check: unless the White king can simply take the pinning piece.
            if (KingDistance(nTo, child.WhiteKingSquare()) != 1 ||
                IsSquareAttackedWithSquareCleared(child, FileOf(nTo), RankOf(nTo), child.WhiteKingSquare()))
                nFine -= a;
        } else if (!CanWhiteTakeOnSquare(child, nTo)) {
            nFine -= a;
        }
        return;
    }
    const std::uint8_t r = RateWhiteManPinnedByLastMove(child);
    if (r == 0) return;
    const int nStep = geom::StepTowards(nTo, K);
    // The nonzero rating means a man stands between, so this walk stops on the pinned man before
    // the king.
    int b = nTo + nStep;
    while (b != K && !child.m_board[b]) b += nStep;
    const bool bPawn = child.m_board[b] == WHITE_PAWN;
    if (bPawn && !RatePromotionSquare(node, b)) return;
    // Protection by the Black king alone does not count here: the pinning piece is then treated as
    // hanging.
    if (IsAttackedByWhite(child, FileOf(nTo), RankOf(nTo)) && !IsAttackedByBlackExceptKing(child, FileOf(nTo), RankOf(nTo)))
        return;
    nPrimary -= bPawn ? (r == 2 ? 2 : 1) : (r == 2 ? 5 : 2);
}

}  // namespace tarnwick
