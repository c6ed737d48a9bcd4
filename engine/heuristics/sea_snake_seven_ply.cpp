/*
 * Proves a short mate by trial: White moves are tried in turn, the Black replies to each are made
 * one by one, and PlainMateCheck must confirm a mate after the legal ones. The first White move
 * that passes is returned.
 */
#include "engine/heuristics/sea_snake_seven_ply.h"

#include <algorithm>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/plain_mate_check.h"

namespace tarnwick {

bool FindMateWithinSevenPlies(TChessboard& node, TMove& mateMove) {
    if (node.m_nMoves < 1) return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    TChessboard child, grand;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
        bool bMates = true, bMade = false;
        for (std::uint8_t k = 0; k < nReplies && bMates; ++k) {
            CopyChild(grand, child);
            TMove r = aReplies[k];
            const std::int8_t v = MakeBlackMove(grand, r, 0);
            if (v == MAKE_REFUSED) continue;
            bMade = true;
            // A hopeless mark is no proof: the reply counts as an escape.
            if (v != MAKE_DONE || child.m_nMoves < 2 || !PlainMateCheck(grand)) bMates = false;
        }
        // No legal reply and no check is stalemate, so when no reply could be made the move needs
        // Black to be in check.
        if (bMates && (bMade || child.IsBlackInCheck())) {
            mateMove = aMoves[i];
            return true;
        }
    }
    return false;
}

}  // namespace tarnwick
