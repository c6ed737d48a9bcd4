#include "solving/short_mate_probes.h"

#include <algorithm>

#include "core/mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "solving/longest_defence.h"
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

std::optional<TMove> FindOnlyReplyAvoidingShortMate(TReplyMates& mates, bool* pbUndecided) {
    if (pbUndecided) *pbUndecided = false;
    // The length of a quick mate by the plies after the reply: one move with 3 plies or fewer,
    // then one more for every two plies more, up to four.
    const int nPlies = 2 * mates.MovesAfterReply() - 1;
    const int nQuick = nPlies <= 3 ? 1 : std::min(4, (nPlies - 1) / 2);
    std::vector<char> vState(mates.Count(), 0);   // 0 open, 1 mated quickly, 2 escapes
    int nEscapes = 0;
    // What is known first, then the checks of mates in one and two, then the searches: two
    // escapes end it at the first point they are known.
    for (const int nStage : {0, 1, 2}) {
        for (const std::size_t i : mates.SearchOrder()) {
            if (vState[i] != 0) continue;
            std::optional<bool> o;
            if (mates.Lower(i) > nQuick)
                o = false;
            else if (mates.Upper(i) <= nQuick)
                o = true;
            else if (nStage == 1 && nQuick > 2)
                o = mates.MatesWithin(i, 2).value_or(false) ? std::optional<bool>(true) : std::nullopt;
            else if (nStage >= 1)
                o = mates.MatesWithin(i, nQuick);
            if (!o && nStage == 2) {
                if (pbUndecided) *pbUndecided = true;
                return std::nullopt;
            }
            if (!o) continue;
            vState[i] = *o ? 1 : 2;
            if (!*o && ++nEscapes > 1) return std::nullopt;
        }
    }
    for (std::size_t i = 0; i < mates.Count(); ++i)
        if (vState[i] == 2) return mates.Reply(i);
    return std::nullopt;
}

}  // namespace tarnwick
