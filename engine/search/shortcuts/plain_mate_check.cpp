#include "engine/search/shortcuts/plain_mate_check.h"

#include <algorithm>

#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/scoring_helpers.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/search_thread_data.h"
#include "engine/state/run_poll.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

thread_local TPlainMateCheckBudget* t_pBudget = nullptr;

// The search must end undecided once a stop concerns the thread (under a bound, the probes of
// the detection, also once the bound is spent). The thread is then marked interrupted, so that
// nothing above takes the cut answer for a verdict. The stop is read at every White move: one
// move of a deep check (a threat probe of the forced-mate candidates) searches every Black
// reply's mate in two, which among many men takes milliseconds, and a stop read once in sixteen
// moves of the nested checks waited seconds for them under the sanitizers.
[[nodiscard]] bool MustEndUndecided(const TChessboard& node) {
    if (t_pBudget && !t_pBudget->Take()) return true;
    return node.m_pSearchData && PollRunStop(node);
}

[[nodiscard]] bool EndedUndecided(const TChessboard& node) noexcept {
    if (t_pBudget && t_pBudget->Spent()) return true;
    return node.m_pSearchData && node.m_pSearchData->m_State.m_Plain.m_bSearchInterrupted;
}

// Room for every move list of one side (a position has fewer than 220 pseudo-legal moves).
constexpr int kListSize = 248;

TAggregatedTemporaryChessboardRegister* UsableRegister(const TChessboard& node) noexcept {
    if (!node.m_pProblem) return nullptr;
    TAggregatedTemporaryChessboardRegister* pReg = node.m_pProblem->GetTempRegister();
    return pReg && pReg->HashSize() != 0 ? pReg : nullptr;
}

// Register answer for the node within nPlies from the main store: 1 mate, 0 no mate, else unknown.
int LookUp(TChessboard& node, std::uint16_t nPlies) {
    if (node.m_nRootMoves < 10 || !BoardIdentifiesPosition(node)) return -1;
    TAggregatedTemporaryChessboardRegister* pReg = UsableRegister(node);
    if (!pReg) return -1;
    TOneColorBishopPlacement placement(node);
    // The main store only: its answers hold in plain chess; doubtful answers are not used here.
    const std::uint8_t r = pReg->FindResult(nPlies, node.m_board, 0, 0);
    if (r == kRegisterMate) return 1;
    if (r == kRegisterNoMate) return 0;
    return -1;
}

void Store(TChessboard& node, std::uint16_t nPlies, bool bMate) {
    if (node.m_nRootMoves <= 9) return;
    TAggregatedTemporaryChessboardRegister* pReg = UsableRegister(node);
    if (!pReg) return;
    if (node.m_pSearchData) {
        const TSearchState& state = node.m_pSearchData->m_State;
        const TRunStateValue run = node.m_pProblem->GetRunState();
        if (std::uint8_t(run.m_eState) >= std::uint8_t(RunState::Switch) && run.Concerns(state.m_Plain.m_nThreadNumber))
            return;
        if (state.m_ucStopFlag.load(std::memory_order_relaxed) >= 2) return;
        if (state.m_Plain.m_bNoRegisterStore) return;
    }
    if (!BoardIdentifiesPosition(node)) return;
    TOneColorBishopPlacement placement(node);
    // With Heur != 0 the register routes the result to the sub-register of the node's key.
    pReg->StoreResultBudgeted(nPlies, node, bMate);
}

// Mate in two (the node tests' register-backed form) on b, or with more plies left on a copy of
// b that takes its place in the line with three plies.
bool MateInTwoOnCopy(TChessboard& b) {
    if (b.m_nMoves <= 3) return IsMateInTwo(b);
    TChessboard c = b;
    c.m_nMoves = 3;
    return IsMateInTwo(c);
}

// The search below the register: every White move, every Black reply (ordered by the installed
// light scorer when the node has search data), then fnAnswer on the grandchild. Returns 1 mate,
// 0 no mate, kUndecided when no mate was found and a scorer's verdict left a White move open.
constexpr int kUndecided = 2;
template <class F>
int SearchPlies(TChessboard& node, F&& fnAnswer) {
    TMove aWhite[kListSize];
    TMove aBlack[kListSize];
    const std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite, kListSize);
    TChessboard child;
    TChessboard grandchild;
    const TBlackReplyScorer fnScorer = node.m_pSearchData ? BlackReplyScorerForPlainCheck() : nullptr;
    bool bUndecided = false;
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        if (MustEndUndecided(node)) return kUndecided;
        child = node;
        child.m_pParent = &node;
        if (!MakeWhiteMove(child, aWhite[i])) continue;
        std::uint8_t nBlack = GenerateBlackReplyList(child, aBlack, kListSize);
        if (nBlack != 0 && fnScorer) {
            // The scorer keeps every legal reply; a verdict leaves this White move undecided.
            const int r = fnScorer(child, nBlack, aBlack);
            if (r < 0) {
                bUndecided = true;
                continue;
            }
            if (r == 0 && !child.IsBlackInCheck()) continue;
            nBlack = std::uint8_t(std::min<int>(r, nBlack));
        }
        if (nBlack == 0) {
            if (child.IsBlackInCheck()) return 1;
            continue;
        }
        bool bMade = false, bFails = false;
        for (std::uint8_t j = 0; j < nBlack && !bFails; ++j) {
            grandchild = child;
            grandchild.m_pParent = &child;
            const std::int8_t v = MakeBlackMove(grandchild, aBlack[j], 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) {
                bFails = true;
                break;
            }
            bMade = true;
            if (!fnAnswer(grandchild)) bFails = true;
        }
        if (bFails) continue;
        if (bMade || child.IsBlackInCheck()) return 1;
    }
    // A "no mate" needs every White move tried to the end: not after a cut answer below.
    return bUndecided || EndedUndecided(node) ? kUndecided : 0;
}

}  // namespace

TPlainMateCheckBudget::TPlainMateCheckBudget(std::uint64_t nLimit) noexcept : m_nLimit(nLimit), m_pOuter(t_pBudget) {
    t_pBudget = this;
}

TPlainMateCheckBudget::~TPlainMateCheckBudget() { t_pBudget = m_pOuter; }

bool TPlainMateCheckBudget::Take() noexcept {
    if (m_nUsed >= m_nLimit) {
        m_bSpent = true;
        return false;
    }
    ++m_nUsed;
    return true;
}

bool IsMateInTwoPlain(TChessboard& node) noexcept { return IsWhiteMateInTwoPlain(node); }

bool PlainMateCheck(TChessboard& node) {
    const int a = node.m_nMoves;
    if (a <= 1) return IsWhiteMateInOne(node);
    if (a < 5) return MateInTwoOnCopy(node);
    const int nKnown = LookUp(node, 5);
    if (nKnown >= 0) return nKnown == 1;
    const int r = SearchPlies(node, [](TChessboard& g) {
        const int p = g.m_nMoves;
        if (p <= 1) return IsWhiteMateInOne(g);
        return MateInTwoOnCopy(g);
    });
    if (r == kUndecided) return false;  // no verdict to store
    Store(node, 5, r == 1);
    return r == 1;
}

bool PlainMateCheckDeep(TChessboard& node) {
    if (node.m_nMoves < 7) return PlainMateCheck(node);
    const int nKnown = LookUp(node, 7);
    if (nKnown >= 0) return nKnown == 1;
    const int r = SearchPlies(node, [](TChessboard& g) { return PlainMateCheck(g); });
    if (r == kUndecided) return false;
    Store(node, 7, r == 1);
    return r == 1;
}

}  // namespace tarnwick
