#include "engine/ordering/replies/reply_sea_snake_term.h"

#include "core/attacks.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"
#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

int SeaSnakeIslandStepTerm(TChessboard& node, TChessboard& child, int nFrom, int nTo) {
    if (!(node.Heur & SH_SEASNAKE) || !node.m_pSearchData) return 0;
    const int nWhiteKing = node.WhiteKingSquare();
    if (nFrom - nTo != 8 || KingDistance(nFrom, nWhiteKing) != 1) return 0;
    if (IsAttackedByBlack(node, FileOf(nFrom), RankOf(nFrom))) return 0;
    const TSearchStatePlain& td = ThreadState(node);
    const TSeaSnakeState& snake = td.m_SeaSnake;
    if (snake.m_FirstSquare > 63 || snake.m_SecondSquare > 63) return 0;
    const auto& pCache = node.m_pSearchData->m_State.m_pIslandAnalyses;
    if (!pCache) return 0;
    TSeaSnakeSquares squares;
    squares.m_aSquare[0] = snake.m_FirstSquare;
    squares.m_aSquare[1] = snake.m_SecondSquare;
    squares.m_aSquare[2] = snake.m_TargetSquare;
    squares.m_nFlag = 0;
    squares.m_nPieceCode = snake.m_ManCode;
    // The lookup may bring the entry up to date for the king square, with scratch positions of
    // its own; the child is kept as it is whatever they touch.
    const TChessboard saved = child;
    const TAnalysisEntryPtr pEntry = pCache->Find(node, snake.m_FirstSquare, snake.m_SecondSquare, &squares);
    child = saved;
    if (!pEntry || pEntry->m_aIsland[std::size_t(nFrom)] <= 0) return 0;
    if (KingDistance(nTo, nWhiteKing) == 1 && pEntry->m_aIsland[std::size_t(nTo)] >= 1) return 0;
    return -20;
}

}  // namespace tarnwick
