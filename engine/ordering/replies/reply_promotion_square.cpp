#include "engine/ordering/replies/reply_promotion_square.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/make_move.h"
#include "core/material_gain.h"
#include "core/pawn_promotion_tests.h"
#include "core/pins.h"
#include "core/safe_moves.h"
#include "engine/heuristics/positions/checking_move_tests.h"
#include "engine/ordering/replies/reply_pin_rating.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Black guards s with the man on nCleared lifted for the test.
[[nodiscard]] bool BlackGuardsWithout(TChessboard& b, int s, int nCleared) noexcept {
    const std::uint8_t c = b.m_board[nCleared];
    b.m_board[nCleared] = EMPTY;
    const bool bGuarded = IsAttackedByBlack(b, FileOf(s), RankOf(s));
    b.m_board[nCleared] = c;
    return bGuarded;
}

// The promotion moves of the second-rank pawn on p: straight ahead onto an empty square, then the
// captures toward the a- and the h-file of a White man; nOut of them written into aOut.
int PromotionMoves(const TChessboard& b, int p, TMove* aOut) noexcept {
    int n = 0;
    if (b.m_board[p - 8] == EMPTY) aOut[n++] = MakeMove(p, p - 8, FIG_QUEEN);
    if (FileOf(p) > 0 && IsWhiteMan(b.m_board[p - 9]) && b.m_board[p - 9] != WHITE_KING)
        aOut[n++] = MakeMove(p, p - 9, FIG_QUEEN);
    if (FileOf(p) < 7 && IsWhiteMan(b.m_board[p - 7]) && b.m_board[p - 7] != WHITE_KING)
        aOut[n++] = MakeMove(p, p - 7, FIG_QUEEN);
    return n;
}

// White cannot take a man arriving on t: no White man but the king attacks t, and the king, if it
// stands beside t, would step into a Black guard.
[[nodiscard]] bool WhiteCannotTakeArrival(TChessboard& b, int t) noexcept {
    std::uint8_t ucEntry = 0;
    if (FindWhiteAttackerNoKing(b, FileOf(t), RankOf(t), &ucEntry)) return false;
    const int k = b.WhiteKingSquare();
    return KingDistance(k, t) != 1 || BlackGuardsWithout(b, t, k);
}

// The third-rank pawn on p gets through: beside the White king on the first rank, with both
// squares ahead held by Black and no White man to take on them; or one of its steps onto the
// second rank leaves White unable to cover the promotion square and without a check.
[[nodiscard]] bool ThirdRankPawnPromotes(TChessboard& node, int p) noexcept {
    const int kf = node.m_cWhiteKingFile, kr = node.m_cWhiteKingRank;
    if (kr == 0 && (kf - FileOf(p) == 1 || FileOf(p) - kf == 1)) {
        node.m_board[p] = EMPTY;
        bool bCovered = !IsPinnedToBlackKing(node, FileOf(p), RankOf(p));
        for (const int s : {p - 8, p - 16}) {
            std::uint8_t ucCapturer = 0;
            if (bCovered && (!IsAttackedByBlack(node, FileOf(s), RankOf(s)) ||
                             FindWhiteCapturer(node, FileOf(s), RankOf(s), &ucCapturer)))
                bCovered = false;
        }
        node.m_board[p] = BLACK_PAWN;
        if (bCovered) return true;
    }
    // The steps onto the second rank: the captures toward the a- and the h-file of a White man
    // with the square below it empty, then the straight step with both squares ahead empty.
    TMove aSteps[3];
    int n = 0;
    if (FileOf(p) > 0 && IsWhiteMan(node.m_board[p - 9]) && node.m_board[p - 9] != WHITE_KING &&
        node.m_board[p - 17] == EMPTY)
        aSteps[n++] = MakeMove(p, p - 9);
    if (FileOf(p) < 7 && IsWhiteMan(node.m_board[p - 7]) && node.m_board[p - 7] != WHITE_KING &&
        node.m_board[p - 15] == EMPTY)
        aSteps[n++] = MakeMove(p, p - 7);
    if (node.m_board[p - 8] == EMPTY && node.m_board[p - 16] == EMPTY) aSteps[n++] = MakeMove(p, p - 8);
    for (int i = 0; i < n; ++i) {
        const int t = aSteps[i].m_to;
        if (IsAttackedByWhite(node, FileOf(t), RankOf(t))) continue;
        TChessboard& child = PrepareChild(node);
        TMove step = aSteps[i];
        // A step the heuristics call hopeless is still made: the board after it is what counts.
        if (MakeBlackMove(child, step, 0) == MAKE_REFUSED) continue;
        const int q = t - 8;
        if (!IsAttackedByWhite(child, FileOf(q), RankOf(q)) && !CanWhiteManReachSquare(child, FileOf(q), RankOf(q)) &&
            !WhiteHasCheckingMove(child))
            return true;
    }
    return false;
}

}  // namespace

int FindBlackPromotionSquare(TChessboard& node) noexcept {
    if (node.m_nBlackPawns == 0) return 255;
    if (node.IsBlackInCheck()) return FindPromotingBlackPawn(node);
    TMove aMoves[3];
    for (int p = 8; p < 16; ++p) {
        if (node.m_board[p] != BLACK_PAWN) continue;
        const int n = PromotionMoves(node, p, aMoves);
        for (int i = 0; i < n; ++i) {
            if (IsBlackMoveLeavingPin(node, &aMoves[i])) continue;
            if (WhiteCannotTakeArrival(node, aMoves[i].m_to)) return p;
        }
    }
    if (node.m_nMoves <= 1) return 255;
    int p = 16;
    while (p < 24 && node.m_board[p] != BLACK_PAWN) ++p;
    if (p == 24) return 255;
    return ThirdRankPawnPromotes(node, p) ? p : 255;
}

void ScorePendingPromotionTerms(TChessboard& node, TChessboard& child, const TMove& reply,
                                const TPromotionTermSettings& settings, int& nPrimary, bool& bCheckless) noexcept {
    const int p = settings.m_nPawn;
    if (p >= 64 || reply.m_from == p) return;
    const int f = FileOf(p), r = RankOf(p);
    const bool bCheck = child.IsWhiteInCheck();
    if (child.m_board[p] == BLACK_PAWN && CanWhiteTakeOn(child, p)) {
        if (!bCheck) {
            nPrimary += !IsSquareAttackedByWhitePawn(child, f, r) && IsAttackedByBlack(child, f, r) ? 1 : 4;
        } else {
            const int k = child.WhiteKingSquare();
            if (KingDistance(k, p) == 1 && !BlackGuardsWithout(child, p, k)) nPrimary += 4;
        }
    }
    if (!settings.m_bReduced && settings.m_nNodeFlights > 1 &&
        !HasSafeWhiteCheckNoRepetition(child, settings.m_nSearchPlies)) {
        bCheckless = true;
        nPrimary -= 1;
    }
    if (reply.m_to == p - 8) {
        const bool bLeft = f > 0 && IsWhiteMan(node.m_board[p - 9]);
        const bool bRight = f < 7 && IsWhiteMan(node.m_board[p - 7]);
        if (!bLeft && !bRight) nPrimary += 1;
    }
}

}  // namespace tarnwick
