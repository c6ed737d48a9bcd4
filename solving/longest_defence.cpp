#include "solving/longest_defence.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <string>

#include "core/fen.h"
#include "core/mate_tests.h"
#include "core/scoring_helpers.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/solve.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "solving/stoppable_solve.h"
#include "solving/user_moves.h"

namespace tarnwick {

std::optional<bool> MatesWithin(const TChessboard& child, int nMoves, const std::atomic<bool>* pStop,
                                std::atomic<std::uint64_t>* pNodes) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    // The FEN carries castling and en-passant rights as the line left them.
    if (!SetUpProblemFromFen(problem, history, GetFENString(child, false), nMoves, sError)) return std::nullopt;
    // A probe of the run that asked, not a run of its own: it writes no moves log.
    problem.m_bNoMovesLog = 1;
    const TSolveOutcome outcome = SolveProblemStoppable(problem, TSolveRequest{false, 1}, pStop, pNodes);
    if (outcome.m_eCompletion != TSearchCompletion::Complete) return std::nullopt;
    return !outcome.m_vKeys.empty();
}

// The problem the searches of the replies run on, one after another: its register keeps what each
// proved for the next (its results are plain chess, true whatever root they were found from), or
// is the defence search's, lent for the time of the searches.
struct TReplyMates::TSearcher {
    TChessProblem m_problem;
    TRootHistory m_history;
    TChessProblem* m_pLender = nullptr;

    ~TSearcher() { GiveBack(); }

    // The two registers change places (each keeps the owner it reports to).
    static void SwapRegisters(TAggregatedTemporaryChessboardRegister& a, TAggregatedTemporaryChessboardRegister& b) {
        IRegisterOwner* pOwnerA = a.OwnerProblem();
        IRegisterOwner* pOwnerB = b.OwnerProblem();
        a.Swap(b);
        a.SetOwnerProblem(pOwnerA);
        b.SetOwnerProblem(pOwnerB);
    }

    void Borrow(TChessProblem& lender) {
        GiveBack();
        TAggregatedTemporaryChessboardRegister* pTheirs = lender.GetTempRegister();
        if (!pTheirs || pTheirs->HashSize() == 0) return;
        TAggregatedTemporaryChessboardRegister* pMine = m_problem.EnsureTempRegister();
        if (!pMine) return;
        SwapRegisters(*pMine, *pTheirs);
        m_pLender = &lender;
    }

    void GiveBack() noexcept {
        if (!m_pLender) return;
        try {
            if (TAggregatedTemporaryChessboardRegister* pTheirs = m_pLender->GetTempRegister())
                if (TAggregatedTemporaryChessboardRegister* pMine = m_problem.GetTempRegister())
                    SwapRegisters(*pMine, *pTheirs);
        } catch (...) {
            // The lender keeps the register it holds: a register is a store, never an answer.
        }
        m_pLender = nullptr;
    }
};

TReplyMates::TReplyMates(const TChessboard& nodeIn, const std::atomic<bool>* pStop, std::atomic<std::uint64_t>* pNodes)
    : m_pStop(pStop), m_pNodes(pNodes), m_node(PlainCopy(nodeIn)) {
    if (m_node.WhiteToMove() || m_node.m_nMoves < 2) return;
    m_nMovesLeft = int(m_node.m_nMoves) / 2;
    for (const TMove& reply : GuiLegalMoves(m_node)) {
        TChessboard after;
        // Linked to the node, the position after the reply keeps its line's castling and en passant.
        if (!MakeGuiMove(m_node, reply, after)) continue;
        m_vReplies.push_back(reply);
        m_vAfter.push_back(after);
        const bool bMatesWhite = IsCheckmated(after);
        m_vMatesWhite.push_back(bMatesWhite ? 1 : 0);
        // No mate of White after a mate of White; otherwise at least one move, and not known to
        // be mated within the moves left (one more: none within them).
        m_vLower.push_back(bMatesWhite ? m_nMovesLeft + 1 : 1);
        m_vUpper.push_back(m_nMovesLeft + 1);
    }
    m_vOrder.resize(m_vReplies.size());
    for (std::size_t i = 0; i < m_vOrder.size(); ++i) m_vOrder[i] = i;
}

TReplyMates::~TReplyMates() = default;

void TReplyMates::Learn(std::size_t i, int nMoves, bool bMate) noexcept {
    if (bMate)
        m_vUpper[i] = std::min(m_vUpper[i], nMoves);
    else
        m_vLower[i] = std::max(m_vLower[i], nMoves + 1);
}

void TReplyMates::TakeAllMated() noexcept {
    for (std::size_t i = 0; i < Count(); ++i)
        if (!MatesWhite(i)) m_vUpper[i] = std::min(m_vUpper[i], m_nMovesLeft);
}

