#include "engine/search/node_scoring.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"

namespace tarnwick {

bool CanBlackTakeOnSquare(TChessboard& node, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int nKing = node.BlackKingSquare();
    if (node.IsBlackInCheck() && node.m_cBlackKingCheck != nSq) {
        if (KingDistance(nSq, nKing) != 1) return false;
        node.m_board[nKing] = EMPTY;
        const bool bCovered = IsAttackedByWhiteScan(node, f, r);
        node.m_board[nKing] = BLACK_KING;
        return !bCovered;
    }
    if (KingDistance(nSq, nKing) == 1 && !IsAttackedByWhite(node, f, r)) return true;
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(node, f, r, &ucEntry)) return true;
    const TMove& last = node.m_lastMove;
    if (node.m_board[nSq] == WHITE_PAWN && node.m_pParent && !node.WhiteToMove() && r == 3 && last.m_to == nSq &&
        last.m_from == nSq - 16) {
        for (int nSide : {-1, 1}) {
            const int pf = f + nSide;
            if (pf < 0 || pf > 7 || node.m_board[SquareOf(pf, 3)] != BLACK_PAWN) continue;
            const TMove ep = MakeMove(SquareOf(pf, 3), nSq - 8);
            if (!IsBlackMoveExposingKing(node, &ep)) return true;
        }
    }
    return false;
}

}  // namespace tarnwick
