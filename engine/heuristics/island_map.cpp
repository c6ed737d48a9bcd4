/*
 * Settles by geometry whether a Black pawn's move can expose its king, and asks the pin test only
 * about the cases left over.
 */
#include "engine/heuristics/island_map.h"

#include "core/pins.h"

namespace tarnwick {

bool IsBlackPawnMoveFreeOfPin(const TChessboard& node, int f, int r, int nDf) noexcept {
    const int dx = f - node.m_cBlackKingFile;
    const int dy = r - node.m_cBlackKingRank;
    const bool bLined = dx == 0 || dy == 0 || dx == dy || dx == -dy;
    if (!bLined) return true;
    // Moving along the line to the king keeps the line shut.
    if ((nDf == 0 && dx == 0) || (nDf < 0 && dx == dy) || (nDf > 0 && dx == -dy)) return true;
    // A line from the king that meets the pawn at the edge ends there, unless it runs along the
    // edge itself.
    const bool bEdgeFile = f == 0 || f == 7;
    const bool bEdgeRank = r == 0 || r == 7;
    if (bEdgeFile || bEdgeRank) {
        const bool bKingOnEdgeLine = node.BlackKingEdgeDistance() == 0 &&
                                     ((bEdgeFile && dx == 0) || (bEdgeRank && dy == 0));
        if (!bKingOnEdgeLine) return true;
    }
    return !IsPinnedToBlackKing(node, f, r);
}

}  // namespace tarnwick
