#include "solving/register_defence.h"

#include <algorithm>
#include <map>

#include "core/make_move.h"
#include "core/movegen.h"
#include "core/mate_tests.h"
#include "core/scoring_helpers.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/stores/node_register_analyses.h"
#include "registers/temporary/temporary_register.h"
#include "solving/longest_defence.h"
#include "solving/short_mate_probes.h"
#include "solving/user_moves.h"

namespace tarnwick {

namespace {

// The deepest stage of the elimination searches (plies).
constexpr int kDeepestStage = 13;

// The best defence asks for White moves that mate by the registers only with more plies left.
constexpr int kRegisterMatingMinPlies = 12;

// The index of move among the replies read, or -1.
int ReplyIndex(const TRegisterReplies& known, const TMove& move) noexcept {
    for (std::size_t i = 0; i < known.m_vReplies.size(); ++i)
        if (IsSameMove(known.m_vReplies[i], move)) return int(i);
    return -1;
}

}  // namespace

TChessboard RegisterAnalysisNode(const TChessboard& node, TChessProblem& subject, int nRootPlies) noexcept {
    TChessboard copy = PlainCopy(node);
    copy.m_pProblem = &subject;
    if (nRootPlies > 0) copy.m_nRootMoves = std::uint16_t(nRootPlies);
    return copy;
}

bool IsMateKnownAfterBlackMove(TChessboard& node, const TMove& move) {
    if (node.WhiteToMove() || node.m_nMoves == 0) return false;
    TChessboard child;
    CopyChild(child, node);
    TMove m = move;
    if (MakeBlackMove(child, m, 0) != MAKE_DONE) return false;
    return IsMateKnownToTemporaryRegister(child);
}

TRegisterReplies ReadRegisterReplies(const TChessboard& node, TChessProblem& subject) {
    TRegisterReplies known;
    const TAggregatedTemporaryChessboardRegister* pReg = subject.GetTempRegister();
    if (node.WhiteToMove() || node.m_nMoves < 2 || !pReg || pReg->HashSize() == 0) return known;
    // The position lies on the solved problem's line: the register rules of that problem's plies.
    const TChessboard* pStart = subject.GetPosition();
    TChessboard analysed = RegisterAnalysisNode(node, subject, pStart ? pStart->m_nRootMoves : subject.m_nPlies);
    const std::uint16_t nChildPlies = std::uint16_t(analysed.m_nMoves - 1);
    known.m_ucAllMated = AreAllBlackRepliesMatedByRegisters(analysed, 0);
    for (const TMove& reply : GuiLegalMoves(analysed)) {
        const bool bKnown = IsMateKnownAfterBlackMove(analysed, reply);
        bool bMating = false;
        if (!bKnown && analysed.m_nMoves >= kRegisterMatingMinPlies) {
            TChessboard child;
            CopyChild(child, analysed);
            TMove m = reply;
            if (MakeBlackMove(child, m, 0) == MAKE_DONE) {
                const TMove mating = FindWhiteMoveMatingByRegisters(child, nullptr, nChildPlies);
                bMating = !mating.IsPass();
            }
        }
        known.m_vReplies.push_back(reply);
        known.m_vMateKnown.push_back(bKnown ? 1 : 0);
        known.m_vRegisterMating.push_back(bMating ? 1 : 0);
    }
    return known;
}

bool IsMateKnownAfterBlackMove(const TRegisterReplies& known, const TMove& move) noexcept {
    const int i = ReplyIndex(known, move);
    return i >= 0 && known.m_vMateKnown[std::size_t(i)] != 0;
}

bool AreAllRepliesProvedMated(const TChessboard& node, const TRegisterReplies& known, TReplyMates* pMates) {
    if (node.WhiteToMove() || node.m_nMoves <= 2) return false;
    const int nChildPlies = int(node.m_nMoves) - 1;
    const std::vector<TMove> vReplies = GuiLegalMoves(node);
    if (vReplies.empty()) return false;   // mate or stalemate on the board: nothing to defend
    if (known.m_ucAllMated == 1 && !known.m_vReplies.empty()) return true;
    if (known.m_ucAllMated == 0) return false;   // a reply the registers know is not mated
    for (const TMove& reply : vReplies) {
        if (const int i = ReplyIndex(known, reply);
            i >= 0 && (known.m_vMateKnown[std::size_t(i)] != 0 || known.m_vRegisterMating[std::size_t(i)] != 0))
            continue;
        if (pMates) {
            // The same short mates from what the run knows, or its stoppable searches.
            std::size_t j = 0;
            while (j < pMates->Count() && !IsSameMove(pMates->Reply(j), reply)) ++j;
            if (j == pMates->Count()) return false;
            const std::optional<bool> o = pMates->MatesWithin(j, std::min(3, pMates->MovesAfterReply()));
            if (!o || !*o) return false;
            continue;
        }
        TChessboard after;
        if (!MakeGuiMove(node, reply, after)) return false;
        bool bMated = false;
        for (int k = 1; k <= 3 && 2 * k - 1 <= nChildPlies && !bMated; ++k) bMated = IsQuickMateWithin(after, k);
        if (!bMated) return false;
    }
    return true;
}

TEliminatedDefence FindDefenceByElimination(const TChessboard& node, const TRegisterReplies* pKnown,
                                            const std::atomic<bool>* pStop, std::atomic<std::uint64_t>* pNodes) {
    TEliminatedDefence result;
    if (node.WhiteToMove() || node.m_nMoves < 2) return result;
    const std::vector<TMove> vReplies = GuiLegalMoves(node);
    if (vReplies.empty()) return result;
    std::vector<std::size_t> vLeft(vReplies.size());
    for (std::size_t i = 0; i < vLeft.size(); ++i) vLeft[i] = i;
    const int nDeepest = std::min(int(node.m_nMoves) - 1, kDeepestStage);
    // Stages 1, 3, ..., nDeepest, then the register (written 0 here).
    for (int w = 1; vLeft.size() > 1; w = (w == 0 ? -1 : w == nDeepest ? 0 : w + 2)) {
        if (w < 0) break;
        bool bRegisterHit = false;
        std::vector<std::size_t> vKept;
        for (std::size_t k = 0; k < vLeft.size(); ++k) {
            const std::size_t i = vLeft[k];
            TChessboard after;
            bool bMated = false;
            if (!MakeGuiMove(node, vReplies[i], after)) {
                bMated = true;   // not a legal move after all
            } else if (w == 0) {
                bMated = pKnown && IsMateKnownAfterBlackMove(*pKnown, vReplies[i]);
                bRegisterHit = bRegisterHit || bMated;
            } else if (w <= 3) {
                bMated = IsQuickMateWithin(after, (w + 1) / 2);
            } else if (!pStop || !pStop->load()) {
                // The search is exact, as the quick checks are. Undecided (stopped) keeps the reply.
                bMated = MatesWithin(after, (w + 1) / 2, pStop, pNodes).value_or(false);
            }
            if (!bMated) vKept.push_back(i);
            // The last reply standing is the answer: never strike out every reply.
            if (vKept.empty() && k + 1 == vLeft.size()) vKept.push_back(i);
        }
        vLeft = std::move(vKept);
        if (w == 0) result.m_bRegisterSilent = !bRegisterHit;
    }
    result.m_move = vReplies[vLeft.front()];
    return result;
}

namespace {

[[nodiscard]] bool IsStopped(const std::atomic<bool>* pStop) noexcept { return pStop && pStop->load(); }

// White mates within three moves at the copy (no register): the search, which a stop ends (then
// false, and the caller asks IsStopped).
[[nodiscard]] bool PlainMateWithinThree(const TChessboard& copy, const std::atomic<bool>* pStop,
                                        std::atomic<std::uint64_t>* pNodes) {
    return MatesWithin(copy, 3, pStop, pNodes).value_or(false);
}

// A copy for the quick checks: they search and never write the solved problem's register.
TChessboard QuickCheckCopy(const TChessboard& node, int nPlies) {
    TChessboard c = PlainCopy(node);
    c.m_pProblem = nullptr;
    c.m_nMoves = std::uint16_t(nPlies);
    return c;
}

// The register's mate length for the position (White to move, its own plies): the plies within
// which a mate was found, 0 when no mate exists within them, -2 unknown.
int RegisterMateLength(TChessboard& position) {
    TAggregatedTemporaryChessboardRegister* pReg = NodeRegister(position);
    if (!pReg || pReg->HashSize() == 0) return -2;
    const TOneColorBishopPlacement placement(position);
    const std::int16_t r = pReg->FindShortestMate(position.m_nMoves, position.m_board, 0, 0);
    return r < 0 ? -2 : r;
}

}  // namespace

TRegisterDefence FindBestDefenceByTempRegister(const TChessboard& nodeIn, bool bAllSolutions,
                                               const std::atomic<bool>* pStop, std::atomic<std::uint64_t>* pNodes) {
    TRegisterDefence result;
    if (nodeIn.WhiteToMove() || nodeIn.m_nMoves <= 2) return result;
    TChessboard node = nodeIn;
    TMove aMoves[kMoveListCapacity + 8];
    int nCount = GenerateAllBlackReplies(node, aMoves);
    if (node.OneColorPlayState() != 0 && !node.IsBlackInCheck()) {
        const int nK = node.BlackKingSquare();
        aMoves[nCount++] = MakeMove(nK, nK);
    }
    const int C = int(node.m_nMoves) - 1;
    // Each reply's length: -1 refused, 0 refutes, else White's mate within that many plies.
    std::vector<int> vLength(std::size_t(nCount), -1);
    std::vector<TChessboard> vAfter(static_cast<std::size_t>(nCount));
    bool bRefuted = false;
    for (int i = 0; i < nCount; ++i) {
        if (IsStopped(pStop)) return result;
        TChessboard& child = vAfter[std::size_t(i)];
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return result;
        if (!BoardIdentifiesPosition(child)) return result;
        ++result.m_nLegalReplies;
        int n = RegisterMateLength(child);
        if (n < 0 || n == 3 || n == 5 || n == 7) {
            TChessboard quick = QuickCheckCopy(child, C);
            TChessboard three = QuickCheckCopy(child, std::min(C, 3));
            if (IsWhiteMateInOne(quick)) {
                n = 1;
            } else if (n == 3) {
            } else if (C >= 3 && IsMateInTwoPlain(three)) {
                n = 3;
            } else if (n == 5) {
            } else if (C >= 5 && PlainMateWithinThree(quick, pStop, pNodes)) {
                n = 5;
            } else if (IsStopped(pStop)) {
                // The search may have been cut short: its "no" is no answer (nor, for the last
                // reply, is there a check at the loop's head to catch it).
                return result;
            } else if (n < 0) {
                // Last: a White move that mates by the registers within the plies left.
                if (FindWhiteMoveMatingByRegisters(child, nullptr, std::uint16_t(C)).IsPass()) return result;
                n = C;
            }
        }
        vLength[std::size_t(i)] = n;
        if (n == 0) {
            bRefuted = true;
            result.m_vMoves.push_back(aMoves[i]);
        }
    }
    if (bRefuted) {
        result.m_ucAnswer = 0;
        return result;
    }
    // The shortest mate the registers prove: two plies less at a time, while a White move mates
    // by the registers within them.
    std::map<int, std::vector<int>> groups;
    for (int i = 0; i < nCount; ++i) {
        int& n = vLength[std::size_t(i)];
        if (n <= 0) continue;
        while (n > 3 && !FindWhiteMoveMatingByRegisters(vAfter[std::size_t(i)], nullptr, std::uint16_t(n - 2)).IsPass())
            n -= 2;
        groups[n].push_back(i);
    }
    if (groups.empty()) return result;
    const int A = groups.rbegin()->first;
    std::vector<int> vLongest = groups.rbegin()->second;
    if (groups.size() >= 2) {
        int B = std::next(groups.rbegin())->first;
        int nMen = 0;
        for (const std::uint8_t c : node.m_board) nMen += c != EMPTY ? 1 : 0;
        if (B > 13 || (B == 13 && nMen > 12)) {
            if (bAllSolutions || A == B + 2) return result;
            B = nMen > 12 ? 11 : 13;
        }
        B -= (B % 2 == 0) ? 1 : 0;
        if (B > 0 && B <= 18) {
            // A reply of the longest group after which White mates within B plies after all is
            // not among the longest.
            std::vector<int> vKept;
            for (const int i : vLongest) {
                const std::optional<bool> o = MatesWithin(vAfter[std::size_t(i)], (B + 1) / 2, pStop, pNodes);
                if (!o) return result;
                if (!*o) vKept.push_back(i);
            }
            vLongest = std::move(vKept);
        }
    }
    for (const int i : vLongest) result.m_vMoves.push_back(aMoves[i]);
    if (result.m_vMoves.empty()) return result;
    result.m_ucAnswer = 1;
    result.m_nMatePlies = A;
    return result;
}


std::optional<TRegisterDefence> BestDefenceFromRegister(const TChessboard& position, TChessProblem& subject,
                                                        int nRootPlies, bool bAllSolutions,
                                                        const std::atomic<bool>* pStop,
                                                        std::atomic<std::uint64_t>* pNodes) {
    if (position.m_nMoves <= 11) return std::nullopt;
    try {
        TRegisterDefence d =
            FindBestDefenceByTempRegister(RegisterAnalysisNode(position, subject, nRootPlies), bAllSolutions, pStop, pNodes);
        if (d.m_ucAnswer == 0xFE) return std::nullopt;
        return d;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace tarnwick
