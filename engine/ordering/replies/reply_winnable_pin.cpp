/*
 * Rates the pinned White men standing next to the White king by putting each through a series of
 * tests and keeping the highest piece value that passes them all. The last move on the board
 * supplies the square of the Black man just moved, so both entry points expect a position in which
 * Black has just replied. They share one template, whose flag adds the demand that a slider hits
 * along the pin line.
 */
#include "engine/ordering/replies/reply_winnable_pin.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/line_tests.h"
#include "core/pins.h"
#include "core/safe_moves.h"
#include "core/types.h"
#include "engine/ordering/replies/reply_pin_rating.h"

namespace tarnwick {
namespace {

// A pinned pawn that can still move along its pin line is no loss: a push on the king's file, a
// capture up the diagonal from the king.
bool PawnKeepsMoveOnPinLine(const TChessboard& b, int s, int k) noexcept {
    const int df = FileOf(s) - FileOf(k);
    // King on e1, pawn on e2 (12): the push needs e3 (20) empty. A pawn below its king finds the
    // king or another man in the way, or an empty square to push to.
    if (df == 0) return s + 8 < 64 && b.m_board[s + 8] == EMPTY;
    // White pawns capture only up the board, so a pawn beside or below the king has no capture
    // along the line.
    if (RankOf(s) != RankOf(k) + 1) return false;
    const int f = FileOf(s) + df, r = RankOf(s) + 1;
    // King on e1 (4), pawn on f2 (13): the capture square is g3 (22). Past the edge there is no
    // square for a pinning slider, so such a pawn is passed over too.
    return f < 0 || f > 7 || r > 7 || IsBlackMan(b.m_board[f + 8 * r]);
}

// One of the direct attackers hits s along the line of the pin through the king's square.
bool SliderHitsAlongPin(const TChessboard& b, const std::uint8_t* pList, int nCount, int s, int k) noexcept {
    const bool bKingFile = FileOf(s) == FileOf(k);
    for (int i = 0; i < nCount; ++i) {
        if (pList[i] >= 64) continue;
        const std::uint8_t c = b.m_board[pList[i]];
        if (c == BLACK_QUEEN || ((c & FIG_BISHOP) && !bKingFile) || ((c & FIG_ROOK) && bKingFile)) return true;
    }
    return false;
}

template <bool bBySlider>
std::uint8_t RateWinnablePinnedMan(TChessboard& b) noexcept {
    const int k = b.WhiteKingSquare();
    const int m = b.m_lastMove.m_to;
    std::uint8_t aNeighbours[8];
    int nNeighbours = 0;
    for (int df = -1; df <= 1; ++df) {
        const int f = FileOf(k) + df;
        if (f < 0 || f > 7) continue;
        for (int dr = -1; dr <= 1; ++dr) {
            const int r = RankOf(k) + dr;
            if ((df == 0 && dr == 0) || r < 0 || r > 7) continue;
            if (IsWhiteMan(b.m_board[f + 8 * r])) aNeighbours[nNeighbours++] = std::uint8_t(f + 8 * r);
        }
    }
    std::uint8_t ucResult = 0;
    for (int i = 0; i < nNeighbours; ++i) {
        const int s = aNeighbours[i], fs = FileOf(s), rs = RankOf(s);
        const std::uint8_t x = b.m_board[s];
        if (x == WHITE_PAWN && PawnKeepsMoveOnPinLine(b, s, k)) continue;
        if (!IsWhiteManPinned(b, fs, rs)) continue;
        if (!PieceAttacksSquare(b, s, m)) continue;
        std::uint8_t ucEntry = 0;
        if (FindWhiteAttackerNoKing(b, fs, rs, &ucEntry)) continue;
        std::uint8_t aList[kAttackerListCapacity];
        const int nAttackers = ListBlackAttackersXrayUnpinned(b, fs, rs, aList);
        // One Black man takes and the second keeps the king from taking back, so a single attacker
        // wins nothing.
        if (nAttackers < 2) continue;
        if (FindWhiteAttackerNoKing(b, FileOf(m), RankOf(m), &ucEntry)) continue;
        // The king itself can take a mover beside it unless Black guards that square.
        if (KingDistance(m, k) <= 1 && !FindBlackAttacker(b, FileOf(m), RankOf(m), &ucEntry)) continue;
        int a = -1;
        for (int j = 0; j < nAttackers; ++j)
            if ((aList[j] & ATTACKER_SQUARE_MASK) != m) a = aList[j] & ATTACKER_SQUARE_MASK;
        if (a < 0) continue;
        if constexpr (bBySlider) {
            if (!SliderHitsAlongPin(b, aList, nAttackers, s, k)) continue;
        }
        // With exactly two attackers, taking the other one leaves a single hit. With three, two
        // would still remain, so the test does not apply.
        if (nAttackers == 2 && IsAttackedByWhite(b, FileOf(a), RankOf(a))) continue;
        if (CanWhiteBringAttackOnSquare(b, fs, rs)) continue;
        if (HasSafeWhiteCheck(b)) continue;
        const auto ucValue = std::uint8_t(PieceValue(x));
        if (ucValue >= ucResult) ucResult = ucValue;
    }
    return ucResult;
}

}  // namespace

std::uint8_t RateWinnablePinnedManNearWhiteKing(TChessboard& b) noexcept { return RateWinnablePinnedMan<false>(b); }

std::uint8_t RateWinnablePinnedManNearWhiteKingBySlider(TChessboard& b) noexcept {
    return RateWinnablePinnedMan<true>(b);
}

}  // namespace tarnwick
