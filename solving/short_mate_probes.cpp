#include "solving/short_mate_probes.h"

#include "core/mate_tests.h"
#include "engine/search/plain_mate_check.h"
#include "solving/user_moves.h"

namespace tarnwick {

namespace {

bool IsMatedQuickly(const TChessboard& after) {
    TChessboard c = after;   // the checks take a node they may use as scratch
    const int nPlies = int(c.m_nMoves);
    if (IsWhiteMateInOne(c)) return true;
    if (nPlies > 3) {
        TChessboard three = after;
        three.m_nMoves = 3;
        if (IsMateInTwoPlain(three)) return true;
    }
    if (nPlies > 5 && PlainMateCheck(c)) return true;
    if (nPlies > 7 && PlainMateCheckDeep(c)) return true;
    return false;
}

}  // namespace

std::optional<TMove> FindOnlyReplyAvoidingShortMate(const TChessboard& nodeIn) {
    TChessboard node = PlainCopy(nodeIn);
    node.m_pProblem = nullptr;   // no register: the probes only search
    if (node.WhiteToMove()) return std::nullopt;
    std::optional<TMove> escape;
    for (const TMove& reply : GuiLegalMoves(node)) {
        TChessboard after;
        if (!MakeGuiMove(node, reply, after)) continue;
        if (after.m_nMoves == 0 || IsMatedQuickly(after)) continue;
        if (escape) return std::nullopt;   // a second escape
        escape = reply;
    }
    return escape;
}

}  // namespace tarnwick
