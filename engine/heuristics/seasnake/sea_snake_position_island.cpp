#include "engine/heuristics/seasnake/sea_snake_position_island.h"

#include <memory>

#include "core/heuristic_flags.h"
#include "engine/heuristics/seasnake/sea_snake_analysis.h"
#include "engine/heuristics/seasnake/sea_snake_released_men.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

bool IsReverse(const TMove& a, const TMove& b) noexcept {
    return !a.IsPass() && !b.IsPass() && a.PromotionKind() == 0 && b.PromotionKind() == 0 &&
           (a.m_from & 63) == (b.m_to & 63) && (a.m_to & 63) == (b.m_from & 63);
}

// The square the man on nSq stood on when the line began (moves of the line walked backwards from
// node). When the pattern was found after one of the root's first moves, the line begins after it
// and that move is not walked.
int TraceToLineStart(const TChessboard& node, int nSq, bool bSkipRootMove) noexcept {
    for (const TChessboard* p = &node; p && p->m_pParent; p = p->m_pParent) {
        if (bSkipRootMove && p->m_pParent->IsSearchRoot()) break;
        const TMove& m = p->m_lastMove;
        if (!m.IsPass() && (m.m_to & 63) == nSq) nSq = m.m_from & 63;
    }
    return nSq;
}

}  // namespace

void ResetIslandAnalyses(TChessboard& node) {
    node.m_pSearchData->m_State.m_pIslandAnalyses = std::make_shared<TAnalysisCache>(MakeSeaSnakeAnalysisFunctions());
}

TAnalysisCache& IslandAnalyses(TChessboard& node) {
    auto& p = node.m_pSearchData->m_State.m_pIslandAnalyses;
    if (!p) p = std::make_shared<TAnalysisCache>(MakeSeaSnakeAnalysisFunctions());
    return *p;
}

TSeaSnakeSquares IslandKeySquares(const TSeaSnakeState& record) noexcept {
    TSeaSnakeSquares squares;
    squares.m_aSquare[0] = record.m_FirstSquare;
    squares.m_aSquare[1] = record.m_SecondSquare;
    squares.m_aSquare[2] = record.m_TargetSquare;
    squares.m_nFlag = 0;
    squares.m_nPieceCode = record.m_ManCode;
    return squares;
}

bool IsIslandRefreshDue(const TChessboard& node, const TSeaSnakeState& record) noexcept {
    if (node.IsSearchRoot() || !node.m_pParent || !node.m_pParent->m_pParent) return false;
    const TChessboard& parent = *node.m_pParent;
    const TChessboard& grand = *parent.m_pParent;
    const TMove& last = node.m_lastMove;
    const TMove& prev = parent.m_lastMove;
    const int nLastTo = last.m_to & 63;
    if (!last.IsPass() && node.m_board[nLastTo] == BLACK_PAWN && nLastTo != record.m_FirstSquare &&
        nLastTo != record.m_SecondSquare)
        return true;
    if ((grand.m_shPositionTraits & TRAITS_SEASNAKE_FORCED) != 0) return true;
    if ((grand.Heur & SH_SEASNAKE) == 0) return true;
    if (prev.IsPass()) return false;
    const std::uint8_t ucTaken = grand.m_board[prev.m_to & 63];
    if ((node.m_shPositionTraits & TRAITS_SEASNAKE_RELEASED) != 0 && ucTaken != EMPTY) return true;
    if (grand.m_board[prev.m_from & 63] == WHITE_PAWN || ucTaken == BLACK_PAWN) return true;
    // A move of a White man that is the only guard of a square some frozen Black man could use.
    const TSearchStatePlain& td = ThreadState(node);
    const TSquareList& dutyMen = td.m_SeaSnakeDutyMen;
    return dutyMen.m_count > 0 &&
           dutyMen.Contains(std::uint8_t(TraceToLineStart(parent, prev.m_to & 63, td.m_nSeaSnakeKeyMoves > 0)));
}

TAnalysisEntryPtr ChooseIslandAnalysis(TChessboard& node, const TSeaSnakeState& record) {
    if (record.IsVoid()) return nullptr;
    TAnalysisCache& cache = IslandAnalyses(node);
    const TSeaSnakeSquares squares = IslandKeySquares(record);
    const std::uint8_t s1 = record.m_FirstSquare, s2 = record.m_SecondSquare;
    const TChessboard* pParent = node.m_pParent;
    const TMove& last = node.m_lastMove;
    // The line changed the island: a fresh build, kept only when its tempo step search found a
    // turn-back square.
    if (IsIslandRefreshDue(node, record)) (void)cache.GetOrCompute(node, s1, s2, &squares, true);
    bool bBuild = false;
    if (pParent && !last.IsPass()) {
        const std::uint8_t ucTaken = pParent->m_board[last.m_to & 63];
        const std::uint8_t k = PieceKind(ucTaken);
        bBuild = IsWhiteMan(ucTaken) && (k == FIG_BISHOP || k == FIG_ROOK || k == FIG_QUEEN || k == FIG_KNIGHT);
        if (!bBuild && record.m_bWatchedManSet && pParent->m_pParent && pParent->m_pParent->m_pParent) {
            const TChessboard& grand = *pParent->m_pParent;
            bBuild = IsReverse(grand.m_lastMove, last) && IsReverse(grand.m_pParent->m_lastMove, pParent->m_lastMove);
        }
    }
    TAnalysisEntryPtr p = bBuild ? cache.GetOrCompute(node, s1, s2, &squares) : cache.Find(node, s1, s2, &squares);
    if (p || node.IsSearchRoot() || !pParent || !pParent->m_pParent) return p;
    // A pawn on one of the piece's squares, or the king just stepped onto the square next to the
    // approach after a pawn move: the position two plies up still describes the island.
    const int nLastTo = last.m_to & 63;
    const bool bPawnOnPair = !last.IsPass() && node.m_board[nLastTo] == BLACK_PAWN && (nLastTo == s1 || nLastTo == s2);
    const int nKing = node.WhiteKingSquare();
    const bool bKingStep = nKing == s2 && (pParent->m_lastMove.m_to & 63) == s2 && !last.IsPass() &&
                           pParent->m_board[last.m_from & 63] == BLACK_PAWN;
    if (bPawnOnPair || bKingStep) return cache.Find(*pParent->m_pParent, s1, s2, &squares);
    return nullptr;
}

}  // namespace tarnwick
