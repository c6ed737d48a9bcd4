/*
 * Looks for a White move that wins within n White moves by plain recursion over both sides. A
 * White move succeeds when the position after it passes one of two immediate win tests, or when no
 * Black reply that can be made escapes the search with n - 1.
 */
#include "engine/search/key_square_win.h"

#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/node_rook_win.h"
#include "engine/search/node_scoring.h"
#include "engine/search/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

[[nodiscard]] bool IsRunInterrupted(const TChessboard& b) noexcept {
    if (!b.m_pProblem) return false;
    const TRunStateValue run = b.m_pProblem->GetRunState();
    if (run.m_eState == RunState::Run) return false;
    // Without search data the caller counts as thread 0.
    return run.Concerns(b.m_pSearchData ? ThreadState(b).m_nThreadNumber : 0);
}

// The search; pWinMove (may be null) receives the White move that succeeded.
bool Search(TChessboard& node, std::uint16_t n, TMove* pWinMove) {
    // 1.
    if (!node.m_pSearchData || ThreadState(node).m_cKeySquare < 0 || IsRunInterrupted(node)) return false;
    // 2.
    TMove aWhite[kListSize];
    std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite, kListSize);
    if (n >= 4) nWhite = ScoreWhiteMovesByThreat(node, aWhite, nWhite);
    TChessboard child;
    TChessboard grandchild;
    // 3.
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (IsWinningQueenPosition(child) || IsKeySquareMoveDecisive(child)) {
            if (pWinMove) *pWinMove = aWhite[i];
            return true;
        }
        // On the last White move only the immediate tests count. Going on here also keeps n - 1
        // below from wrapping at 0.
        if (n <= 1) continue;
        TMove aReplies[kListSize];
        std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies, kListSize);
        if (n > 2) {
            nReplies = SortBlackRepliesByThreat(child, nReplies, aReplies);
            // 255 is a verdict and not a count: the White move is dropped.
            if (nReplies == 255) continue;
        }
        bool bMade = false;
        bool bRefuted = false;
        for (std::uint8_t j = 0; j < nReplies && !bRefuted; ++j) {
            CopyChild(grandchild, child);
            TMove r = aReplies[j];
            const std::int8_t v = MakeBlackMove(grandchild, r, 0);
            if (v == MAKE_REFUSED) continue;
            bMade = true;
            // With n = 2 a reply must pass EvaluateBlackReply and then leave White an immediate
            // win at n = 1. An interrupted search returns false, which reads as a refutation, so
            // an unfinished line never counts as won.
            bRefuted = v == MAKE_HOPELESS || (n <= 2 && EvaluateBlackReply(grandchild)) ||
                       !Search(grandchild, std::uint16_t(n - 1), nullptr);
        }
        if (bRefuted) continue;
        // If no reply could be made, check means mate and succeeds; without check it is stalemate
        // and the move fails.
        if (bMade || child.IsBlackInCheck()) {
            if (pWinMove) *pWinMove = aWhite[i];
            return true;
        }
    }
    return false;
}

}  // namespace

bool KeySquareWinSearch(TChessboard& node, std::uint16_t nMoves) { return Search(node, nMoves, nullptr); }

bool FindKeySquareWin(TChessboard& node, std::uint16_t nMoves) {
    TMove win{};
    if (!Search(node, nMoves, &win)) return false;
    // Written only on success, so a failed search leaves the thread's earlier move in place.
    ThreadState(node).m_KeySquareWinMove = win;
    return true;
}

}  // namespace tarnwick
