/*
 * Answers questions about a node from its board, its thread's capture log and the boards held in
 * the node stack. The repetition test compares whole boards but ignores the square of the captured
 * pawn. The officer count gathers a square set, then takes off the blocked-figure squares. The
 * queen-capture test looks two positions back through the line parent. Without thread data the
 * repetition test answers false and the officer count is left unreduced.
 */
#include "engine/forcedmate/level_predicates.h"

#include <cstdlib>

#include "core/evasions.h"
#include "core/heuristic_hooks.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// The two boards agree on every square but nSkip.
[[nodiscard]] bool SameBoardBut(const TChessboard& a, const TChessboard& b, int nSkip) noexcept {
    for (int sq = 0; sq < 64; ++sq)
        if (sq != nSkip && a.m_board[sq] != b.m_board[sq]) return false;
    return true;
}

[[nodiscard]] bool HasNoCapture(const TChessboard& n) noexcept { return (n.m_ucLineState & LINE_STATE_CAPTURE_COUNTERS_MASK) == 0; }

}  // namespace

bool IsEarlyPositionRepeated(const TChessboard& node) noexcept {
    if (!node.m_pSearchData) return false;
    const unsigned nWhite = (node.m_ucLineState & LINE_STATE_WHITE_CAPTURES_MASK) >> 4;
    const unsigned nBlack = (node.m_ucLineState & LINE_STATE_BLACK_CAPTURES_MASK) >> 2;
    if (nWhite != 1 || nBlack != 0) return false;
    const TSearchStatePlain& td = ThreadState(node);
    const TCapturedMan& taken = td.m_aWhiteCaptureLog[0];
    if (taken.m_ucMan != BLACK_PAWN || taken.m_ucSquare >= 64) return false;
    const int S = taken.m_ucSquare;
    const bool bNearKing = std::abs((S & 7) - node.m_cBlackKingFile) <= 1 && std::abs((S >> 3) - node.m_cBlackKingRank) <= 1;
    // A pawn that is not next to the king counts only on squares 0 to 15, the first two ranks;
    // next to the king any rank will do.
    if (!bNearKing && S >= 16) return false;
    if (td.m_pRootNode && SameBoardBut(node, *td.m_pRootNode, S)) return true;
    const int R = node.m_nRootMoves, D = R - int(node.m_nMoves);
    // A position with n plies left sits in stack slot n + 1. With R = 12 and 8 plies left, D is 4:
    // slots 11 and 9 are compared, and at six played plies the loop gives up because the line is
    // not that long.
    for (int nPlayed = 2; nPlayed <= 6; nPlayed += 2) {
        if (D < nPlayed || R - nPlayed + 1 < 0) return false;
        const TChessboard& early = node.m_pSearchData->StackNode(R - nPlayed + 1);
        if (HasNoCapture(early) && SameBoardBut(node, early, S)) return true;
    }
    return false;
}

void CollectInnerSquaresOfPiece(const TChessboard& node, TSquareList64& set, std::uint8_t ucPiece) noexcept {
    for (int sq = 0; sq < 64; ++sq) {
        const int f = sq & 7, r = sq >> 3;
        if (node.m_board[sq] == ucPiece && f >= 1 && f <= 6 && r >= 1 && r <= 6) (void)set.Add(std::uint8_t(sq));
    }
}

std::uint8_t CountUnlistedInnerBlackPieces(const TChessboard& node) noexcept {
    TSquareList64 set{};
    for (const std::uint8_t c : {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT}) CollectInnerSquaresOfPiece(node, set, c);
    int n = int(set.Size());
    // The count byte is read as signed, so 255 becomes -1 and no slot is read; the loop below also
    // stops at eight slots.
    const int nSlots = node.m_pSearchData ? int(std::int8_t(ThreadState(node).m_DLFU.m_ucCount)) : 0;
    for (int i = 0; i < nSlots && i < 8; ++i)
        if (set.Contains(node.DLFUSquares[i])) --n;
    return std::uint8_t(n);
}

bool CanSomeBlackPieceMove(TChessboard& node) noexcept {
    if (node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights == 0) return false;
    for (int sq = 0; sq < 64; ++sq)
        // Officers only: the marked pawn's code lies above the bishop's too.
        if (const std::uint8_t c = node.m_board[sq];
            (c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) && CanBlackManMove(node, sq & 7, sq >> 3))
            return true;
    return false;
}

const TChessboard* LineParentOf(const TChessboard& node) noexcept {
    const TChessProblem* pProblem = node.m_pProblem;
    if (node.IsSearchRoot() && pProblem && pProblem->m_bLaterPositionRun && pProblem->m_pLineParent)
        return pProblem->m_pLineParent;
    return node.m_pParent;
}

bool IsQueenCaptureProbeDue(const TChessboard& node) noexcept {
    const TChessboard* pAfter = LineParentOf(node);
    // The move under test lies between two boards: the line parent records it and shows the
    // position after it, and that node's own parent shows the board before the capture.
    if (!pAfter || !pAfter->m_pParent) return false;
    const TChessboard& before = *pAfter->m_pParent;
    const int nTo = pAfter->m_lastMove.m_to;
    if (nTo >= 64 || before.m_board[nTo] != BLACK_QUEEN) return false;
    // The queen's origin is traced only when the line is long enough to hold a promotion.
    if (int(node.m_nRootMoves) - int(node.m_nMoves) > 2 && before.CameFromBlackPawn(nTo)) return false;
    return true;
}

}  // namespace tarnwick
