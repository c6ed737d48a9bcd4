/*
 * Finds White moves that threaten mate quietly or force Black to repeat, by trying them on copies
 * of the node. Both list builders append behind the nCount moves already in the caller's array and
 * skip duplicates, so the array needs room for what they add. The quiet builder relies on the
 * landing test, which must see the position after White's move, with Black to move. The pawn count
 * stands apart and reads the board alone.
 */
#include "engine/heuristics/seasnake/sea_snake_threat_moves.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/heuristics/positions/sea_snake_zugzwang.h"

namespace tarnwick {

bool IsLandingSquareSafe(const TChessboard& child, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int nBlackKing = child.BlackKingSquare();
    // A check given by the landed man itself is judged like no check at all, since Black may
    // answer it by taking that man. The branch below is for a check from some other man.
    if (!child.IsBlackInCheck() || (child.m_cBlackKingCheck & 63) == nSq) {
        if (KingDistance(nBlackKing, nSq) == 1 && !IsAttackedByWhite(child, f, r)) return false;
        std::uint8_t ucEntry = 0;
        if (FindBlackAttackerNoKing(child, f, r, &ucEntry)) return false;
        // A pawn that has just stepped two squares may be taken en passant.
        const TMove& last = child.m_lastMove;
        // After e2-e4 the pawn is on 28 and came from 12; Black pawns on d4 or f4 could take on e3
        // (20). A pawn whose pin forbids that capture does not count.
        if (child.m_board[nSq] == WHITE_PAWN && r == 3 && (last.m_from & 63) == nSq - 16) {
            for (const int df : {-1, 1}) {
                if (f + df < 0 || f + df > 7 || child.m_board[SquareOf(f + df, 3)] != BLACK_PAWN) continue;
                if (!BreaksBlackPin(child, SquareOf(f + df, 3), nSq - 8)) return false;
            }
        }
        return true;
    }
    if (KingDistance(nBlackKing, nSq) != 1) return true;
    // The king is lifted from a copy so that a White line piece behind it, whose line runs through
    // the king to nSq, counts as cover: the king would still be in its line after taking.
    TChessboard lifted = child;
    lifted.m_board[nBlackKing] = EMPTY;
    return IsAttackedByWhiteScan(lifted, f, r);
}

int AppendSafeThreatMovesOfMan(TChessboard& node, int nSq, int nCount, TMove* pMoves) {
    if (nSq > 63 || !IsWhiteMan(node.m_board[nSq])) return nCount;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteManMoves(node, nSq, aMoves);
    TChessboard child, pass;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        // The make-move works on a copy; the entry in aMoves is what gets compared and listed.
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m) || child.IsBlackInCheck()) continue;
        if (!IsLandingSquareSafe(child, aMoves[i].m_to)) continue;
        if (child.m_nMoves < 2) continue;
        // Letting Black pass shows what White threatens. The mate in one is asked first, so the
        // capped mate in two runs only when that fails.
        MakeBlackPassChild(child, pass);
        if (!IsWhiteMateInOne(pass) && !IsMateInTwoCapped(pass)) continue;
        bool bListed = false;
        for (int k = 0; k < nCount && !bListed; ++k) bListed = IsSameMove(pMoves[k], aMoves[i]);
        if (!bListed) pMoves[nCount++] = aMoves[i];
    }
    return nCount;
}

int GenerateRepeatingCheckCaptures(TChessboard& node, int nCount, TMove* pMoves) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    TChessboard child, grand, back;
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& mv = aMoves[i];
        const int nFrom = mv.m_from & 63;
        const std::uint8_t ucMover = node.m_board[nFrom];
        if (ucMover == WHITE_KING || ucMover == WHITE_PAWN || node.m_board[mv.m_to] != BLACK_PAWN) continue;
        CopyChild(child, node);
        TMove m = mv;
        if (!MakeWhiteMove(child, m) || !child.IsBlackInCheck()) continue;
        TMove aEvasions[kMaxMovesPerNode];
        const std::uint8_t nEvasions = GenerateBlackCheckEvasions(child, aEvasions);
        bool bKeep = true;
        for (std::uint8_t k = 0; k < nEvasions && bKeep; ++k) {
            CopyChild(grand, child);
            TMove e = aEvasions[k];
            const std::int8_t v = MakeBlackMove(grand, e, 0);
            if (v == MAKE_REFUSED) continue;
            // An evasion that lands on an occupied square takes something, so the position could
            // not repeat; one such evasion rejects the capture.
            if (v != MAKE_DONE || child.m_board[aEvasions[k].m_to] != EMPTY) {
                bKeep = false;
                break;
            }
            // The piece goes back: refused, or no check, passes; a check must leave Black only
            // the evasion's reverse.
            CopyChild(back, grand);
            TMove ret{mv.m_to, std::uint8_t(nFrom), 0, 0};
            if (!MakeWhiteMove(back, ret) || !back.IsBlackInCheck()) continue;
            TMove aReplies[kMaxMovesPerNode];
            const std::uint8_t nReplies = GenerateLegalBlackMoves(back, aReplies);
            // If Black went from g8 to h8 (62 to 63), the one legal reply must go from 63 to 62; a
            // second legal reply would let Black leave the cycle.
            const bool bReverse = nReplies == 1 && (aReplies[0].m_from & 63) == aEvasions[k].m_to &&
                                  aReplies[0].m_to == (aEvasions[k].m_from & 63);
            if (!bReverse) bKeep = false;
        }
        if (!bKeep) continue;
        bool bListed = false;
        for (int k = 0; k < nCount && !bListed; ++k) bListed = IsSameMove(pMoves[k], mv);
        if (!bListed) pMoves[nCount++] = mv;
    }
    return nCount;
}

int CountBlackPawnsReadyToPromote(const TChessboard& node) noexcept {
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        if (node.m_board[s] != BLACK_PAWN) continue;
        // Squares run upward from a1, so the first pawn above the second rank ends the count.
        // First-rank squares are skipped because s - 8 would fall off the board.
        if (s > 15) break;
        if (s < 8) continue;
        const bool bFree = node.m_board[s - 8] == EMPTY;
        // The file tests stop the index from wrapping: for a pawn on h2 (15), s - 7 is 8, which is
        // a2 and not a capture square.
        const bool bTakeLeft = FileOf(s) > 0 && IsWhiteMan(node.m_board[s - 9]);
        const bool bTakeRight = FileOf(s) < 7 && IsWhiteMan(node.m_board[s - 7]);
        if (bFree || bTakeLeft || bTakeRight) ++n;
    }
    return n;
}

}  // namespace tarnwick