void TReplyMates::TakeDefenceSearch(TChessProblem& defence) {
    if (TAggregatedTemporaryChessboardRegister* pReg = defence.GetTempRegister(); pReg && pReg->HashSize() != 0) {
        const int nPlies = 2 * m_nMovesLeft - 1;
        for (std::size_t i = 0; i < Count(); ++i) {
            if (MatesWhite(i)) continue;
            // The position after the reply as the search stored it: White to move, the plies left.
            TChessboard after = m_vAfter[i];
            after.m_nMoves = std::uint16_t(nPlies);
            if (!BoardIdentifiesPosition(after)) continue;
            const TOneColorBishopPlacement placement(after);
            // The main store only (Heur 0): its results hold in plain chess.
            const std::int16_t nMate = pReg->FindShortestMate(std::uint16_t(nPlies), after.m_board, 0, 0);
            if (nMate > 0) Learn(i, (nMate + 1) / 2, true);
            for (int k = m_vLower[i]; k <= m_nMovesLeft && k < m_vUpper[i]; ++k) {
                if (pReg->FindResult(std::uint16_t(2 * k - 1), after.m_board, 0, 0) != kRegisterNoMate) break;
                Learn(i, k, false);
            }
        }
    }
    // The replies the search worked on longest first: those are the likely longest defences, and
    // the longest found first spares the others every search but one.
    std::vector<std::uint64_t> vWork(Count(), 0);
    {
        std::lock_guard lock(defence.m_csProblem);
        for (const auto& [nMove, nNodes] : defence.m_mapFirstMoveStats)
            for (std::size_t i = 0; i < Count(); ++i)
                if (IsSameMove(std::bit_cast<TMove>(nMove), m_vReplies[i])) vWork[i] = nNodes;
    }
    std::stable_sort(m_vOrder.begin(), m_vOrder.end(), [&](std::size_t a, std::size_t b) { return vWork[a] > vWork[b]; });
    if (!m_pSearcher) m_pSearcher = std::make_unique<TSearcher>();
    m_pSearcher->Borrow(defence);
}

std::optional<std::size_t> TReplyMates::LikeliestLongest() const noexcept {
    std::optional<std::size_t> best;
    for (const std::size_t i : m_vOrder)
        if (!MatesWhite(i) && (!best || m_vLower[i] > m_vLower[*best])) best = i;
    return best;
}

std::optional<bool> TReplyMates::MatesWithin(std::size_t i, int nMoves) {
    if (nMoves < m_vLower[i]) return false;
    if (nMoves >= m_vUpper[i]) return true;
    if (IsStopped()) return std::nullopt;
    // The quick exact checks first: a mate in one settles every length, one in two the longer ones.
    TChessboard quick = PlainCopy(m_vAfter[i]);
    quick.m_pProblem = nullptr;
    quick.m_nMoves = 1;
    if (m_vLower[i] <= 1) {
        Learn(i, 1, IsWhiteMateInOne(quick));
        if (nMoves < m_vLower[i]) return false;
        if (nMoves >= m_vUpper[i]) return true;
    }
    if (m_vLower[i] <= 2 && m_nMovesLeft >= 2) {
        quick.m_nMoves = 3;
        Learn(i, 2, IsMateInTwoPlain(quick));
        if (nMoves < m_vLower[i]) return false;
        if (nMoves >= m_vUpper[i]) return true;
    }
    return Search(i, nMoves);
}

std::optional<bool> TReplyMates::Search(std::size_t i, int nMoves) {
    const std::optional<TSolveOutcome> outcome = SearchPosition(m_vAfter[i], nMoves, false);
    if (!outcome) return std::nullopt;
    const bool bMate = !outcome->m_vKeys.empty();
    Learn(i, nMoves, bMate);
    return bMate;
}

std::optional<std::vector<TMove>> TReplyMates::MatingMoves(const TChessboard& position, int nPlies, bool bTwoAreEnough) {
    if (nPlies < 1 || !position.WhiteToMove()) return std::nullopt;
    std::optional<TSolveOutcome> outcome = SearchPosition(position, (nPlies + 1) / 2, true, bTwoAreEnough);
    if (!outcome) return std::nullopt;
    return std::move(outcome->m_vKeys);
}

