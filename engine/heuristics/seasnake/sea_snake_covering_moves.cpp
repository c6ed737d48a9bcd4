/*
 * Extends White's move list with moves of its guarding men that leave their guard duties intact.
 * The duties come from the problem, keyed by the squares the men held at the root, so each man is
 * first traced to where it stands now. Every legal move is then tried on a child position, and one
 * duty square Black can reach but White cannot take on rejects it.
 */
#include "engine/heuristics/seasnake/sea_snake_covering_moves.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/tracked_men.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// White can take a man on nSq in the position: some attacker is free of a pin for the capture.
[[nodiscard]] bool CanWhiteTakeOn(const TChessboard& node, int nSq) noexcept {
    // With no attackers the list is empty and the answer is false, the same as when each attacker
    // carries the pin mark.
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListWhiteAttackersPinMarked(node, FileOf(nSq), RankOf(nSq), aList);
    return std::any_of(aList, aList + n, [](std::uint8_t e) { return (e & ATTACKER_PINNED) == 0; });
}

}  // namespace

int GenerateTrackedMenCoveringMoves(TChessboard& node, int nCount, TMove* pMoves) {
    const TChessProblem* pProblem = node.m_pProblem;
    if (!pProblem || !node.m_pSearchData || pProblem->m_SeaSnakeGuardDuties.empty()) return nCount;
    const auto IsListed = [&](const TMove& m) {
        return std::any_of(pMoves, pMoves + nCount, [&](const TMove& x) { return IsSameMove(x, m); });
    };
    for (const auto& [nWhiteRoot, duties] : pProblem->m_SeaSnakeGuardDuties) {
        const std::uint8_t w = TraceTrackedMan(node, nWhiteRoot);
        if (w > 63 || !IsWhiteMan(node.m_board[w])) continue;
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t n = GenerateWhiteManMoves(node, w, aMoves);
        for (std::uint8_t i = 0; i < n; ++i) {
            // The lambda reads nCount by reference, so moves appended earlier in this call count
            // as listed too; a full list skips the rest.
            if (nCount >= int(kMaxMovesPerNode) || IsListed(aMoves[i])) continue;
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            if (MakeWhiteMove(child, m) == 0) continue;
            bool bKept = true;
            for (const auto& [nBlackRoot, squares] : duties) {
                if (!bKept) break;
                // A duty lapses once its Black man has left its root square, or when the move just
                // tried captures it.
                if (TraceTrackedMan(node, nBlackRoot) != nBlackRoot || !IsBlackMan(child.m_board[nBlackRoot])) continue;
                TMove aBlack[kMaxMovesPerNode];
                const std::uint8_t nBlack = GenerateBlackManMoves(child, nBlackRoot, aBlack);
                for (const std::uint8_t q : squares) {
                    const bool bReached =
                        std::any_of(aBlack, aBlack + nBlack, [&](const TMove& b) { return b.m_to == q; });
                    // Reachability and recapture are both judged after White's move, so a man may
                    // leave its post if it, or another man, still covers the square.
                    if (bReached && !CanWhiteTakeOn(child, q)) {
                        bKept = false;
                        break;
                    }
                }
            }
            if (bKept) pMoves[nCount++] = aMoves[i];
        }
    }
    return nCount;
}

}  // namespace tarnwick
