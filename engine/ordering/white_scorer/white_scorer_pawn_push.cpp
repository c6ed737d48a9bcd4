/*
 * Tests whether a White pawn just pushed runs through to promotion, and whether another White pawn
 * would do so instead. IsPushedPawnUnstoppable looks at Black's pieces first, then at the Black
 * king's way to the promotion square, then along the files ahead; a stage can only reject, so
 * success needs all of them passed. The two tests for another pawn rest on
 * CanWhitePawnOutrunDefence.
 */
#include "engine/ordering/white_scorer/white_scorer_pawn_push.h"

#include <algorithm>

#include "core/attacks.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_runs.h"
#include "engine/search/node/bishop_knight_walks.h"

namespace tarnwick {

bool CanBlackKnightStopPawn(TChessboard& node, int nKnight, int pf, int pr) {
    if (nKnight == SquareOf(pf, pr)) return false;
    return BlackKnightCatchesPawn(node, nKnight, pf, pr, -1);
}

bool IsPushedPawnUnstoppable(TChessboard& child, int ff, int fr, int tf, int tr) {
    (void)ff;
    const TChessboard& b = child;
    // Black's pieces.
    if (b.m_nBlackRooks + b.m_nBlackQueens != 0 || b.m_nBlackBishops > 1) return false;
    if (b.m_nBlackBishops == 1 && b.m_nBlackKnights != 0) return false;
    if (b.m_nBlackBishops == 1) {
        for (int sq = 0; sq < 64; ++sq)
            if (b.m_board[sq] == BLACK_BISHOP && CanBlackBishopStopPawn(child, sq, tf, tr)) return false;
    } else if (b.m_nBlackKnights != 0) {
        if (tr < 7 && b.m_board[SquareOf(tf, tr + 1)] != EMPTY) return false;
        for (int sq = 0; sq < 64; ++sq)
            if (b.m_board[sq] == BLACK_KNIGHT && CanBlackKnightStopPawn(child, sq, tf, tr)) return false;
    }
    // The square of the pawn against the Black king.
    const int g = 7 - fr - (tr - fr == 2 ? 1 : 0);
    const int bkf = b.m_cBlackKingFile, bkr = b.m_cBlackKingRank;
    const int h = 7 - bkr, nFileGap = Abs(bkf - tf);
    const int l = std::max(h, nFileGap);
    if (g >= l) {
        if (h == nFileGap && h > 0) {
            // The king's way to the promotion square is one diagonal: Black men on it hold it up.
            const int df = Sign(tf - bkf);
            // Each Black man on the diagonal is charged as one more king move. King f6 against
            // h5-h6: g = 3, l = 2 and s = 0, so the king arrives in time.
            int s = 0;
            for (int i = 1; i <= h; ++i)
                if (IsBlackMan(b.m_board[SquareOf(bkf + i * df, bkr + i)])) ++s;
            if (l + s < g) return false;
            if (s == 1 && l + s == g) {
                for (int i = 1; i <= h; ++i) {
                    const int q = SquareOf(bkf + i * df, bkr + i);
                    if (b.m_board[q] != BLACK_PAWN) continue;
                    const int qf = FileOf(q), qr = RankOf(q);
                    // Unless a Black man stands before it, the pawn can step out of its king's way
                    // and the run fails; on rank 5 this is prevented when a White pawn guards the
                    // square it would step to.
                    if (!IsBlackMan(b.m_board[q - 8])) {
                        bool bHeld = false;
                        if (qr == 5)
                            for (const int x : {qf - 1, qf + 1})
                                if (x >= 0 && x < 8 && qr >= 2 && b.m_board[SquareOf(x, qr - 2)] == WHITE_PAWN) bHeld = true;
                        if (!bHeld) return false;
                    }
                    if (b.m_board[SquareOf(qf, 6)] != BLACK_PAWN && !IsAttackedByWhite(b, qf, 5)) return false;
                    break;
                }
            }
        } else if (nFileGap <= 2 ? b.m_nWhiteQueens == 0 : b.m_nWhiteQueens + b.m_nWhiteRooks == 0) {
            // A king inside the square by another route holds the pawn, unless White has a queen,
            // or at three files or more a rook, that may cut it off.
            return false;
        }
    }
    // The files ahead of the pawn.
    for (int y = tr + 1; y < 8; ++y) {
        const std::uint8_t c = b.m_board[SquareOf(tf, y)];
        if (IsBlackMan(c) || c == WHITE_PAWN) return false;
        // A Black pawn on rank y guards rank y - 1, so starting at tr + 1 also covers the pawn's
        // present square.
        for (const int x : {tf - 1, tf + 1})
            if (x >= 0 && x < 8 && b.m_board[SquareOf(x, y)] == BLACK_PAWN) return false;
    }
    return true;
}

bool HasUnstoppablePawnAbove(TChessboard& node, int nFrom) {
    for (int sq = SquareOf(0, RankOf(nFrom) + 1); sq < 56; ++sq)
        if (node.m_board[sq] == WHITE_PAWN && CanWhitePawnOutrunDefence(node, FileOf(sq), RankOf(sq))) return true;
    return false;
}

bool HasFartherUnstoppablePawnOnRank(TChessboard& node, int nFrom) {
    if (node.m_nWhitePawns <= 1) return false;
    const int r = RankOf(nFrom), bk = node.BlackKingSquare();
    // The other pawn must be strictly farther from the king: a king on g7 is one step from f8 but
    // six from a8, so a pawn on a5 qualifies beside one on f5.
    const int nReach = KingDistance(bk, SquareOf(FileOf(nFrom), 7));
    for (int f = 0; f < 8; ++f) {
        const int sq = SquareOf(f, r);
        if (sq == nFrom || node.m_board[sq] != WHITE_PAWN) continue;
        if (KingDistance(bk, SquareOf(f, 7)) > nReach && CanWhitePawnOutrunDefence(node, f, r)) return true;
    }
    return false;
}

}  // namespace tarnwick
