/*
 * A chain of cheap tests on move count, kings, queen and material narrows the node to one pattern,
 * and only then is a pass child built to look for a safe queen move. The result is kept in the
 * thread's state, where a square already set makes later calls return at once.
 */
#include "engine/search/node/first_reply_key_square.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/heuristic_flags.h"
#include "core/mate_tests.h"
#include "core/safe_moves.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

void SetFirstReplyKeySquare(TChessboard& node) noexcept {
    // The move count falls by one per ply: with 5 at the root, only a node holding 4 goes on.
    if (!node.m_pSearchData || node.m_nMoves + 1 != node.m_nRootMoves || !node.m_pParent) return;
    TSearchStatePlain& td = ThreadState(node);
    if (td.m_cKeySquare >= 0 || (node.Heur & SH_USEBLOCKBLACKPAWNSLEVEL) || node.IsBlackInCheck()) return;
    const int K = node.BlackKingSquare(), W = node.WhiteKingSquare();
    const int kf = FileOf(K), kr = RankOf(K);
    if (std::max(std::abs(kf - FileOf(W)), std::abs(kr - RankOf(W))) != 2) return;
    const int q = node.m_lastMove.m_to;
    if (q >= 64 || node.m_board[q] != WHITE_QUEEN) return;
    const int df = FileOf(q) - kf, dr = RankOf(q) - kr;
    if (std::abs(df) != 3 || std::abs(dr) != 3) return;
    // The queen is already known to be on the board, so a total of 1 means White has no other
    // piece.
    if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights != 1) return;
    if (node.m_nBlackRooks != 1 || node.m_nBlackQueens || node.m_nBlackBishops || node.m_nBlackKnights) return;
    // Both differences are 3 or -3, so each step is 1 or -1. King c3 and queen f6 give steps of 1,
    // the rook's square d4 and the empty square e5. Both lie between two board squares and need no
    // range test.
    const int sf = df / 3, sr = dr / 3;
    const int nRook = SquareOf(kf + sf, kr + sr), nBeyond = SquareOf(kf + 2 * sf, kr + 2 * sr);
    if (node.m_board[nRook] != BLACK_ROOK || node.m_board[nBeyond] != EMPTY) return;
    std::uint8_t ucTaker = 0;
    // After the material tests only a pawn can still be found here, as the rook stands diagonally
    // to the queen.
    if (FindBlackAttackerNoKing(node, FileOf(q), RankOf(q), &ucTaker)) return;
    TChessboard& pass = node.m_pSearchData->StackNode(node.m_nMoves);
    MakeBlackPassChild(node, pass);
    // Squares 0 to 63 fit the signed byte, which leaves negative values to mean that none is set.
    if (HasSafeMove2(pass, q, 0)) td.m_cKeySquare = std::int8_t(q);
}

}  // namespace tarnwick
