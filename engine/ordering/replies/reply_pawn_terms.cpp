#include "engine/ordering/replies/reply_pawn_terms.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/position_tests.h"
#include "engine/ordering/replies/reply_material_tests.h"
#include "engine/ordering/replies/reply_pawn_run.h"
#include "engine/ordering/replies/reply_pawn_threats.h"
#include "engine/ordering/replies/reply_scoring_probes.h"

namespace tarnwick {

namespace {

// The Black man on nFrom, moved to nSq, stays there: no White man but the king attacks it, and the
// White king does not stand beside it unless Black guards it. The board is as it was on return.
[[nodiscard]] bool StaysOnSquare(TChessboard& b, int nFrom, int nSq) noexcept {
    const std::uint8_t ucMan = b.m_board[nFrom], ucTarget = b.m_board[nSq];
    b.m_board[nFrom] = EMPTY;
    b.m_board[nSq] = ucMan;
    const int f = FileOf(nSq), r = RankOf(nSq);
    std::uint8_t ucEntry = 0;
    const bool bTaken = FindWhiteAttackerNoKing(b, f, r, &ucEntry) ||
                        (KingDistance(nSq, b.WhiteKingSquare()) == 1 && !IsAttackedByBlack(b, f, r));
    b.m_board[nSq] = ucTarget;
    b.m_board[nFrom] = ucMan;
    return !bTaken;
}

// The pawn that stepped to (f, 1) with its promotion square f empty in the node (traits without
// 0x02): who holds the promotion square, and while White keeps its heavy men, a Black guard of
// that square that stands safe itself.
void ScoreSecondRankStepTerms(TChessboard& node, TChessboard& child, int f, bool bReduced, int& nPrimary,
                              int& nFine) noexcept {
    const int t = 8 + f, q = f;
    const bool a = IsAttackedByWhite(child, f, 1);
    if (!a || IsAttackedByBlack(child, f, 1)) {
        const bool b = IsAttackedByWhiteWithSquareEmptied(child, f, 0, t);
        if (!b || IsSquareAttackedWithSquareCleared(child, f, 0, t)) {
            // White cannot hold the promotion square: the pawn comes first, unless White can win
            // Black men around it (then the step goes later by what White wins).
            const bool bWhiteBeside =
                (f > 0 && IsWhiteMan(node.m_board[q - 1])) || (f < 7 && IsWhiteMan(node.m_board[q + 1]));
            const bool bEdge = (node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) != 0;
            int v = 0;
            if (!bReduced && !bWhiteBeside && (WhiteOfficers(child) > 1 || !bEdge) &&
                (v = RateWinnableBlackMenAroundSquare(child, q)) > 0) {
                nPrimary += v - 1;
            } else {
                nFine -= node.m_nBlackQueens == 0 ? 6 : 3;
                if (a || b) nFine += 1;
            }
        }
    }
    if (bReduced || !(node.Heur & SH_SAVEQUEENROOK)) return;
    // While White must keep its queen or rook: a pawn White takes for nothing, or one White's
    // queen wins by a fork, gets nothing here.
    std::uint8_t aList[kAttackerListCapacity];
    int n = ListWhiteAttackersXray(child, f, 1, aList);
    if (child.Heur & SH_SWEEPINGWHITEROOK) n = KeepWhiteRookSquares(child, aList, n);
    if (n > 0) {
        std::uint8_t ucEntry = 0;
        const std::uint8_t ucCheapest = n == 1 ? PickLeastValuablePiece(child.m_board, n, aList) : 255;
        const bool bRetaken = ucCheapest != 255
                                  ? FindBlackAttackerWithSquareEmptied(child, f, 1, &ucEntry, ucCheapest & 63)
                                  : FindBlackAttackerNoKing(child, f, 1, &ucEntry);
        if (!bRetaken && !(n == 1 && KingDistance(t, child.BlackKingSquare()) == 1)) return;
    }
    if (!IsAttackedByBlack(child, f, 1) && ProbeWhiteQueenMoves(child, t)) return;
    // A guard of the promotion square that is itself guarded: the pawn comes much earlier.
    std::uint8_t aGuards[kAttackerListCapacity];
    const int nGuards = FindBlackAttackersMarkPinned(child, f, 0, aGuards);
    for (int i = 0; i < nGuards; ++i) {
        if (aGuards[i] >= 64) continue;  // pinned: it cannot take there
        if (IsAttackedByBlack(child, FileOf(aGuards[i]), RankOf(aGuards[i]))) {
            nPrimary -= 7;
            return;
        }
    }
}

}  // namespace

std::uint8_t RateByDistanceTable(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const std::uint8_t ucTarget = b.m_board[nSq];
    if (IsBlackMan(ucTarget)) return 0;
    int nBest = 0;
    // Pawns: a step onto an empty square (a double step from the seventh rank), a capture of a White man.
    if (ucTarget == EMPTY) {
        if (r <= 6 && b.m_board[nSq + 8] == BLACK_PAWN && PinAllowsBlackMove(b, nSq + 8, nSq) && StaysOnSquare(b, nSq + 8, nSq))
            nBest = 1;
        else if (r == 4 && b.m_board[nSq + 8] == EMPTY && b.m_board[nSq + 16] == BLACK_PAWN &&
                 PinAllowsBlackMove(b, nSq + 16, nSq) && StaysOnSquare(b, nSq + 16, nSq))
            nBest = 1;
    }
    std::uint8_t aList[kAttackerListCapacity];
    const int n = FindBlackAttackersMarkPinned(b, f, r, aList);
    for (int i = 0; i < n; ++i) {
        if (aList[i] >= 64) continue;  // pinned for this move
        const int nFrom = aList[i];
        const std::uint8_t ucMan = b.m_board[nFrom];
        if (ucMan == BLACK_PAWN && ucTarget == EMPTY) continue;  // a pawn goes there only by a capture
        if (!StaysOnSquare(b, nFrom, nSq)) continue;
        if (ucMan == BLACK_PAWN) {
            nBest = std::max(nBest, 1);
            continue;
        }
        const bool bOnlyHeavy = (ucMan == BLACK_ROOK || ucMan == BLACK_QUEEN) && b.m_nBlackRooks + b.m_nBlackQueens == 1;
        nBest = std::max(nBest, BlackOfficers(b) == 1 || bOnlyHeavy ? 3 : 2);
    }
    return std::uint8_t(nBest);
}

void ScorePawnAdvanceTerms(TChessboard& node, TChessboard& child, const TMove& reply, bool bReduced,
                           const TReplyPawnThreats& threats, int& nPrimary, int& nFine) noexcept {
    const int t = reply.m_to & 63, f = FileOf(t), r = RankOf(t);
    if (r == 0 || child.m_nMoves / 2 < r + 1) return;
    // A man of White's or a Black pawn on the way down the file (not asked while another pawn
    // runs: then the race decides, not this pawn's way).
    for (int q = r - 1; q >= 0 && !threats.m_bFlag; --q) {
        const std::uint8_t c = node.m_board[q * 8 + f];
        if (c != EMPTY && (IsWhiteMan(c) || c == BLACK_PAWN)) {
            const int nOfficers = WhiteOfficers(node) + node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops +
                                  node.m_nBlackKnights;
            if (nOfficers < 3) nFine += 4;
            return;
        }
    }
    const bool bDouble = (reply.m_from & 63) - t == 16;
    if (node.m_shPositionTraits & 0x02) {
        // Another pawn nearer promotion: this step only supports it.
        if (bReduced || !threats.m_bFlag)
            nPrimary -= 1;
        else if (HasListedPawnBelowRank(threats, r))
            nFine -= 3;
        else
            nPrimary -= 1;
        if (bDouble) nFine -= 1;
        if (r == 1) {
            nFine -= 2;
            if (!bReduced && node.m_board[t - 8] == EMPTY && IsAttackedByBlack(child, f, 1) && IsAttackedByBlack(child, f, 0))
                nPrimary -= 4;
        }
        return;
    }
    nFine -= r < 3 ? 2 : 1;
    if (r != 1 || node.m_board[t - 8] != EMPTY) {
        // A pawn whose run White cannot stop comes first.
        if (!bReduced && RateSquareAgainstBlack(child, f, r) != PAWN_RUN_STOPPED) nFine -= 1;
        return;
    }
    ScoreSecondRankStepTerms(node, child, f, bReduced, nPrimary, nFine);
}

}  // namespace tarnwick
