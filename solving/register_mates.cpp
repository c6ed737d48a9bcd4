#include "solving/register_mates.h"

#include <algorithm>

#include "engine/search/main/find_mate.h"
#include "solving/user_moves.h"

namespace tarnwick {

namespace {

// The least d (odd plies, 1 for a mate at once) within which the move is proved to mate by
// the register; 0 when it is not.
int RegisterMateDepth(const TChessboard& root, const TMove& move, int nPlies,
                      const TAggregatedTemporaryChessboardRegister& reg) {
    TChessboard after;
    if (!MakeGuiMove(root, move, after)) return 0;
    const std::vector<TMove> vReplies = GuiLegalMoves(after);
    if (vReplies.empty()) return IsCheckmated(after) ? 1 : 0;   // mate at once, or stalemate
    int nWorst = 1;   // the longest of the replies' proved mates (plies)
    for (const TMove& reply : vReplies) {
        TChessboard next;
        if (!MakeGuiMove(after, reply, next)) return 0;
        if (!BoardIdentifiesPosition(next) || IsCheckmated(next)) return 0;
        // The least mate length the main store proves (heuristics 0: the sub-registers are not read).
        const std::int16_t m = reg.FindShortestMate(std::uint16_t(nPlies - 2), next.m_board, 0, 0);
        if (m <= 0) return 0;
        nWorst = std::max<int>(nWorst, m);
    }
    return nWorst + 2;
}

}  // namespace

TRegisterKeys MatingMovesFromRegister(const TChessboard& root, const TAggregatedTemporaryChessboardRegister& reg) {
    TRegisterKeys result;
    const int nPlies = int(root.m_nMoves);
    if (!root.WhiteToMove() || nPlies < 3) return result;
    std::vector<std::pair<int, TMove>> vFound;
    for (const TMove& move : GuiLegalMoves(root))
        if (const int d = RegisterMateDepth(root, move, nPlies, reg); d >= 1 && d <= nPlies) vFound.emplace_back(d, move);
    std::stable_sort(vFound.begin(), vFound.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, move] : vFound) {
        result.m_vKeys.push_back(move);
        result.m_vMoves.push_back((d + 1) / 2);
    }
    return result;
}

}  // namespace tarnwick
