#include "engine/search/main/white_node_side.h"

#include <algorithm>

#include "core/board_queries.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsInnerSquare(int nSq) noexcept {
    const int f = nSq & 7, r = nSq >> 3;
    return f > 0 && f < 7 && r > 0 && r < 7;
}

[[nodiscard]] int SquareColour(int nSq) noexcept { return (nSq + nSq / 8) & 1; }

// Black's king move last took it from an inner square to the edge of a board with no queen or
// rook, one Black bishop against at most one White bishop of the other colour, and the king has
// no flight square now. node is the position after that move or after White's answer to it.
bool HasKingReachedEdgeForRetry(TChessboard& node, const TMove& last) {
    if (last.IsPass() || node.m_board[last.m_to & 63] != BLACK_KING) return false;
    if (!IsInnerSquare(last.m_from) || IsInnerSquare(last.m_to)) return false;
    if (node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks != 0) return false;
    const bool bOneBishop = node.m_nBlackBishops == 1 && node.m_nBlackKnights == 0;
    const bool bHidden = node.m_nBlackBishops == 0 && node.m_nBlackKnights == 0 && (node.Heur & SH_ONECOLORPLAYPOSSIBLE) &&
                         node.OneColorPlayState() != 0;
    if (!bOneBishop && !bHidden) return false;
    if (node.m_nWhiteBishops > 1 || !node.m_bWhitePieceSquaresValid) return false;
    if (node.m_nWhiteBishops == 1 && node.m_nBlackBishops == 1) {
        int nBlackBishop = -1;
        for (int sq = 0; sq < 64; ++sq)
            if (node.m_board[sq] == BLACK_BISHOP) nBlackBishop = sq;
        if (nBlackBishop >= 0 && SquareColour(nBlackBishop) == SquareColour(node.m_whiteBishopSquares[0])) return false;
    }
    return !BlackKingHasFlightSquare(node, node.m_cBlackKingFile, node.m_cBlackKingRank);
}

}  // namespace

bool ShouldTryKingKeptOnEdge(TChessboard& node) {
    if (!node.m_pSearchData || !ThreadState(node).m_bKingOnEdgeRetry || !node.m_pParent) return false;
    return HasKingReachedEdgeForRetry(node, node.m_lastMove);
}

bool IsKingPawnSpecialCase(TChessboard& child) {
    if (!child.m_pSearchData || !ThreadState(child).m_bKingOnEdgeRetry) return false;
    const TChessboard* pNode = child.m_pParent;
    if (!pNode || !pNode->m_pParent) return false;
    const TMove& black = pNode->m_lastMove;
    const TMove& white = child.m_lastMove;
    const int nBlackKing = child.BlackKingSquare();
    if (!black.IsPass() && pNode->m_board[black.m_to & 63] == BLACK_KING && IsInnerSquare(black.m_from) &&
        !white.IsPass()) {
        // The White king steps under a Black pawn on the first rank, closing in to opposition.
        const int t = white.m_to & 63;
        if (child.m_board[t] == WHITE_KING && RankOf(t) == 0 && child.m_board[t + 8] == BLACK_PAWN &&
            KingDistance(t, nBlackKing) == 2 && KingDistance(white.m_from & 63, nBlackKing) > 2 &&
            !BlackKingHasFlightSquare(child, child.m_cBlackKingFile, child.m_cBlackKingRank))
            return true;
    }
    return HasKingReachedEdgeForRetry(child, black);
}

TSearchResult FindMateWithKingKeptOnEdge(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    const std::uint8_t bStrict = td.m_bStrictKingOnEdge;
    node.Heur |= SH_KEEPKINGONTHEEDGE;
    if (node.m_nWhiteQueens + node.m_nWhiteRooks == 0 && node.m_nWhiteKnights + node.m_nWhiteBishops <= 2) {
        TSquareList neighbours;
        if (CollectBlackKingNeighbourInfo(node, neighbours)) node.Heur |= SH_AREKINGSNEAR;
    }
    td.m_bStrictKingOnEdge = 1;
    node.HeurParams = ComputeHeurParams(node);
    ++td.m_nKingOnEdgeRetryNesting;
    // Restored on every way out, an exception included.
    struct TRestore {
        TChessboard& m_node;
        TSearchStatePlain& m_td;
        std::uint32_t m_uHeur, m_uParams;
        std::uint8_t m_bStrict;
        ~TRestore() {
            --m_td.m_nKingOnEdgeRetryNesting;
            m_node.Heur = m_uHeur;
            m_node.HeurParams = m_uParams;
            m_td.m_bStrictKingOnEdge = m_bStrict;
        }
    } restore{node, td, uHeur, uParams, bStrict};
    // Only a mate counts: it is a mate under any heuristic, while a failure holds under this one.
    const TSearchResult r = FindMate(node, true);
    return r >= 1 && r <= 0x7F ? r : RESULT_NO_MATE;
}

int AddPreferredSecondMovesToFront(TChessboard& node, TMove* pMoves, int nCount, const std::set<TMove, TMoveOrder>& preferred) {
    if (preferred.empty()) return nCount;
    TMove aLegal[kMoveListCapacity + 8];
    const int nLegal = GenerateAllWhiteMoves(node, aLegal);
    for (const TMove& m : preferred) {
        if (std::any_of(pMoves, pMoves + nCount, [&](const TMove& x) { return IsSameMove(x, m); })) continue;
        const TMove* pLegal = std::find_if(aLegal, aLegal + nLegal, [&](const TMove& x) { return IsSameMove(x, m); });
        if (pLegal == aLegal + nLegal) continue;
        TChessboard& child = PrepareChild(node);
        TMove made = *pLegal;
        if (!MakeWhiteMove(child, made)) continue;
        std::copy_backward(pMoves, pMoves + nCount, pMoves + nCount + 1);
        pMoves[0] = *pLegal;
        ++nCount;
    }
    return nCount;
}

void MoveZugzwangTriangleMovesToFront(TMove* pMoves, int nCount, const TMove* pQueenMoves, int nQueenMoves) {
    for (int i = 1; i < nCount; ++i) {
        const bool bQueenMove = std::any_of(pQueenMoves, pQueenMoves + nQueenMoves, [&](const TMove& q) {
            return q.m_from == pMoves[i].m_from && q.m_to == pMoves[i].m_to && q.m_promotion == pMoves[i].m_promotion;
        });
        if (bQueenMove) std::rotate(pMoves, pMoves + i, pMoves + i + 1);
    }
}

void MoveZugzwangTriangleMovesToFront(TChessboard& node, TMove* pMoves, int nCount) {
    if (nCount < 2 || !node.m_pSearchData || !ThreadState(node).m_bZugzwangPattern) return;
    const TSpecialHeuristicsHooks& hooks = SpecialHeuristicsHooks();
    if (!hooks.fnMatchesZugzwangPattern || !hooks.fnZugzwangTriangleMoves || !hooks.fnMatchesZugzwangPattern(node)) return;
    TMove aQueen[kMaxMovesPerNode];
    const int nQueen = hooks.fnZugzwangTriangleMoves(node, aQueen);
    MoveZugzwangTriangleMovesToFront(pMoves, nCount, aQueen, nQueen);
}

}  // namespace tarnwick
