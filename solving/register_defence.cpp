#include "solving/register_defence.h"

#include <algorithm>

#include "engine/search/main/find_mate.h"
#include "solving/longest_defence.h"
#include "solving/short_mate_probes.h"
#include "solving/user_moves.h"

namespace tarnwick {

namespace {

// The deepest stage of the elimination searches (plies).
constexpr int kDeepestStage = 13;

int KnownMatePlies(const TRegisterReplies& known, const TMove& move) noexcept {
    for (std::size_t i = 0; i < known.m_vReplies.size(); ++i)
        if (IsSameMove(known.m_vReplies[i], move)) return known.m_vMatePlies[i];
    return 0;
}

}  // namespace

TRegisterReplies ReadRegisterReplies(const TChessboard& node, const TAggregatedTemporaryChessboardRegister& reg) {
    TRegisterReplies known;
    if (node.WhiteToMove() || node.m_nMoves < 2 || reg.HashSize() == 0) return known;
    const int nChildPlies = int(node.m_nMoves) - 1;
    for (const TMove& reply : GuiLegalMoves(node)) {
        TChessboard after;
        if (!MakeGuiMove(node, reply, after)) continue;
        int nMate = 0;
        // The register knows boards: a position with a castling right or an en-passant capture
        // open, or one of the one-colour play, is not the position it stored.
        if (after.OneColorPlayState() == 0 && BoardIdentifiesPosition(after)) {
            const std::int16_t m = reg.FindShortestMate(std::uint16_t(nChildPlies), after.m_board, 0, 0);
            if (m > 0 && m <= nChildPlies) nMate = m;
        }
        known.m_vReplies.push_back(reply);
        known.m_vMatePlies.push_back(nMate);
    }
    return known;
}

bool IsMateKnownAfterBlackMove(const TRegisterReplies& known, const TMove& move) noexcept {
    return KnownMatePlies(known, move) > 0;
}

bool AreAllRepliesProvedMated(const TChessboard& node, const TRegisterReplies& known) {
    if (node.WhiteToMove() || node.m_nMoves <= 2) return false;
    const int nChildPlies = int(node.m_nMoves) - 1;
    const std::vector<TMove> vReplies = GuiLegalMoves(node);
    if (vReplies.empty()) return false;   // mate or stalemate on the board: nothing to defend
    for (const TMove& reply : vReplies) {
        if (KnownMatePlies(known, reply) > 0) continue;
        TChessboard after;
        if (!MakeGuiMove(node, reply, after)) return false;
        bool bMated = false;
        for (int k = 1; k <= 3 && 2 * k - 1 <= nChildPlies && !bMated; ++k) bMated = IsQuickMateWithin(after, k);
        if (!bMated) return false;
    }
    return true;
}

TEliminatedDefence FindDefenceByElimination(const TChessboard& node, const TRegisterReplies* pKnown,
                                            const std::atomic<bool>* pStop) {
    TEliminatedDefence result;
    if (node.WhiteToMove() || node.m_nMoves < 2) return result;
    const std::vector<TMove> vReplies = GuiLegalMoves(node);
    if (vReplies.empty()) return result;
    std::vector<std::size_t> vLeft(vReplies.size());
    for (std::size_t i = 0; i < vLeft.size(); ++i) vLeft[i] = i;
    const int nDeepest = std::min(int(node.m_nMoves) - 1, kDeepestStage);
    // Stages 1, 3, ..., nDeepest, then the register (written 0 here).
    for (int w = 1; vLeft.size() > 1; w = (w == 0 ? -1 : w == nDeepest ? 0 : w + 2)) {
        if (w < 0) break;
        bool bRegisterHit = false;
        std::vector<std::size_t> vKept;
        for (std::size_t k = 0; k < vLeft.size(); ++k) {
            const std::size_t i = vLeft[k];
            TChessboard after;
            bool bMated = false;
            if (!MakeGuiMove(node, vReplies[i], after)) {
                bMated = true;   // not a legal move after all
            } else if (w == 0) {
                bMated = pKnown && IsMateKnownAfterBlackMove(*pKnown, vReplies[i]);
                bRegisterHit = bRegisterHit || bMated;
            } else if (w <= 9 && IsQuickMateWithin(after, (w + 1) / 2)) {
                bMated = true;
            } else if (w > 3) {
                // Undecided (stopped) keeps the reply.
                bMated = MatesWithin(after, (w + 1) / 2, pStop).value_or(false);
            }
            if (!bMated) vKept.push_back(i);
            // The last reply standing is the answer: never strike out every reply.
            if (vKept.empty() && k + 1 == vLeft.size()) vKept.push_back(i);
        }
        vLeft = std::move(vKept);
        if (w == 0) result.m_bRegisterSilent = !bRegisterHit;
    }
    result.m_move = vReplies[vLeft.front()];
    return result;
}

}  // namespace tarnwick
