#include "engine/heuristics/seasnake/sea_snake_budgeted_mate.h"

#include <algorithm>

#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "engine/heuristics/seasnake/sea_snake_threat_moves.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/node_check_hook.h"
#include "engine/search/node/node_scoring.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/shortcuts/register_mate_searches.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "engine/heuristics/positions/sea_snake_zugzwang.h"
#include "engine/heuristics/positions/black_mobility.h"

namespace tarnwick {

namespace {

inline constexpr std::uint8_t kNoSquare = 255;

struct TBudgetedSearch {
    std::uint32_t m_nNodes = 0;
    std::uint32_t m_nNodeLimit = 0;
    bool m_bStopped = false;
    // The heuristics in force where the search was asked: the reply scorer and the node check
    // judge under them, while the search's own nodes stay in plain chess.
    std::uint32_t m_uHeur = 0;
    std::uint32_t m_uHeurParams = 0;

    // Counts a White node; false once the limit is passed or the run stops.
    bool Enter(const TChessboard& node) noexcept {
        if (m_bStopped) return false;
        if (++m_nNodes > m_nNodeLimit || (node.m_pSearchData && PollRunStop(node))) m_bStopped = true;
        return !m_bStopped;
    }

    bool Search(TChessboard& node, int nBudget, TBudgetedMateForm eForm, bool bRoot, std::uint8_t ucTracked,
                std::uint8_t ucHome, TMove* pMateMove);
    bool OrderReplies(TChessboard& child, std::uint8_t nReplies, TMove* pReplies) const;
    bool PassesNodeCheck(const TChessboard& grand, const TMove& reply) const;
};

// Runs fn on node seen under the search's entry heuristics: Heur and HeurParams set for the call,
// and the thread's repetition entries at the node's plies (which a scorer or the check may raise
// for the search's own line) put back, so that nothing of it reaches the caller's search.
template <class F>
auto UnderEntryHeuristics(TChessboard& node, std::uint32_t uHeur, std::uint32_t uParams, F&& fn) {
    const std::uint32_t uPlainHeur = node.Heur, uPlainParams = node.HeurParams;
    const std::size_t p = std::min<std::size_t>(node.m_nMoves, kSearchStackSize - 2);
    TSearchStatePlain& td = ThreadState(node);
    const std::uint16_t aRep[2] = {td.m_ashRepetitionPly[p], td.m_ashRepetitionPly[p + 1]};
    struct TRestore {
        TChessboard& node;
        TSearchStatePlain& td;
        std::size_t p;
        const std::uint16_t* pRep;
        std::uint32_t uHeur, uParams;
        ~TRestore() {
            node.Heur = uHeur;
            node.HeurParams = uParams;
            td.m_ashRepetitionPly[p] = pRep[0];
            td.m_ashRepetitionPly[p + 1] = pRep[1];
        }
    } restore{node, td, p, aRep, uPlainHeur, uPlainParams};
    node.Heur = uHeur;
    node.HeurParams = uParams;
    return fn();
}

// The light reply scorer (installed and switched on) puts the replies it rates likeliest to
// refute first. It only orders here: whatever it cuts (a reply its make-moves refuse under the
// heuristics, or the list it overwrites for a hopeless reply) follows in the generator's order, so
// every legal reply is still searched. A negative answer (doubtful, not mated, repetition) gives
// White's move up: false.
bool TBudgetedSearch::OrderReplies(TChessboard& child, std::uint8_t nReplies, TMove* pReplies) const {
    const TBlackReplyScorer fnScore = BlackReplyScorerFor(true, false);
    if (!fnScore || !child.m_pSearchData || nReplies == 0) return true;
    TMove aScored[kMaxMovesPerNode];
    std::copy(pReplies, pReplies + nReplies, aScored);
    const int nKept =
        UnderEntryHeuristics(child, m_uHeur, m_uHeurParams, [&] { return fnScore(child, nReplies, aScored); });
    if (nKept < 0) return false;
    TMove aOrdered[kMaxMovesPerNode];
    int n = 0;
    const auto Listed = [&](const TMove& m) {
        return std::any_of(aOrdered, aOrdered + n, [&](const TMove& o) { return IsSameMove(o, m); });
    };
    for (int i = 0; i < std::min<int>(nKept, nReplies); ++i)
        if (!Listed(aScored[i]) && std::any_of(pReplies, pReplies + nReplies, [&](const TMove& m) {
                return IsSameMove(m, aScored[i]);
            }))
            aOrdered[n++] = aScored[i];
    for (std::uint8_t i = 0; i < nReplies; ++i)
        if (!Listed(pReplies[i])) aOrdered[n++] = pReplies[i];
    // The scorer's marker bits belong to its own moves: the search makes the replies plainly.
    for (int i = 0; i < n; ++i) {
        aOrdered[i].m_promotion = aOrdered[i].PromotionKind();
        pReplies[i] = aOrdered[i];
    }
    return true;
}

// The node check after a made reply (installed, and outside the exhaustive pass): any answer but
// a pass gives White's move up. It only narrows: White's other moves are still tried. It judges a
// copy, so that the marks and flags it may set stay out of the plain search below.
bool TBudgetedSearch::PassesNodeCheck(const TChessboard& grand, const TMove& reply) const {
    const TNodeCheckFn fnCheck = NodeCheckHook();
    if (!fnCheck || !grand.m_pSearchData || grand.m_ucSearchType >= 2) return true;
    TChessboard judged = grand;
    TMove listed = reply;
    return UnderEntryHeuristics(judged, m_uHeur, m_uHeurParams, [&] { return fnCheck(judged, &listed); }) == 0;
}

// The tracked man after White's move m and Black's reply r: none once White has taken it, the
// reply's destination when the reply moved it, else where it was.
[[nodiscard]] std::uint8_t TrackAfter(std::uint8_t ucTracked, const TMove& m, const TMove& r) noexcept {
    if (ucTracked > 63 || (m.m_to & 63) == ucTracked) return kNoSquare;
    if (!r.IsPass() && (r.m_from & 63) == ucTracked) return std::uint8_t(r.m_to & 63);
    return ucTracked;
}

// Quicker-mate probe sized by the budget: 9 plies from a budget of 9, 7 from 7, 5 from 5.
[[nodiscard]] bool ProbeByBudget(TChessboard& node, int nBudget) {
    if (nBudget >= 9) return LookForQuickerMate<9>(node);
    if (nBudget >= 7) return LookForQuickerMate<7>(node);
    if (nBudget >= 5) return LookForQuickerMate<5>(node);
    return false;
}

// The second form's bonus for White's move m (child: the node after it): a safe queen promotion
// after a Black move that took at most a pawn, or, late in a promotion line, the safe capture of
// the new man when Black promoted out of no check and White had threatened something.
int SecondFormBonus(TChessboard& node, TChessboard& child, const TMove& m, int nBudget, bool bPromotionLine) {
    const int nTo = m.m_to & 63;
    const TMove& last = node.m_lastMove;
    if (m.PromotionKind() == FIG_QUEEN && IsLandingSquareSafe(child, nTo) && node.m_pParent) {
        const std::uint8_t ucTaken = last.IsPass() ? EMPTY : node.m_pParent->m_board[last.m_to & 63];
        if (ucTaken == EMPTY || ucTaken == WHITE_PAWN) return 6;
    }
    if (!bPromotionLine || nBudget < 7 || nTo != (last.m_to & 63) || !IsLandingSquareSafe(child, nTo)) return 0;
    TChessboard* pBefore = node.m_pParent;  // Black to move, before the promotion
    if (!pBefore || pBefore->IsBlackInCheck()) return 0;
    if (pBefore->m_pParent && !pBefore->m_lastMove.IsPass() && pBefore->m_lastMove.PromotionKind() == FIG_QUEEN)
        return 6;
    return DoesWhiteThreatenMateAtAncestor(child, *pBefore) != 0 ? 6 : 0;
}

bool TBudgetedSearch::Search(TChessboard& node, int nBudget, TBudgetedMateForm eForm, bool bRoot,
                             std::uint8_t ucTracked, std::uint8_t ucHome, TMove* pMateMove) {
    if (!Enter(node)) return false;
    // 1. Mate in one; the budget or the plies spent.
    if (!bRoot || !pMateMove) {
        if (IsWhiteMateInOne(node)) return true;
    }
    if ((!bRoot && nBudget <= 1) || node.m_nMoves <= 1) return false;
    // 2. and 3. The register's proved mates, then a quicker-mate probe (neither names a move, so
    // the root that must name one searches on).
    if (!bRoot || !pMateMove) {
        if (IsNodeKnownMateInTempRegister(node)) return true;
        if (ProbeByBudget(node, nBudget)) return !m_bStopped;
    }
    // 4. White may take the man Black has just promoted.
    const TMove& last = node.m_lastMove;
    const bool bPromotionLine =
        node.m_pParent && !last.IsPass() && last.PromotionKind() != 0 && nBudget < int(node.m_nMoves);
    const int nTakeBonus = bRoot ? 10 : 6;
    // 5. White's moves, ordered; the scorer drops only the illegal ones.
    TMove aWhite[kMaxMovesPerNode];
    std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite);
    if (bRoot || nBudget > 6) nWhite = ScoreAndSortWhiteMoves(node, nWhite, aWhite);
    if (nWhite == 0) return false;
    // 6. A move wins when every legal reply is mated within what is left of the budget.
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        TChessboard child;
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (!MakeWhiteMove(child, m)) continue;
        const int nTo = m.m_to & 63;
        int nBonus = 0;
        if (eForm == TBudgetedMateForm::Second && !bRoot)
            nBonus = SecondFormBonus(node, child, m, nBudget, bPromotionLine);
        else if (bPromotionLine && nTo == (last.m_to & 63) && IsLandingSquareSafe(child, nTo))
            nBonus = nTakeBonus;
        const bool bEnPrise = node.m_board[nTo] == EMPTY && IsLastMovedManEnPrise(child);
        const int nChildBudget = std::max(nBudget + nBonus - (bEnPrise ? 4 : 0), 3);
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
        // From a budget of 5 (always at the root) the light scorer orders the replies.
        if ((bRoot || nBudget >= 5) && !OrderReplies(child, nReplies, aReplies)) continue;
        // The tracked man going home is the defence the caller fears most: it is searched first.
        if (ucHome <= 63)
            std::stable_partition(aReplies, aReplies + nReplies,
                                  [&](const TMove& r) { return TrackAfter(ucTracked, m, r) == ucHome; });
        bool bHolds = true, bMade = false;
        for (std::uint8_t k = 0; k < nReplies && bHolds; ++k) {
            TChessboard grand;
            CopyChild(grand, child);
            TMove r = aReplies[k];
            const std::int8_t v = MakeBlackMove(grand, r, 0);
            if (v == MAKE_REFUSED) continue;
            bMade = true;
            if (v != MAKE_DONE || (nChildBudget >= 7 && !PassesNodeCheck(grand, r))) {
                bHolds = false;
                break;
            }
            bHolds = Search(grand, nChildBudget - 2, eForm, false, TrackAfter(ucTracked, m, r), ucHome, nullptr);
        }
        if (m_bStopped) return false;
        if (bHolds && (bMade || child.IsBlackInCheck())) {
            if (pMateMove) *pMateMove = aWhite[i];
            return true;
        }
    }
    return false;
}