std::optional<TSolveOutcome> TReplyMates::SearchPosition(const TChessboard& position, int nMoves, bool bAllKeys,
                                                         bool bTwoAreEnough) {
    if (IsStopped()) return std::nullopt;
    if (!m_pSearcher) m_pSearcher = std::make_unique<TSearcher>();
    TSearcher& s = *m_pSearcher;
    std::string sError;
    // The FEN carries castling and en-passant rights as the line left them.
    if (!SetUpProblemFromFen(s.m_problem, s.m_history, GetFENString(position, false), nMoves, sError))
        return std::nullopt;
    // Without special heuristics: most of these searches prove that no mate exists (the longest
    // defences at one move less), which only the pass without them can, and the passes under them
    // before it cost more than they spare the searches that find a mate. Nor is the detection run
    // at their roots: they drop whatever it chooses, and its work there costs them about as much
    // again; this problem's searches only, so that other runs going on keep theirs. The register
    // stays (it may be the defence search's, lent).
    TRunSettingsOverride ov;
    ov.m_nClearRegister = 0;
    ov.m_nNoHeuristics = 1;
    ov.m_nNoDetection = 1;
    s.m_problem.Run().m_pRunOverride = &ov;
    // A trial answers the ranking's question; the moves log is the defence run's own trace.
    s.m_problem.m_bNoMovesLog = 1;
    // Two keys say that the mate is not unique: the search may end there.
    if (bTwoAreEnough)
        s.m_problem.m_nOptions |= OPT_STOPONDUAL;
    else
        s.m_problem.m_nOptions &= ~std::uint32_t(OPT_STOPONDUAL);
    // Each search is a clean run of its own: the stop its predecessor ended on (two keys found,
    // or a stop asked for) is not this one's; a stop asked for now is seen by the watcher.
    s.m_problem.ResetRunControl();
    TSolveOutcome outcome = SolveProblemStoppable(s.m_problem, TSolveRequest{bAllKeys, 1}, m_pStop, m_pNodes);
    s.m_problem.Run().m_pRunOverride = nullptr;
    // Two keys when two are enough: the search ended on its own limit, with the answer asked for.
    const bool bLimitReached = bTwoAreEnough && outcome.m_eCompletion == TSearchCompletion::Stopped &&
                               outcome.m_vKeys.size() >= 2 && !IsStopped();
    if (outcome.m_eCompletion != TSearchCompletion::Complete && !bLimitReached) return std::nullopt;
    return outcome;
}

TLongestDefence FindLongestDefence(const TChessboard& node, const std::atomic<bool>* pStop) {
    TReplyMates mates(node, pStop, nullptr);
    return FindLongestDefence(mates);
}

TLongestDefence FindLongestDefence(TReplyMates& mates) {
    TLongestDefence result;
    const int nMost = mates.MovesAfterReply();
    if (nMost < 1) return result;
    result.m_nLegalReplies = int(mates.Count());
    std::vector<std::size_t> vBest;
    int nLongest = 0;
    bool bUndecided = false;   // stopped, or a search failed
    for (const std::size_t i : mates.SearchOrder()) {
        if (mates.MatesWhite(i)) continue;   // White is mated: not a reply of a lost position
        // Shorter than the best so far: nothing more to know of it.
        if (nLongest > 1) {
            const std::optional<bool> o = mates.MatesWithin(i, nLongest - 1);
            if (!o) {
                bUndecided = true;
                break;
            }
            if (*o) continue;
        }
        // Not mated within the moves left: this reply refutes.
        if (mates.Upper(i) > nMost) {
            const std::optional<bool> o = mates.MatesWithin(i, nMost);
            if (!o) {
                bUndecided = true;
                break;
            }
            if (!*o) {
                result.m_vBest = {mates.Reply(i)};
                result.m_nMateMoves = 0;
                result.m_bComplete = true;
                return result;
            }
        }
        // Its length lies between its bounds, the lower one at least the best so far (the check
        // above raised it there): searched from the longest down (the longest is the likely one).
        while (mates.Upper(i) > mates.Lower(i)) {
            const std::optional<bool> o = mates.MatesWithin(i, mates.Upper(i) - 1);
            if (!o) {
                bUndecided = true;
                break;
            }
            if (!*o) break;
        }
        if (bUndecided) break;
        const int nMate = mates.Upper(i);
        if (nMate > nLongest) {
            nLongest = nMate;
            vBest.clear();
        }
        if (nMate == nLongest) vBest.push_back(i);
    }
    // In generation order.
    std::sort(vBest.begin(), vBest.end());
    for (const std::size_t i : vBest) result.m_vBest.push_back(mates.Reply(i));
    result.m_nMateMoves = nLongest;
    result.m_bComplete = !bUndecided;
    return result;
}

void PreferQueenPromotion(std::vector<TMove>& vDefences) noexcept {
    if (vDefences.size() < 2) return;
    const TMove first = vDefences.front();
    const std::uint8_t ucKind = first.PromotionKind() & FIG_KIND_MASK;
    if (ucKind == 0 || ucKind == FIG_QUEEN) return;
    for (std::size_t i = 1; i < vDefences.size(); ++i) {
        const TMove& m = vDefences[i];
        if (m.m_from == first.m_from && m.m_to == first.m_to && (m.PromotionKind() & FIG_KIND_MASK) == FIG_QUEEN) {
            std::swap(vDefences.front(), vDefences[i]);
            return;
        }
    }
}

}  // namespace tarnwick
