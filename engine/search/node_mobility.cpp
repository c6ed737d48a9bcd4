#include "engine/search/node_mobility.h"

#include "core/checking_moves.h"

namespace tarnwick {

bool HasSingleBlockerToBlackKing(const TChessboard& b, int nSq) noexcept {
    const int nKing = b.BlackKingSquare();
    if (!geom::SharesLine(nSq, nKing)) return false;
    const bool bDiagonal = geom::SharesDiagonal(nSq, nKing);
    const std::uint8_t ucMan = b.m_board[nSq];
    if (bDiagonal ? !IsWhiteDiagonalSlider(ucMan) : !IsWhiteLineSlider(ucMan)) return false;
    const int nStep = geom::StepTowards(nSq, nKing);
    int s = nSq + nStep;
    while (s != nKing && b.m_board[s] == EMPTY) s += nStep;
    if (s == nKing) return false;  // nothing between: that is a check, not a blocker
    const std::uint8_t ucBlocker = b.m_board[s];
    if (bDiagonal ? IsBlackDiagonalSlider(ucBlocker) : IsBlackLineSlider(ucBlocker)) return false;
    return geom::IsClear(b.m_board, s, nKing);
}

}  // namespace tarnwick
