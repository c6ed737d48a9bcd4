/*
 * Answers tactical questions about one position mostly by reading the board, with a trial move
 * just where a Black king step has to be played first. WhiteQueenLossValue and
 * IsBlackPawnPathBlocked look at the node alone. KingStepAbandonValue plays the step in a child
 * and hands it to AbandonedBlackManValue, which relies on the parent link and last move of the
 * position it is given.
 */
#include "engine/ordering/white_scorer/trial_pawn_tests.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsInner(int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    return f >= 1 && f <= 6 && r >= 1 && r <= 6;
}

}  // namespace

int WhiteQueenLossValue(const TChessboard& node) noexcept {
    int nSq = -1, nValue = 0;
    auto FindFirst = [&](std::uint8_t ucCode) {
        for (int s = 0; s < 64; ++s)
            if (node.m_board[s] == ucCode) return s;
        return -1;
    };
    if (node.m_nWhiteQueens == 1) {
        nSq = node.m_bWhitePieceSquaresValid ? node.m_whiteQueenSquare : FindFirst(WHITE_QUEEN);
        nValue = 9;
    } else if (node.m_nWhiteQueens == 0 && node.m_nWhiteRooks == 1) {
        nSq = node.m_bWhitePieceSquaresValid ? node.m_whiteRookSquares[0] : FindFirst(WHITE_ROOK);
        nValue = 5;
    }
    // Covers both the case with no single queen or rook, where nSq is still -1, and a cached
    // square that does not hold the expected man.
    if (nSq < 0 || nSq > 63 || PieceKind(node.m_board[nSq]) != (nValue == 9 ? FIG_QUEEN : FIG_ROOK)) return 0;
    if (node.m_pParent && node.m_lastMove.m_to == nSq) return 0;
    if (node.IsBlackInCheck() && node.m_cBlackKingCheck != nSq) return 0;
    const int f = FileOf(nSq), r = RankOf(nSq);
    // With r < 6 the pawn's square has rank index 6 at most, so it stays on the board. A pawn
    // capture counts even when the target is defended, because Black risks just a pawn for it.
    if (node.m_nBlackPawns > 0 && r < 6) {
        for (const int d : {-1, 1}) {
            const int pf = f + d;
            if (pf < 0 || pf > 7) continue;
            const int nPawn = SquareOf(pf, r + 1);
            if ((node.m_board[nPawn] == BLACK_PAWN || node.m_board[nPawn] == BLACK_PAWN_MARKED) &&
                !BreaksBlackPin(node, nPawn, nSq))
                return nValue;
        }
    }
    std::uint8_t ucEntry = 0;
    if (FindBlackAttacker(node, f, r, &ucEntry) && !IsAttackedByWhite(node, f, r)) return nValue;
    return 0;
}

int AbandonedBlackManValue(const TChessboard& node) noexcept {
    if (!node.m_pParent) return 0;
    const TMove& m = node.m_lastMove;
    if (m.IsPass() || node.m_board[m.m_to] != BLACK_KING || IsInner(m.m_to) || !IsInner(m.m_from)) return 0;
    int nBest = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(m.m_from) + df, r = RankOf(m.m_from) + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int s = SquareOf(f, r);
            const std::uint8_t c = node.m_board[s];
            if (!IsBlackMan(c) || PieceKind(c) == FIG_PAWN || PieceKind(c) == FIG_KING) continue;
            // A man the king still touches stays guarded by it. After a king move from f7 to g8, a
            // bishop on g7 is skipped, while one on e6 is two steps away and goes on to the attack
            // tests.
            if (KingDistance(s, m.m_to) <= 1) continue;
            if (!IsAttackedByWhite(node, f, r) || IsAttackedByBlackExceptKing(node, f, r)) continue;
            nBest = std::max<int>(nBest, PieceValueTable[PieceKind(c)]);
        }
    return nBest;
}

int KingStepAbandonValue(TChessboard& node, int f, int r) {
    const int nSq = SquareOf(f, r);
    if (IsInner(nSq) || KingDistance(node.BlackKingSquare(), nSq) != 1) return 0;
    if (IsAttackedByBlackExceptKing(node, f, r)) return 0;
    TChessboard& child = PrepareChild(node);
    TMove m = MakeMove(node.BlackKingSquare(), nSq);
    if (MakeBlackMove(child, m, 0) != MAKE_DONE) return 0;
    return AbandonedBlackManValue(child);
}

// Follows every way down by recursion, one rank lower per call, so it ends at rank index 0, which
// counts as getting through. The recursive calls pass false for bRequirePawn because the pawn is
// not really on those squares. A White man diagonally below opens a side path unless another White
// man stands directly above it.
bool IsBlackPawnPathBlocked(const TChessboard& node, int nSq, bool bRequirePawn) noexcept {
    if (bRequirePawn && node.m_board[nSq] != BLACK_PAWN && node.m_board[nSq] != BLACK_PAWN_MARKED) return false;
    if (RankOf(nSq) == 0) return false;
    const int nBelow = nSq - 8;
    if (node.m_board[nBelow] == EMPTY && !IsBlackPawnPathBlocked(node, nBelow, false)) return false;
    const int f = FileOf(nSq);
    if (f > 0 && IsWhiteMan(node.m_board[nBelow - 1]) && !IsWhiteMan(node.m_board[nSq - 1]) &&
        !IsBlackPawnPathBlocked(node, nBelow - 1, false))
        return false;
    if (f == 7) return true;
    return !IsWhiteMan(node.m_board[nBelow + 1]) || IsWhiteMan(node.m_board[nSq + 1]) ||
           IsBlackPawnPathBlocked(node, nBelow + 1, false);
}

}  // namespace tarnwick
