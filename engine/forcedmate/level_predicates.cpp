#include "engine/forcedmate/level_predicates.h"

#include "core/evasions.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {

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
    const int nSlots = node.m_pSearchData ? int(std::int8_t(ThreadState(node).m_ucDLFUCount)) : 0;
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

}  // namespace tarnwick
