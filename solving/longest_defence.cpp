#include "solving/longest_defence.h"

#include <string>

#include "core/fen.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "solving/short_mate_probes.h"
#include "solving/stoppable_solve.h"
#include "solving/user_moves.h"

namespace tarnwick {

std::optional<bool> MatesWithin(const TChessboard& child, int nMoves, const std::atomic<bool>* pStop) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    // The FEN carries castling and en-passant rights as the line left them.
    if (!SetUpProblemFromFen(problem, history, GetFENString(child, false), nMoves, sError)) return std::nullopt;
    const TSolveOutcome outcome = SolveProblemStoppable(problem, TSolveRequest{false, 1}, pStop);
    if (outcome.m_eCompletion != TSearchCompletion::Complete) return std::nullopt;
    return !outcome.m_vKeys.empty();
}

TLongestDefence FindLongestDefence(const TChessboard& node, const std::atomic<bool>* pStop) {
    TLongestDefence result;
    if (node.WhiteToMove() || node.m_nMoves < 2) return result;
    const int nMostMoves = int(node.m_nMoves) / 2;
    const std::vector<TMove> vReplies = GuiLegalMoves(node);
    result.m_nLegalReplies = int(vReplies.size());
    for (const TMove& reply : vReplies) {
        TChessboard child;
        if (!MakeGuiMove(node, reply, child)) continue;
        if (IsCheckmated(child)) continue;   // White is mated: not a reply of a lost position
        int nMate = 0;
        for (int k = 1; k <= nMostMoves && nMate == 0; ++k) {
            // A quick exact check that finds the mate spares the search of this length.
            if (IsQuickMateWithin(child, k)) {
                nMate = k;
                break;
            }
            const std::optional<bool> o = MatesWithin(child, k, pStop);
            if (!o) return result;   // stopped or failed: undecided
            if (*o) nMate = k;
        }
        if (nMate == 0) {
            // Not lost after all: this reply refutes.
            result.m_vBest = {reply};
            result.m_nMateMoves = 0;
            result.m_bComplete = true;
            return result;
        }
        if (nMate > result.m_nMateMoves) {
            result.m_nMateMoves = nMate;
            result.m_vBest.clear();
        }
        if (nMate == result.m_nMateMoves) result.m_vBest.push_back(reply);
    }
    result.m_bComplete = true;
    return result;
}

}  // namespace tarnwick
