/*
 * Tells whether White can force a net material gain, by a recursive AND-OR search over alternating
 * plies. At odd plies one White move has to succeed, at even plies each Black reply that is tried
 * has to fail. The material balance travels down as a parameter and moves are made on copied
 * boards, so nothing has to be undone. The three entry points differ in goal and edge limit; at
 * the last White ply the search may fall back on the dropped-piece test.
 */
#include "engine/search/shortcuts/material_gain_searches.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "engine/search/node/black_take_after_white_move.h"
#include "engine/search/node/node_black_men.h"
#include "engine/state/run_poll.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

[[nodiscard]] constexpr int EdgeDistance(int x) noexcept { return x < 4 ? x : 7 - x; }
// The nearer edge decides: 0 on the rim, 3 on the four centre squares.
[[nodiscard]] int Centrality(int s) noexcept { return std::min(EdgeDistance(FileOf(s)), EdgeDistance(RankOf(s))); }
// The farther edge decides, so a low value means near a corner: b2 gives 1, but a4 gives 3
// although it lies on the rim.
[[nodiscard]] int Inset(int s) noexcept { return std::max(EdgeDistance(FileOf(s)), EdgeDistance(RankOf(s))); }

[[nodiscard]] bool IsOfficer(std::uint8_t c) noexcept {
    const int k = PieceKind(c);
    return k == FIG_BISHOP || k == FIG_ROOK || k == FIG_QUEEN || k == FIG_KNIGHT;
}

[[nodiscard]] bool BlackHasPieces(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights > 0;
}

[[nodiscard]] int Value(std::uint8_t c) noexcept { return c == EMPTY ? 0 : int(PieceValueTable[PieceKind(c)]); }

// After a White move: the most Black wins back at once, by a promotion from the second rank or by
// taking the dearest White man it can take.
[[nodiscard]] int CounterGain(TChessboard& child) noexcept {
    return std::max<int>(BestBlackPromotionCaptureValue(child), BestBlackCaptureValue(child));
}

// Win turns into WinAfterGain below the first White move that wins more than 1; Strip stays Strip
// all the way down.
enum class EGoal { Strip, Win, WinAfterGain };

// A stop ends the search with "no gain": it only guides the ordering of a run that then stops.
bool Search(TChessboard& node, std::uint8_t p, int nTarget, int nGained, int e, EGoal goal) {
    if (PollRunStopEvery(node)) return false;
    TMove aMoves[kListSize];
    TChessboard child;
    if (p & 1) {
        const std::uint8_t n = GenerateWhiteMoveList(node, aMoves, kListSize);
        for (std::uint8_t i = 0; i < n; ++i) {
            const std::uint8_t ucTaken = node.m_board[aMoves[i].m_to & 63];
            CopyChild(child, node);
            TMove m = aMoves[i];
            if (MakeWhiteMove(child, m) != 1) continue;
            int x = Value(ucTaken);
            // The promoting pawn is deducted: as 1 when stripping, otherwise as 3, the price Black
            // is credited with for taking a pawn on the seventh rank.
            if (m.PromotionKind() != 0) x += int(PieceValueTable[m.PromotionKind()]) - (goal == EGoal::Strip ? 1 : 3);
            const int nNow = nGained + x;
            if (goal == EGoal::Strip) {
                if (nNow >= nTarget && nNow - CounterGain(child) >= nTarget && !BlackHasPieces(child)) return true;
                if (p > 1 && Search(child, std::uint8_t(p - 1), nTarget, nNow, e, goal)) return true;
                continue;
            }
            const bool bGainDone = goal == EGoal::WinAfterGain || x > 1;
            // With target 3 and nothing gained before, a move winning 5 passes if Black can win
            // back 1, but not if he can win back 3; then the line is searched deeper while plies
            // remain.
            if (bGainDone && nNow - CounterGain(child) >= nTarget) return true;
            if (p == 1) {
                if (e >= 2 && Inset(child.BlackKingSquare()) < e && nNow >= 0 && EveryBlackReplyDropsPiece(child))
                    return true;
            } else if (Search(child, std::uint8_t(p - 1), nTarget, nNow, e, bGainDone ? EGoal::WinAfterGain : EGoal::Win)) {
                return true;
            }
        }
        return false;
    }
    const std::uint8_t n = GenerateBlackReplyList(node, aMoves, kListSize);
    bool bMade = false;
    for (std::uint8_t i = 0; i < n; ++i) {
        const int nFrom = aMoves[i].m_from & 63, nTo = aMoves[i].m_to & 63;
        // With e = 2 king steps to the rim are left out, with e = 3 those to the next ring too. A
        // step left out does not set bMade.
        if (goal != EGoal::Strip && e >= 2 && node.m_board[nFrom] == BLACK_KING && !aMoves[i].IsPass() &&
            Centrality(nTo) <= e - 2)
            continue;
        const std::uint8_t ucTaken = aMoves[i].IsPass() ? EMPTY : node.m_board[nTo];
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        bMade = true;
        int y = Value(ucTaken);
        if (goal != EGoal::Strip && ucTaken == WHITE_PAWN && RankOf(nTo) == 6) y = 3;
        if (m.PromotionKind() != 0) y += int(PieceValueTable[m.PromotionKind()]) - 1;
        if (!Search(child, std::uint8_t(p - 1), nTarget, nGained - y, e, goal)) return false;
    }
    return bMade || node.IsBlackInCheck();
}

}  // namespace