// Runs fn on the node with every special heuristic off, restoring the node's words on every way
// out.
template <class F>
bool InPlainChess(TChessboard& node, F&& fn) {
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    node.Heur = 0;
    node.HeurParams = ComputeHeurParams(node);
    bool bMate = false;
    try {
        bMate = fn();
    } catch (...) {
        node.Heur = uHeur;
        node.HeurParams = uParams;
        throw;
    }
    node.Heur = uHeur;
    node.HeurParams = uParams;
    return bMate;
}

}  // namespace

bool BudgetedMateSearchRoot(TChessboard& node, std::uint8_t ucTracked, std::uint8_t ucHome, TMove* pMateMove,
                            std::uint32_t nNodeLimit) {
    TBudgetedSearch search;
    search.m_nNodeLimit = nNodeLimit;
    search.m_uHeur = node.Heur;
    search.m_uHeurParams = node.HeurParams;
    TMove mate{};
    const bool bMate = InPlainChess(
        node, [&] { return search.Search(node, 7, TBudgetedMateForm::First, true, ucTracked, ucHome, &mate); });
    if (bMate && pMateMove) *pMateMove = mate;
    return bMate;
}

template <TBudgetedMateForm Form>
bool BudgetedMateSearch(TChessboard& node, int nBudget, std::uint8_t ucTracked, std::uint8_t ucHome,
                        std::uint32_t nNodeLimit) {
    TBudgetedSearch search;
    search.m_nNodeLimit = nNodeLimit;
    search.m_uHeur = node.Heur;
    search.m_uHeurParams = node.HeurParams;
    return InPlainChess(node,
                        [&] { return search.Search(node, nBudget, Form, false, ucTracked, ucHome, nullptr); });
}

template bool BudgetedMateSearch<TBudgetedMateForm::First>(TChessboard&, int, std::uint8_t, std::uint8_t,
                                                           std::uint32_t);
template bool BudgetedMateSearch<TBudgetedMateForm::Second>(TChessboard&, int, std::uint8_t, std::uint8_t,
                                                            std::uint32_t);

std::uint8_t DoesWhiteThreatenMateAtAncestor(const TChessboard& node, TChessboard& ancestor) {
    (void)node;  // the line below the ancestor is only read through the ancestor's copy
    if (ancestor.IsBlackInCheck() || ancestor.m_nMoves < 2) return 0;
    // Black passes on a copy of the ancestor, so the nodes of the line stay as they are.
    TChessboard pass;
    CopyChild(pass, ancestor);
    if (!MakeBlackNullMove(pass)) return 0;
    return InPlainChess(pass, [&] {
        // The full-width three-move search with the register: a quiet second move counts as well.
        return IsWhiteMateInOne(pass) || IsMateInTwoCapped(pass) || IsMateInThreeWithRegister(pass);
    }) ? 1 : 0;
}

}  // namespace tarnwick
