#include "solving/short_mate_probes.h"

#include <algorithm>

#include "core/mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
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

// A plain copy without the problem: the checks search and never read or write a register.
TChessboard ProbeCopy(const TChessboard& node, int nPlies) {
    TChessboard c = PlainCopy(node);
    c.m_pProblem = nullptr;
    c.m_nMoves = std::uint16_t(nPlies);
    return c;
}

}  // namespace

bool IsWhiteMateInFive(const TChessboard& nodeIn) {
    if (!nodeIn.WhiteToMove() || nodeIn.m_nMoves == 0) return false;
    const TChessboard node = ProbeCopy(nodeIn, std::min<int>(nodeIn.m_nMoves, 9));
    for (const TMove& move : GuiLegalMoves(node)) {
        TChessboard after;
        if (!MakeGuiMove(node, move, after)) continue;
        const std::vector<TMove> vReplies = GuiLegalMoves(after);
        if (vReplies.empty()) {
            if (IsCheckmated(after)) return true;
            continue;   // stalemate
        }
        if (after.m_nMoves < 2) continue;   // no plies left to mate after a reply
        bool bAllMated = true;
        for (const TMove& reply : vReplies) {
            TChessboard next;
            if (!MakeGuiMove(after, reply, next) || !PlainMateCheckDeep(next)) {
                bAllMated = false;
                break;
            }
        }
        if (bAllMated) return true;
    }
    return false;
}

bool IsQuickMateWithin(const TChessboard& node, int nMoves) {
    if (!node.WhiteToMove() || nMoves < 1 || nMoves > 5 || 2 * nMoves - 1 > int(node.m_nMoves)) return false;
    TChessboard c = ProbeCopy(node, 2 * nMoves - 1);
    switch (nMoves) {
    case 1: return IsWhiteMateInOne(c);
    case 2: return IsMateInTwoPlain(c);
    case 3: return PlainMateCheck(c);
    case 4: return PlainMateCheckDeep(c);
    default: return IsWhiteMateInFive(c);
    }
}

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