bool CanWhiteStripBlackPieces(TChessboard& node, std::uint8_t nPlies, std::int16_t sTarget, std::int16_t sGained) {
    // Zero plies must be turned away here: Search would take 0 for a Black ply and p - 1 would
    // wrap to 255. Edge limit 0 switches the king rules off.
    return nPlies >= 1 && Search(node, nPlies, sTarget, sGained, 0, EGoal::Strip);
}

bool CanWhiteWinMaterial(TChessboard& node, std::uint8_t nPlies, std::int16_t sTarget, std::int16_t sGained,
                         std::int8_t cEdgeLimit) {
    return nPlies >= 1 && Search(node, nPlies, sTarget, sGained, cEdgeLimit, EGoal::Win);
}

bool CanWhiteWinMaterialAfterGain(TChessboard& node, std::uint8_t nPlies, std::int16_t sTarget, std::int16_t sGained,
                                  std::int8_t cEdgeLimit) {
    return nPlies >= 1 && Search(node, nPlies, sTarget, sGained, cEdgeLimit, EGoal::WinAfterGain);
}

bool EveryBlackReplyDropsPiece(TChessboard& node) {
    TMove aMoves[kListSize];
    const std::uint8_t n = GenerateBlackReplyList(node, aMoves, kListSize);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        const int nFrom = aMoves[i].m_from & 63, nTo = aMoves[i].m_to & 63;
        // A king step from c3 to b3 (centrality 2 to 1) is passed over, one to c4 (still 2) is
        // tried.
        if (node.m_board[nFrom] == BLACK_KING && !aMoves[i].IsPass() && Centrality(nTo) < Centrality(nFrom)) continue;
        const bool bCapture = !aMoves[i].IsPass() && node.m_board[nTo] != EMPTY;
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        // Black without pieces fails the test as well, having none left to drop.
        if (v == MAKE_HOPELESS || bCapture || !BlackHasPieces(child) || !HasCleanWhiteCapture(child)) return false;
    }
    return true;
}

bool HasCleanWhiteCapture(TChessboard& node) {
    const std::uint8_t ucMode = node.OneColorPlayState();
    const bool bColourMode = ucMode == 1 || ucMode == 2;
    TMove aMoves[kListSize];
    std::uint8_t n = GenerateWhiteMoveList(node, aMoves, kListSize);
    // The moves are not made in this function, so illegal ones must be filtered out beforehand.
    n = FilterLegalWhiteMoves(node, aMoves, n);
    for (std::uint8_t i = 0; i < n; ++i) {
        const int s = aMoves[i].m_to & 63;
        const std::uint8_t ucTarget = node.m_board[s];
        if (!IsBlackMan(ucTarget) || !IsOfficer(ucTarget)) continue;
        // The parity of s + s / 8 is the square's colour. Mode 1 keeps odd sums, mode 2 even ones:
        // square 9 gives 10 and is passed over in mode 1.
        if (bColourMode && (((s + s / 8) ^ ucMode) & 1)) continue;
        // A pawn taking onto the last rank becomes a queen.
        if (aMoves[i].PromotionKind() != 0 && aMoves[i].PromotionKind() != FIG_QUEEN) continue;
        // Clean: no other White piece is left for Black to take; the capturer is not asked about.
        bool bClean = true;
        // The board is still the one before the capture: the from square holds the capturer and s
        // its victim, so both are left out. Pawns left hanging do not count.
        for (int t = 0; t < 64 && bClean; ++t)
            if (t != (aMoves[i].m_from & 63) && t != s && IsWhiteMan(node.m_board[t]) && IsOfficer(node.m_board[t]) &&
                CanBlackTakeAfterWhiteMove(node, t, aMoves[i]))
                bClean = false;
        if (bClean) return true;
    }
    return false;
}

}  // namespace tarnwick
