#include "engine/search/shortcuts/key_square_win.h"

#include "core/evasions.h"
#include "core/mate_tests.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/node_rook_win.h"
#include "engine/search/node/node_scoring.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

[[nodiscard]] bool IsRunInterrupted(const TChessboard& b) noexcept {
    if (!b.m_pProblem) return false;
    const TRunStateValue run = b.m_pProblem->GetRunState();
    if (run.m_eState == RunState::Run) return false;
    return run.Concerns(b.m_pSearchData ? ThreadState(b).m_nThreadNumber : 0);
}

// The search; pWinMove (may be null) receives the White move that succeeded. bPawnGuard: the
// pawn-guard form (its own reply rater and sorter, and its own recursion). bExtended (root only):
// a move that leaves the queen facing the rook in opposition gets two more White moves below it,
// and the search goes on after such a success, so that a plain success (or the last extended one)
// is the move kept.
bool Search(TChessboard& node, std::uint16_t n, TMove* pWinMove, bool bPawnGuard, bool bExtended = false) {
    // 1.
    if (!node.m_pSearchData || ThreadState(node).m_cKeySquare < 0 || IsRunInterrupted(node)) return false;
    // 2.
    TMove aWhite[kListSize];
    std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite, kListSize);
    if (n >= 4) nWhite = ScoreWhiteMovesByThreat(node, aWhite, nWhite);
    TChessboard child;
    TChessboard grandchild;
    bool bExtendedWin = false;
    // 3.
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (IsWinningQueenPosition(child) || IsKeySquareMoveDecisive(child)) {
            if (pWinMove) *pWinMove = aWhite[i];
            return true;
        }
        const bool bOpposition = bExtended && ShouldExtendKeySquareSearch(child);
        const std::uint16_t nBelow = bOpposition ? std::uint16_t(n + 2) : std::uint16_t(n - 1);
        if (n <= 1) continue;
        TMove aReplies[kListSize];
        std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies, kListSize);
        if (n > 2) {
            nReplies = bPawnGuard ? SortBlackRepliesByThreatPawnGuard(child, nReplies, aReplies)
                                  : SortBlackRepliesByThreat(child, nReplies, aReplies);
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
            const bool bDefence = bPawnGuard ? EvaluateBlackReplyPawnGuard(grandchild) : EvaluateBlackReply(grandchild);
            bRefuted = v == MAKE_HOPELESS || (n <= 2 && bDefence) ||
                       !Search(grandchild, nBelow, nullptr, bPawnGuard);
        }
        if (bRefuted) continue;
        if (bMade || child.IsBlackInCheck()) {
            if (pWinMove) *pWinMove = aWhite[i];
            if (!bOpposition) return true;
            bExtendedWin = true;
        }
    }
    return bExtendedWin;
}

}  // namespace

bool KeySquareWinSearch(TChessboard& node, std::uint16_t nMoves) { return Search(node, nMoves, nullptr, false); }

bool FindKeySquareWin(TChessboard& node, std::uint16_t nMoves) {
    TMove win{};
    if (!Search(node, nMoves, &win, false)) return false;
    ThreadState(node).m_KeySquareWinMove = win;
    return true;
}

bool FindKeySquareWinExtended(TChessboard& node, std::uint16_t nMoves) {
    TMove win{};
    if (!Search(node, nMoves, &win, false, true)) return false;
    ThreadState(node).m_KeySquareWinMove = win;
    return true;
}

bool KeySquareWinSearchPawnGuard(TChessboard& node, std::uint16_t nMoves) { return Search(node, nMoves, nullptr, true); }

bool FindKeySquareWinPawnGuard(TChessboard& node, std::uint16_t nMoves) {
    TMove win{};
    if (!Search(node, nMoves, &win, true)) return false;
    ThreadState(node).m_KeySquareWinMove = win;
    return true;
}

bool EvaluateBlackReplyPawnGuard(TChessboard& node) noexcept {
    // EvaluateBlackReply asks nothing with side effects, so its tests and the guard test may run
    // in either order.
    if (EvaluateBlackReply(node)) return true;
    const std::uint8_t ucGuard = node.m_pSearchData ? ThreadState(node).m_KeySquarePawnGuard : 0;
    return ucGuard != 0 && !node.m_lastMove.IsPass() && node.m_lastMove.m_from == ucGuard && !IsWhiteMateInOne(node);
}

std::uint8_t SortBlackRepliesByThreatPawnGuard(TChessboard& node, std::uint8_t nCount, TMove* pMoves) noexcept {
    return SortBlackRepliesByThreat(node, nCount, pMoves, EvaluateBlackReplyPawnGuard);
}

}  // namespace tarnwick
