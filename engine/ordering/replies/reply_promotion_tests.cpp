#include "engine/ordering/replies/reply_promotion_tests.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"
#include "engine/search/node/node_checks.h"

namespace tarnwick {

namespace {

// The pawn on nSq may step to nTarget without exposing its king: it is not pinned, or the pin
// line runs through both squares (its king, the pawn and the target on one line).
[[nodiscard]] bool PinAllowsStep(const TChessboard& b, int nSq, int nTarget) noexcept {
    const int nKing = b.WhiteKingSquare();
    const int df = FileOf(nSq) - FileOf(nKing), dr = RankOf(nSq) - RankOf(nKing);
    const bool bOnLine = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
    if (!bOnLine || !IsPinnedToWhiteKing(b, FileOf(nSq), RankOf(nSq))) return true;
    const int tf = FileOf(nTarget) - FileOf(nKing), tr = RankOf(nTarget) - RankOf(nKing);
    return df * tr == dr * tf;  // the target lies on the king's line through the pawn
}

// Black cannot take a White man arriving on nTarget (the pawn already lifted).
[[nodiscard]] bool BlackCannotTakeOn(const TChessboard& b, int nTarget) noexcept {
    const int f = FileOf(nTarget), r = RankOf(nTarget);
    if (KingDistance(nTarget, b.BlackKingSquare()) == 1 && !IsAttackedByWhite(b, f, r)) return false;
    std::uint8_t ucEntry = 0;
    return !FindBlackAttackerNoKing(b, f, r, &ucEntry);
}

// The targets of the pawn on nSq in test order; with the White king in check (unless the check is
// disregarded) only the checker's square on the eighth rank.
template <typename F>
bool AnyTarget(const TChessboard& b, int nSq, F&& fnPasses, bool bRegardCheck = true) {
    const int f = FileOf(nSq);
    if (bRegardCheck && b.IsWhiteInCheck()) {
        const int c = b.m_cWhiteKingCheck;
        if (c >= 64 || RankOf(c) != 7 || std::abs(FileOf(c) - f) != 1) return false;
        return fnPasses(c, true);
    }
    if (b.m_board[nSq + 8] == EMPTY && fnPasses(nSq + 8, false)) return true;
    if (f > 0 && IsBlackMan(b.m_board[nSq + 7]) && b.m_board[nSq + 7] != BLACK_KING && fnPasses(nSq + 7, true))
        return true;
    return f < 7 && IsBlackMan(b.m_board[nSq + 9]) && b.m_board[nSq + 9] != BLACK_KING && fnPasses(nSq + 9, true);
}

// Black can take on the capture square nTarget, but a second White pawn guards it and, with that
// pawn lifted, Black has fewer than two unpinned attackers of it.
[[nodiscard]] bool SecondPawnHolds(TChessboard& b, int nSq, int nTarget) noexcept {
    const int f = FileOf(nTarget), r = RankOf(nTarget);
    // The second guard stands on the seventh rank two files from the pawn, beside the target.
    const int nOther = nTarget - 8 + (nTarget - 8 - nSq);
    if (nOther < 48 || nOther > 55 || std::abs(FileOf(nOther) - f) != 1 || b.m_board[nOther] != WHITE_PAWN)
        return false;
    b.m_board[nOther] = EMPTY;
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListBlackAttackersXrayUnpinned(b, f, r, aList);
    b.m_board[nOther] = WHITE_PAWN;
    return n < 2;
}

}  // namespace

bool PassesWhitePromotionTest(TChessboard& b, int nSq, bool bRegardCheck) noexcept {
    if (RankOf(nSq) != 6 || b.m_board[nSq] != WHITE_PAWN) return false;
    return AnyTarget(b, nSq, [&](int nTarget, bool bCapture) {
        if (!PinAllowsStep(b, nSq, nTarget)) return false;
        b.m_board[nSq] = EMPTY;
        const std::uint8_t ucTaken = b.m_board[nTarget];
        b.m_board[nTarget] = WHITE_QUEEN;
        bool bPasses = BlackCannotTakeOn(b, nTarget);
        b.m_board[nTarget] = ucTaken;
        if (!bPasses && bCapture) bPasses = SecondPawnHolds(b, nSq, nTarget);
        b.m_board[nSq] = WHITE_PAWN;
        return bPasses;
    }, bRegardCheck);
}

bool HasWhitePromotionPawn(TChessboard& b) noexcept {
    if (b.m_nWhitePawns == 0) return false;
    for (int s = 48; s < 56; ++s)
        if (b.m_board[s] == WHITE_PAWN && PassesWhitePromotionTest(b, s)) return true;
    return false;
}

bool HasWhitePromotionWithCheck(TChessboard& b) noexcept {
    if (b.m_nWhitePawns == 0) return false;
    const int nKing = b.BlackKingSquare();
    for (int nSq = 48; nSq < 56; ++nSq) {
        if (b.m_board[nSq] != WHITE_PAWN) continue;
        const bool bFound = AnyTarget(b, nSq, [&](int nTarget, bool) {
            if (!PinAllowsStep(b, nSq, nTarget)) return false;
            // The new queen checks along a free line from the promotion square.
            const int df = FileOf(nKing) - FileOf(nTarget), dr = RankOf(nKing) - RankOf(nTarget);
            if (!(df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) return false;
            b.m_board[nSq] = EMPTY;
            const int nStep = (dr > 0 ? 8 : (dr < 0 ? -8 : 0)) + (df > 0 ? 1 : (df < 0 ? -1 : 0));
            bool bFree = true;
            for (int s = nTarget + nStep; s != nKing && bFree; s += nStep) bFree = b.m_board[s] == EMPTY;
            bool bPasses = false;
            if (bFree) {
                const std::uint8_t ucTaken = b.m_board[nTarget];
                b.m_board[nTarget] = WHITE_QUEEN;
                bPasses = BlackCannotTakeOn(b, nTarget);
                b.m_board[nTarget] = ucTaken;
            }
            b.m_board[nSq] = WHITE_PAWN;
            return bPasses;
        });
        if (bFound) return true;
    }
    return false;
}

bool RatePromotionSquare(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (r < 5 || r > 6) return false;
    const auto BlackMan = [&](int s) { return IsBlackMan(b.m_board[s]) && b.m_board[s] != BLACK_KING; };
    const auto Safe = [&](int s) { return !CanBlackCaptureWithManRemoved(b, FileOf(s), RankOf(s), nSq); };
    if (r == 6) {
        if (b.m_board[nSq + 8] == EMPTY && PinAllowsStep(b, nSq, nSq + 8) && Safe(nSq + 8)) return true;
        if (f > 0 && BlackMan(nSq + 7) && PinAllowsStep(b, nSq, nSq + 7) && Safe(nSq + 7)) return true;
        return f < 7 && BlackMan(nSq + 9) && PinAllowsStep(b, nSq, nSq + 9) && Safe(nSq + 9);
    }
    if (b.m_board[nSq + 8] == EMPTY && b.m_board[nSq + 16] == EMPTY && PinAllowsStep(b, nSq, nSq + 8) &&
        Safe(nSq + 8) && Safe(nSq + 16))
        return true;
    if (f > 0 && BlackMan(nSq + 7) && PinAllowsStep(b, nSq, nSq + 7) && b.m_board[nSq + 15] == EMPTY &&
        Safe(nSq + 7) && Safe(nSq + 15))
        return true;
    return f < 7 && BlackMan(nSq + 9) && PinAllowsStep(b, nSq, nSq + 9) && b.m_board[nSq + 17] == EMPTY &&
           Safe(nSq + 9) && Safe(nSq + 17);
}

}  // namespace tarnwick
