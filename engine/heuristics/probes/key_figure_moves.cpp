/*
 * Filters White's checks down to those that leave Black nothing but shuffling moves. Black's last
 * move before the check is the reference: a reply passes if it takes that move back, or if another
 * move lands on the square just vacated and Black is then short of useful moves. The generator is
 * reached through a hook that first asks whether a key figure exists.
 */
#include "engine/heuristics/probes/key_figure_moves.h"

#include "core/checking_moves.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/heuristics/positions/sea_snake_zugzwang.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/key_white_figure.h"

namespace tarnwick {

namespace {

// Black's reply r to White's check (the position after it is reply, White to move) is one the key
// figure's shuffle allows; black = Black's last move before the check.
bool IsShuffleReply(TChessboard& reply, const TMove& r, const TMove& black, bool bSeaSnake) {
    // If Black last played a8-a7, the reply a7-a8 belongs here, and it counts only while the
    // position it gives repeats no ancestor.
    if (r.m_from == black.m_to && r.m_to == black.m_from)
        return FindRepeatedAncestor(reply, reply.m_nRootMoves) == nullptr;
    // Any other reply must land on the vacated square with more than one ply left. The sea-snake
    // flag raises the yardstick from mate in one to mate in two.
    if (r.m_to != black.m_from || reply.m_nMoves <= 1) return false;
    return bSeaSnake ? HasBlackPieceMoveAvoidingMateInTwo(reply) == 0 : !HasBlackPieceMoveAvoidingMateInOne(reply);
}

// Every reply the make-move lets through after the check is a shuffle reply.
bool LeavesOnlyShuffleReplies(TChessboard& check, const TMove& black, bool bSeaSnake) {
    TMove aReplies[kMoveListCapacity + 1];
    int n = GenerateAllBlackReplies(check, aReplies);
    if (!check.IsBlackInCheck() && check.OneColorPlayState() != 0)
        aReplies[n++] = MakeMove(check.BlackKingSquare(), check.BlackKingSquare());
    for (int i = 0; i < n; ++i) {
        TChessboard& reply = PrepareChild(check);
        TMove r = aReplies[i];
        const std::int8_t v = MakeBlackMove(reply, r, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS || !IsShuffleReply(reply, r, black, bSeaSnake)) return false;
    }
    // A check with no playable reply, a mate for instance, gets here as well and is accepted.
    return true;
}

}  // namespace

int GenerateKeyFigureCheckingMoves(TChessboard& node, TMove* pMoves) {
    // Without a parent there is no preceding Black move to measure the replies against.
    if (!node.m_pParent) return 0;
    const TMove black = node.m_lastMove;
    const bool bSeaSnake = (node.Heur & SH_SEASNAKE) != 0;
    TMove aChecks[kMoveListCapacity];
    const int nChecks = GenerateWhiteCheckingMoves(node, aChecks);
    int nOut = 0;
    for (int i = 0; i < nChecks && nOut < kMoveListCapacity; ++i) {
        TChessboard& check = PrepareChild(node);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(check, m)) continue;
        // The untouched list entry is stored, not m, which was handed to the move maker. The
        // caller's array needs room for kMoveListCapacity moves.
        if (LeavesOnlyShuffleReplies(check, black, bSeaSnake)) pMoves[nOut++] = aChecks[i];
    }
    return nOut;
}

void InstallKeyFigureHooks() noexcept {
    SpecialHeuristicsHooks().fnKeyFigureCheckingMoves = [](TChessboard& node, TMove* pMoves) -> int {
        // The answer -1 means that there is no key figure, while 0 means that there is one but no
        // check qualifies.
        if (FindKeyWhiteFigure(node).m_ucSquare > 63) return -1;
        return GenerateKeyFigureCheckingMoves(node, pMoves);
    };
}

}  // namespace tarnwick
