#include "engine/search/shortcuts/root_shortcuts.h"

#include "core/attacks.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/stores/table_probe.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

constexpr int kRegisterRootPlies = 10;

[[nodiscard]] bool RegisterUsable(const TChessboard& node) {
    const TSearchStatePlain& td = ThreadState(node);
    return node.m_nRootMoves >= kRegisterRootPlies &&
           (node.m_nMoves >= 3 || (td.m_nQuickerMateNesting && td.m_nQuickerMateExtraMoves)) &&
           BoardIdentifiesPosition(node);
}

}  // namespace

std::int8_t AreAllRepliesProvenMated(TChessboard& node, std::uint16_t nBound) {
    const int M = nBound == 0 ? node.m_nMoves - 1 : nBound;
    TMove aReplies[kMoveListCapacity + 8];
    int nCount = GenerateAllBlackReplies(node, aReplies);
    if (node.OneColorPlayState() != 0 && !node.IsBlackInCheck()) {
        const int nK = node.BlackKingSquare();
        aReplies[nCount++] = MakeMove(nK, nK);
    }
    bool bAnyReply = false, bAllProven = true;
    for (int k = 0; k < nCount; ++k) {
        // A stop leaves the claim unproven (never refuted); read before each reply, as a reply's
        // mate tests cost far more than the read.
        if (node.m_pSearchData && PollRunStop(node)) return -1;
        TChessboard& reply = PrepareChild(node);
        TMove m = aReplies[k];
        const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(reply, m, 0));
        if (ucMade == 0) continue;
        if (ucMade == 255) return 0;
        bAnyReply = true;
        if (RegisterUsable(reply)) {
            const std::uint8_t a = RegisterFindResult(reply, reply.m_nMoves);
            if (a == kRegisterMate) continue;
            if (a == kRegisterNoMate || a == kRegisterDoubtful) return 0;
        }
        // Once one reply is left unproven the answer can only be "unproven" or "not mated": the
        // short mate tests (the whole cost of this test) cannot change it, only the stores can.
        if (bAllProven && M > 2 && reply.m_nMoves >= 1) {
            bool bMate;
            if (reply.m_nMoves == 1) {
                bMate = IsWhiteMateInOne(reply);
            } else if (reply.m_nMoves > 3) {
                // A copy with three plies: the short test asks exactly "mate in two".
                TChessboard copy = reply;
                copy.m_nMoves = 3;
                bMate = IsMateInTwo(copy);
            } else {
                bMate = IsMateInTwo(reply);
            }
            if (bMate) continue;
        }
        // The verified tables, where they cover the position: a mate within the bound proves the
        // reply, none within it refutes the claim.
        if ((reply.m_shPositionTraits & 0x800) && TableProbesEnabled(reply)) {
            const int nVerdict = ProbeTablesForWhite(reply, M);
            if (nVerdict == 0) return 0;
            if (nVerdict == 1) continue;
        }
        bAllProven = false;
    }
    if (!bAnyReply) return node.IsBlackInCheck() ? 1 : 0;
    return bAllProven ? 1 : -1;
}

TMove FindMoveProvenByRegisters(TChessboard& node) {
    if (!RegisterUsable(node) || node.m_nMoves < 3) return TMove{};
    TMove aMoves[kMoveListCapacity + 8];
    const int nCount = GenerateAllWhiteMoves(node, aMoves);
    for (int i = 0; i < nCount; ++i) {
        if (node.m_pSearchData && PollRunStop(node)) return TMove{};
        TChessboard& child = PrepareChild(node);
        TMove move = aMoves[i];
        if (!MakeWhiteMove(child, move)) continue;
        if (child.IsBlackInCheck() && !CanBlackDefendCheck(child)) return aMoves[i];
        if (AreAllRepliesProvenMated(child, std::uint16_t(node.m_nMoves - 2)) > 0) return aMoves[i];
    }
    return TMove{};
}

}  // namespace tarnwick
