/*
 * Judges whether a Black queen that has just moved onto a square White attacks is lost there, and
 * changes the reply's two scores accordingly. Captures that gain enough leave first with the
 * scores untouched. The rest go through a loss test that weighs White's attackers against Black's
 * unpinned defenders, and a lost queen that also gave check is charged a second time.
 */
#include "engine/ordering/replies/reply_queen_safety.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/pins.h"
#include "core/position_tests.h"

namespace tarnwick {

namespace {

[[nodiscard]] int BlackOfficerCount(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}

// With the big gain the capture made, the queen may be given: she stands where a Black pawn
// guards her, or the one White attacker leaves the square still attacked, or Black keeps a queen's
// worth over White with officers to spare.
[[nodiscard]] bool CaptureWorthTheQueen(TChessboard& child, int nTo, int mb, int mw) noexcept {
    // The bound keeps s on the board: a pawn guarding nTo stands one rank higher, at most on the
    // seventh.
    if (child.m_nBlackPawns != 0 && nTo < 48) {
        for (const int d : {7, 9}) {
            const int s = nTo + d;
            if ((d == 7 && FileOf(nTo) == 0) || (d == 9 && FileOf(nTo) == 7)) continue;
            if (child.m_board[s] == BLACK_PAWN && !IsPinnedToBlackKing(child, FileOf(s), RankOf(s)))
                return !(mb - 9 < mw + 5 || BlackOfficerCount(child) < 3 || WhiteOfficers(child) > 1);
        }
    }
    std::uint8_t aList[kAttackerListCapacity];
    if (ListWhiteAttackersXray(child, FileOf(nTo), RankOf(nTo), aList) == 1) {
        const int a = aList[0] & ATTACKER_SQUARE_MASK;
        const std::uint8_t c = child.m_board[a];
        child.m_board[a] = EMPTY;
        const bool bStill = IsAttackedByWhite(child, FileOf(nTo), RankOf(nTo));
        child.m_board[a] = c;
        if (bStill) return true;
    }
    // Example: with mb 30 and mw 15, 21 is not below 20, so three Black officers against at most
    // one White officer pass; with mb 28 they fail.
    return !(mb - 9 < mw + 5 || BlackOfficerCount(child) < 3 || WhiteOfficers(child) > 1);
}

}  // namespace

bool LastCaptureWasSignificant(const TChessboard& node) noexcept {
    // The counts are taken after the capture, so a White rook just taken no longer blocks the
    // test.
    if (node.m_nWhiteQueens + node.m_nWhiteRooks != 0 || !node.m_pParent || node.m_lastMove.IsPass()) return false;
    const std::uint8_t m = node.m_pParent->m_board[node.m_lastMove.m_to & 63];
    if (m == EMPTY) return false;
    const std::uint8_t k = m & FIG_KIND_MASK;
    if (node.m_nWhiteKnights + node.m_nWhiteBishops != 0) return k == FIG_ROOK || k == FIG_QUEEN;
    return k == FIG_BISHOP || k == FIG_KNIGHT || k == FIG_ROOK || k == FIG_QUEEN;
}

bool ScoreQueenLossTerms(TChessboard& node, TChessboard& child, int nTo, std::uint8_t ucCaptured, int& nPrimary,
                         int& nFine) noexcept {
    const int f = FileOf(nTo), r = RankOf(nTo);
    std::uint8_t aAttackers[kAttackerListCapacity];
    const int n = ListWhiteAttackers(child, f, r, aAttackers);
    if (n == 0) return false;
    const int mb = BlackMaterial(child), mw = WhiteMaterial(child);
    // With mb 30, mw 20 is a big gain and mw 21 is not.
    const bool bBigGain = mw < mb - 9;
    if (ucCaptured == FIG_QUEEN && bBigGain) return false;
    if (ucCaptured != 0 && ucCaptured != FIG_PAWN && bBigGain && CaptureWorthTheQueen(child, nTo, mb, mw)) return false;
    // The loss test.
    std::uint8_t aDefenders[kAttackerListCapacity];
    const int nListed = ListBlackAttackersXray(child, f, r, aDefenders);
    int c = 0;
    // A pinned defender cannot be relied on to take back, so it is left out.
    for (int i = 0; i < nListed; ++i) c += (aDefenders[i] & ATTACKER_PINNED) == 0;
    // A single unpinned defender does not hold against two attackers when the Black king stands
    // beside the queen.
    bool bLost = c == 0 || (c == 1 && n > 1 && KingDistance(nTo, node.BlackKingSquare()) == 1);
    // Saved before the next test, so a queen lost only to a cheaper attacker gets no extra charge
    // for checking.
    const bool bCheckStep = bLost;
    if (!bLost) bLost = HasListedPieceBelowValue(child.m_board, n, aAttackers, 8);
    if (!bLost) return false;
    // Called on child, so the capture it judges is the queen's own.
    if (node.m_ucSearchType == 2 && LastCaptureWasSignificant(child) && node.m_nBlackRooks + node.m_nBlackQueens > 1 &&
        BlackOfficerCount(node) > 2) {
        nFine += 6;
    } else {
        if (ucCaptured == FIG_QUEEN)
            nPrimary += (node.Heur & SH_FINDFORCEDMATE) ? 1 : 4;
        else
            nPrimary += 5;
    }
    // Added on top: a quiet checking move ends at primary +9 with the trait bit, otherwise at
    // primary +5 and fine +6.
    if (bCheckStep && child.IsWhiteInCheck()) {
        if (node.m_shPositionTraits & 0x02)
            nPrimary += 4;
        else
            nFine += 6;
    }
    return true;
}

}  // namespace tarnwick
