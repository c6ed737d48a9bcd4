/*
 * One man's moves are made in turn on a child copy, and the first that passes all the loss tests
 * settles the answer. For White-to-move nodes a pass or the check evasions first produce positions
 * with Black to move, and the king-zone test asks this of the pawns around the king.
 */
#include "engine/search/node/black_pawn_spare_moves.h"

#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/node/node_black_men.h"
#include "engine/search/node/node_threat.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

}  // namespace

bool BlackManHasHarmlessMove(TChessboard& node, int nSq) {
    TMove aMoves[kListSize];
    const std::uint8_t n = GenerateBlackManMoves(node, nSq, aMoves);
    // The mark bit is masked out so that a marked pawn is still recognised as a pawn.
    const bool bPawn = (node.m_board[nSq] & ~FIG_MARKED) == BLACK_PAWN;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return true;
        // The two tests on the moved man are for pieces only; a pawn's move is judged by the queen
        // and mate tests alone.
        if (!bPawn && IsQuietMoveEnPrise(child)) continue;
        if (CanWhiteTakeUncoveredBlackQueen(child)) continue;
        if (!bPawn && IsLastMovedPieceHanging(child)) continue;
        if (IsWhiteMateInOne(child)) continue;
        return true;
    }
    return false;
}

bool BlackManKeepsHarmlessMove(TChessboard& node, int nSq) {
    if (!node.WhiteToMove()) return BlackManHasHarmlessMove(node, nSq);
    TChessboard child;
    // A pass is no legal answer to a check, so only a White king out of check takes this way.
    if (!node.IsWhiteInCheck()) {
        CopyChild(child, node);
        (void)MakeWhitePass(child);
        return BlackManHasHarmlessMove(child, nSq);
    }
    TMove aMoves[kListSize];
    const std::uint8_t n = GenerateWhiteCheckEvasions(node, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        // One evasion is enough to refute: the man is captured, or it has no harmless move left.
        if (m.m_to == nSq || !BlackManHasHarmlessMove(child, nSq)) return false;
    }
    // When no evasion can be made, nothing refutes the claim and the answer is true.
    return true;
}

bool HasBlackPawnSpareMoveNearKing(TChessboard& node) {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            // A king in the corner h8 (7, 7) keeps only g7, g8 and h7; the other neighbours fall
            // off the board.
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int s = SquareOf(f, r);
            if (node.m_board[s] == BLACK_PAWN && BlackManKeepsHarmlessMove(node, s)) return true;
        }
    return false;
}

}  // namespace tarnwick
