#include "solving/register_defence.h"

#include <algorithm>
#include <optional>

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

namespace {

// What proves a reply's mate no shorter than its bound: the register, the quick exact checks, or
// an exact search of at most this many plies (11 with more than twelve men on the board).
constexpr int kNoShorterSearchPlies = 13;
constexpr int kNoShorterSearchPliesManyMen = 11;

enum class TShorterMate : std::uint8_t { None, Found, Unknown };

// How the proofs search: their stop and node count, the deepest search (plies), and what the run
// knows of the node's replies (may be null), whose searches share one register and keep what each
// proved.
struct TProofSearch {
    const std::atomic<bool>* m_pStop = nullptr;
    std::atomic<std::uint64_t>* m_pNodes = nullptr;
    TReplyMates* m_pMates = nullptr;
    int m_nDeepest = kNoShorterSearchPlies;
};

// White to move at position (the position after reply, its own plies): whether White mates within
// nPlies (odd, less than its plies), as a proof either way or unknown (the register silent and the
// search too deep, stopped or failed).
TShorterMate MateWithinPlies(TChessboard& position, const TMove& reply, int nPlies, const TProofSearch& search) {
    if (TAggregatedTemporaryChessboardRegister* pReg = NodeRegister(position); pReg && pReg->HashSize() != 0) {
        const TOneColorBishopPlacement placement(position);
        // The main store only: its results hold in plain chess.
        const std::uint8_t r = pReg->FindResult(std::uint16_t(nPlies), position.m_board, 0, 0);
        if (r == kRegisterNoMate) return TShorterMate::None;
        if (r == kRegisterMate) return TShorterMate::Found;
    }
    if (nPlies == 1) {
        TChessboard quick = QuickCheckCopy(position, 1);
        return IsWhiteMateInOne(quick) ? TShorterMate::Found : TShorterMate::None;
    }
    if (nPlies == 3) {
        TChessboard three = QuickCheckCopy(position, 3);
        return IsMateInTwoPlain(three) ? TShorterMate::Found : TShorterMate::None;
    }
    if (nPlies > search.m_nDeepest || IsStopped(search.m_pStop)) return TShorterMate::Unknown;
    std::optional<bool> o;
    std::size_t j = 0;
    if (TReplyMates* pMates = search.m_pMates) {
        while (j < pMates->Count() && !IsSameMove(pMates->Reply(j), reply)) ++j;
        if (j < pMates->Count() && (nPlies + 1) / 2 <= pMates->MovesAfterReply()) o = pMates->MatesWithin(j, (nPlies + 1) / 2);
        else o = MatesWithin(position, (nPlies + 1) / 2, search.m_pStop, search.m_pNodes);
    } else {
        o = MatesWithin(position, (nPlies + 1) / 2, search.m_pStop, search.m_pNodes);
    }
    if (!o) return TShorterMate::Unknown;
    return *o ? TShorterMate::Found : TShorterMate::None;
}

// Two plies less at a time, while a White move mates by the registers within them.
int ShortenedByRegisters(TChessboard& position, int n) {
    while (n > 3 && !FindWhiteMoveMatingByRegisters(position, nullptr, std::uint16_t(n - 2)).IsPass()) n -= 2;
    return n;
}

// The replies that hold out longest, exactly: vLength holds a proved bound of each reply's mate
// (White mates within that many plies; 0 or below: not a mated reply). The replies of the longest
// bound A are the longest defences once each is proved not mated within A - 2 plies; a reply mated
// sooner after all takes the shorter bound and the longest are looked for again. Nothing (the
// register's answer is undecided) when a reply's proof is out of reach.
std::optional<std::vector<int>> ExactLongestGroup(std::vector<TChessboard>& vAfter, const TMove* aMoves,
                                                  std::vector<int>& vLength, const TProofSearch& search, int& nLongest) {
    for (;;) {
        nLongest = 0;
        for (const int n : vLength) nLongest = std::max(nLongest, n);
        if (nLongest <= 0) return std::nullopt;
        std::vector<int> vKept;
        for (std::size_t i = 0; i < vLength.size(); ++i) {
            if (vLength[i] != nLongest) continue;
            if (nLongest == 1) {
                vKept.push_back(int(i));   // no mate is shorter than one move
                continue;
            }
            switch (MateWithinPlies(vAfter[i], aMoves[i], nLongest - 2, search)) {
            case TShorterMate::None:
                vKept.push_back(int(i));
                break;
            case TShorterMate::Found:
                vLength[i] = ShortenedByRegisters(vAfter[i], nLongest - 2);
                break;
            case TShorterMate::Unknown:
                return std::nullopt;
            }
        }
        if (!vKept.empty()) return vKept;
    }
}

// Each reply's proved bound of White's mate after it (plies; -1 refused, 0 refutes), read off the
// register and the quick checks; nothing when a reply is rejected, not identified by its board, or
// no bound is proved.
std::optional<std::vector<int>> ReplyMateBounds(TChessboard& node, const TMove* aMoves, int nCount,
                                                std::vector<TChessboard>& vAfter, TRegisterDefence& result,
                                                const std::atomic<bool>* pStop, std::atomic<std::uint64_t>* pNodes) {
    const int C = int(node.m_nMoves) - 1;
    std::vector<int> vLength(std::size_t(nCount), -1);
    vAfter.assign(std::size_t(nCount), TChessboard{});
    for (int i = 0; i < nCount; ++i) {
        if (IsStopped(pStop)) return std::nullopt;
        TChessboard& child = vAfter[std::size_t(i)];
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return std::nullopt;
        if (!BoardIdentifiesPosition(child)) return std::nullopt;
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
                return std::nullopt;
            } else if (n < 0) {
                // Last: a White move that mates by the registers within the plies left.
                if (FindWhiteMoveMatingByRegisters(child, nullptr, std::uint16_t(C)).IsPass()) return std::nullopt;
                n = C;
            }
        }
        vLength[std::size_t(i)] = n;
        if (n == 0) result.m_vMoves.push_back(aMoves[i]);
    }
    return vLength;
}

}  // namespace

