/*
 * Searches chains of White checks by making each check and each Black reply on board copies.
 * ListSafeWhiteChecksNoRepetition supplies the candidate checks, and CanWhiteKeepChecking calls
 * itself with one move less after each reply. The last two functions first play a given Black
 * reply and then ask about White's checks from there.
 */
#include "engine/search/shortcuts/safe_check_sequences.h"

#include "core/checking_moves.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/safe_moves.h"
#include "engine/search/node/node_checks.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// The limit handed to the repetition test: the problem's plies when a problem is attached, else
// the root's.
[[nodiscard]] std::uint16_t SearchPlies(const TChessboard& node) noexcept {
    return node.m_pProblem ? std::uint16_t(node.m_pProblem->m_nSearchPlies) : node.m_nRootMoves;
}

}  // namespace

std::uint8_t ListSafeWhiteChecksNoRepetition(TChessboard& node, TMove* pOut) {
    if (!node.WhiteToMove()) return ListSafeChecks(node, pOut);
    TMove aMoves[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(node, aMoves);
    const std::uint16_t nPlies = SearchPlies(node);
    std::uint8_t k = 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (RepeatsEarlierPosition(child, nPlies)) continue;
        if (!IsSafeCheck(child, m.m_to)) continue;
        // The make call works on the copy m; the caller receives the entry as the generator wrote
        // it.
        pOut[k++] = aMoves[i];
    }
    return k;
}

bool CanWhiteKeepChecking(TChessboard& node, std::uint16_t nMoves) {
    // 1-3.
    if (nMoves == 0) return false;
    if (nMoves < 3 && IsWhiteMateInOne(node)) return true;
    // The last move of the chain: one safe check is enough and no reply is examined. A call with 3
    // thus reaches this line two checks and two replies deeper.
    if (nMoves == 1) return HasSafeWhiteCheckNoRepetition(node, SearchPlies(node));
    // 4.
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = ListSafeWhiteChecksNoRepetition(node, aChecks);
    const std::uint16_t nPlies = SearchPlies(node);
    TChessboard child;
    TChessboard grandchild;
    // 5.
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t r = GenerateBlackReplyList(child, aReplies, int(kMaxMovesPerNode));
        bool bLegal = false;
        bool bFails = false;
        for (std::uint8_t j = 0; j < r && !bFails; ++j) {
            CopyChild(grandchild, child);
            TMove reply = aReplies[j];
            const std::int8_t v = MakeBlackMove(grandchild, reply, 0);
            if (v == MAKE_REFUSED) continue;
            bLegal = true;
            // The recursion stands last, so a hopeless reply or a repetition ends the test before
            // a deeper search starts. One failing reply rejects this check, and the next one is
            // tried.
            bFails = v == MAKE_HOPELESS || RepeatsEarlierPosition(grandchild, nPlies) ||
                     !CanWhiteKeepChecking(grandchild, std::uint16_t(nMoves - 1));
        }
        if (bFails) continue;
        // If no reply could be made, the check counts only when Black stands in check, which is
        // mate.
        if (bLegal || child.IsBlackInCheck()) return true;
    }
    return false;
}

bool CanKeepCheckingAfterReply(TChessboard& node, TMove reply) {
    TChessboard child;
    CopyChild(child, node);
    (void)MakeBlackMove(child, reply, 1);
    return CanWhiteKeepChecking(child, 3);
}

bool CanCheckAgainAfterReply(TChessboard& node, int nSq, TMove reply) {
    TChessboard child;
    CopyChild(child, node);
    (void)MakeBlackMove(child, reply, 1);
    // The test reads the board after the reply, because the reply may have captured the man on
    // nSq.
    return IsWhiteMan(child.m_board[nSq]) && GenerateWhiteCheckingMovesOfPiece(child, nSq);
}

}  // namespace tarnwick
