/*
 * Proves a short mate by playing Black's replies one at a time on copies of the node, and gives up
 * at the first reply that White cannot answer with mate.
 */
#include "engine/search/shortcuts/all_replies_mated.h"

#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/node_mate_tests.h"

namespace tarnwick {

bool IsQuickMateInTwo(TChessboard& node) {
    if (node.m_nMoves <= 1) return IsWhiteMateInOne(node);
    if (node.m_nMoves <= 3) return IsMateInTwo(node);
    TChessboard copy = node;
    // Three plies are White, Black, White: a node with nine left is asked as if it had three, and
    // its own count stays nine.
    copy.m_nMoves = 3;
    return IsMateInTwo(copy);
}

bool AllRepliesMateInTwo(TChessboard& node) {
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    bool bMade = false;
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard child = node;
        child.m_pParent = &node;
        TMove m = aReplies[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        bMade = true;
        if (!IsQuickMateInTwo(child)) return false;
    }
    // With no reply made, the check decides.
    return bMade || node.IsBlackInCheck();
}

}  // namespace tarnwick
