#include "engine/ordering/replies/reply_rook_safety.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/line_tests.h"
#include "core/position_tests.h"
#include "core/square_lines.h"
#include "engine/ordering/replies/reply_safe_black_attack.h"

namespace tarnwick {
namespace {

[[nodiscard]] bool IsWhiteOfficer(std::uint8_t c) noexcept {
    return c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN || c == WHITE_KNIGHT;
}

// Whether the rook's safety is weighed at all: not after a capture that wins enough, nor after one
// that leaves a White officer without its guard; a capture of a piece only while Black is not
// far ahead (by the margin) or short of officers.
[[nodiscard]] bool RookSafetyIsAsked(TChessboard& child, int nTo, std::uint8_t ucCaptured,
                                     bool bReduced) noexcept {
    const int mb = BlackMaterial(child), mw = WhiteMaterial(child);
    if ((ucCaptured == FIG_ROOK || ucCaptured == FIG_QUEEN) && mb - 5 >= mw) return false;
    if (ucCaptured != 0) {
        const std::uint8_t e = EvaluateLastBlackCapture(child);
        if (e < 64 && IsWhiteOfficer(child.m_board[e])) return false;
    }
    const int nKing = child.WhiteKingSquare(), f = FileOf(nTo), r = RankOf(nTo);
    // A rook beside the White king that only the king could take, where the king, once on the
    // rook's square, would meet a Black check it cannot simply take: the rook counts as safer.
    int nMargin = 0;
    if (!bReduced && KingDistance(nKing, nTo) == 1 && !IsAttackedByBlackExceptKing(child, f, r) &&
        !WhiteCoversSquare(child, f, r) && CanBlackAttackSquareAfterMove(child, nTo, nKing, nTo))
        nMargin = 2;
    else if (ucCaptured == 0 || ucCaptured == FIG_PAWN)
        return true;
    return nMargin + mb - 5 < mw || BlackOfficers(child) < 3;
}

}  // namespace

bool TestBackRankSquare(TChessboard& b, int nSq) noexcept {
    if (!b.IsWhiteInCheck() || nSq >= 16) return false;
    int nBack = FileOf(nSq);
    if (IsWhiteMan(b.m_board[nBack])) {
        if (nBack > 0 && IsWhiteMan(b.m_board[nBack - 1]))
            nBack -= 1;
        else if (nBack < 7 && IsWhiteMan(b.m_board[nBack + 1]))
            nBack += 1;
        else
            return false;
    }
    const int nKing = b.WhiteKingSquare();
    if (lines::SharesLineOrSquare(nKing, nBack)) return false;
    if (KingDistance(nKing, nSq) == 1 && !IsAttackedByBlack(b, FileOf(nSq), RankOf(nSq))) return false;
    const int t = b.m_lastMove.m_to & 63;
    if (!lines::SharesLineOrSquare(t, nBack)) return false;
    if (KingDistance(t, nBack) <= 1) {
        const std::uint8_t ucSaved = b.m_board[nSq];
        b.m_board[nSq] = EMPTY;
        const bool bGuarded = IsAttackedByBlack(b, FileOf(nBack), RankOf(nBack));
        b.m_board[nSq] = ucSaved;
        if (!bGuarded) return false;
    }
    if (KingDistance(nKing, nBack) > 2) return true;
    TSquareList between;
    GetKingStepSquaresBetween(nKing, nBack, between);
    for (std::size_t i = 0; i < between.m_count; ++i) {
        const int s = between.m_squares[i];
        if (!IsAttackedByBlack(b, FileOf(s), RankOf(s))) return false;
    }
    return true;
}

bool WhiteCoversSquare(const TChessboard& b, int f, int r) noexcept {
    std::uint8_t ucEntry = 0;
    return FindWhiteAttackerNoKing(b, f, r, &ucEntry);
}

bool ScoreRookSafetyTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucCaptured,
                          bool bReduced, int nPromotionSquare, int& nPrimary, int& nFine) noexcept {
    const int nFrom = reply.m_from & 63, nTo = reply.m_to & 63, f = FileOf(nTo), r = RankOf(nTo);
    if (!RookSafetyIsAsked(child, nTo, ucCaptured, bReduced)) return false;
    std::uint8_t aAttackers[kAttackerListCapacity];
    const int n = ListWhiteAttackersXray(child, f, r, aAttackers);
    if (n == 0) return false;
    // Beside a promoting pawn, a capture that leaves the checked White king shut on its back rank.
    if (ucCaptured != 0 && nPromotionSquare < 64 && n == 1 && (aAttackers[0] & ATTACKER_SQUARE_MASK) == node.WhiteKingSquare() &&
        child.IsWhiteInCheck() && TestBackRankSquare(child, nPromotionSquare))
        return false;
    std::uint8_t aDefenders[kAttackerListCapacity];
    const int nDefenders = ListBlackAttackersXray(child, f, r, aDefenders);
    const int mb = BlackMaterial(child), mw = WhiteMaterial(child);
    if (nDefenders < n) {
        // Outnumbered: the rook is lost, less so when it took a heavy piece well ahead.
        nPrimary += (ucCaptured == FIG_ROOK || ucCaptured == FIG_QUEEN) && mb >= mw && mb > 14 ? 2 : 3;
        if (child.IsWhiteInCheck()) nPrimary += node.m_nMoves > 11 ? 3 : 2;
        return true;
    }
    const std::uint8_t ucCheapest = PickLeastValuablePiece(child.m_board, n, aAttackers);
    const std::uint8_t ucTaker = ucCheapest < 64 ? node.m_board[ucCheapest] : EMPTY;
    if (ucTaker == WHITE_PAWN) {
        nPrimary += 3;
        return true;
    }
    if (ucTaker != WHITE_BISHOP && ucTaker != WHITE_KNIGHT) return false;
    // A minor piece wins the exchange: a capture beside the Black king keeps its weight, a quiet
    // move goes back.
    if (ucCaptured != 0) {
        if (KingDistance(nTo, node.BlackKingSquare()) == 1) nFine -= 1;
    } else {
        nFine += 2;
    }
    if (node.Heur & SH_DONTLETFIGUREUNBLOCK)
        for (const std::uint8_t s : node.DLFUSquares)
            if (s == nFrom) {
                nPrimary += 1;
                break;
            }
    return true;
}

}  // namespace tarnwick