TRegisterDefence FindBestDefenceByTempRegister(const TChessboard& nodeIn, const std::atomic<bool>* pStop,
                                               std::atomic<std::uint64_t>* pNodes, TReplyMates* pMates) {
    TRegisterDefence result;
    if (nodeIn.WhiteToMove() || nodeIn.m_nMoves <= 2) return result;
    TChessboard node = nodeIn;
    TMove aMoves[kMoveListCapacity + 8];
    int nCount = GenerateAllBlackReplies(node, aMoves);
    if (node.OneColorPlayState() != 0 && !node.IsBlackInCheck()) {
        const int nK = node.BlackKingSquare();
        aMoves[nCount++] = MakeMove(nK, nK);
    }
    std::vector<TChessboard> vAfter;
    std::optional<std::vector<int>> vLength = ReplyMateBounds(node, aMoves, nCount, vAfter, result, pStop, pNodes);
    if (!vLength) return result;
    if (!result.m_vMoves.empty()) {
        // Every reply decided, some not mated: the refutations, in generation order.
        result.m_ucAnswer = 0;
        return result;
    }
    for (std::size_t i = 0; i < vLength->size(); ++i)
        if ((*vLength)[i] > 0) (*vLength)[i] = ShortenedByRegisters(vAfter[i], (*vLength)[i]);
    int nMen = 0;
    for (const std::uint8_t c : node.m_board) nMen += c != EMPTY ? 1 : 0;
    const TProofSearch search{pStop, pNodes, pMates, nMen > 12 ? kNoShorterSearchPliesManyMen : kNoShorterSearchPlies};
    int nLongest = 0;
    const std::optional<std::vector<int>> vLongest = ExactLongestGroup(vAfter, aMoves, *vLength, search, nLongest);
    if (!vLongest) return result;
    // In the order the search names them: Black's legal moves as the board gives them.
    for (const TMove& reply : GuiLegalMoves(node))
        for (const int i : *vLongest)
            if (IsSameMove(aMoves[i], reply)) result.m_vMoves.push_back(aMoves[i]);
    if (result.m_vMoves.size() != vLongest->size()) {
        result.m_vMoves.clear();
        return result;
    }
    result.m_ucAnswer = 1;
    result.m_nMatePlies = nLongest;
    return result;
}

TLongestDefence LongestDefenceOfRegister(const TRegisterDefence& d, TReplyMates* pMates, bool* pbUndecided) {
    if (pbUndecided) *pbUndecided = false;
    TLongestDefence longest;
    longest.m_vBest = d.m_vMoves;
    longest.m_nMateMoves = (d.m_nMatePlies + 1) / 2;
    longest.m_nLegalReplies = d.m_nLegalReplies;
    longest.m_bComplete = true;
    if (longest.m_nLegalReplies > 1 && pMates) {
        try {
            longest.m_onlyShortMateEscape = FindOnlyReplyAvoidingShortMate(*pMates, pbUndecided);
        } catch (...) {
            longest.m_onlyShortMateEscape.reset();
            if (pbUndecided) *pbUndecided = true;
        }
    }
    return longest;
}

std::optional<TRegisterDefence> BestDefenceFromRegister(const TChessboard& position, TChessProblem& subject,
                                                        int nRootPlies,
                                                        const std::atomic<bool>* pStop,
                                                        std::atomic<std::uint64_t>* pNodes, TReplyMates* pMates) {
    if (position.m_nMoves <= 11) return std::nullopt;
    try {
        TRegisterDefence d =
            FindBestDefenceByTempRegister(RegisterAnalysisNode(position, subject, nRootPlies), pStop, pNodes, pMates);
        if (d.m_ucAnswer == 0xFE) return std::nullopt;
        return d;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace tarnwick
