#include "solving/depth_ladder.h"

#include <algorithm>
#include <memory>

#include "engine/search/main/search_thread_data.h"
#include "solving/table_use.h"

namespace tarnwick {

namespace {

// Puts the problem's plies back however the ladder ends.
class TPliesGuard {
public:
    explicit TPliesGuard(TChessProblem& problem) : m_problem(problem), m_nPlies(problem.m_nPlies) {}
    ~TPliesGuard() { m_problem.SetPlies(m_nPlies); }
    TPliesGuard(const TPliesGuard&) = delete;
    TPliesGuard& operator=(const TPliesGuard&) = delete;

private:
    TChessProblem& m_problem;
    std::uint16_t m_nPlies;
};

// The position and its thread's state as the ladder found them, put back before every depth and
// at the end.
class TLadderStart {
public:
    explicit TLadderStart(TChessProblem& problem) : m_pNode(problem.GetPosition()) {
        if (!m_pNode) return;
        m_node = *m_pNode;
        if (m_pNode->m_pSearchData) m_pState = std::make_unique<TSearchState>(m_pNode->m_pSearchData->m_State);
    }
    ~TLadderStart() { PutBack(); }
    TLadderStart(const TLadderStart&) = delete;
    TLadderStart& operator=(const TLadderStart&) = delete;
    void PutBack() {
        if (!m_pNode) return;
        *m_pNode = m_node;
        if (m_pState && m_pNode->m_pSearchData) m_pNode->m_pSearchData->m_State = *m_pState;
    }

private:
    TChessboard* m_pNode;
    TChessboard m_node;
    std::unique_ptr<TSearchState> m_pState;
};

}  // namespace

TLaterPositionRun::TLaterPositionRun(TChessProblem& problem, const TChessProblem* pOwner) : m_problem(problem) {
    problem.m_bLaterPositionRun = 1;
    bool bApplied = false;
    if (TChessboard* pNode = problem.GetPosition()) {
        if (pNode->m_pSearchData) pNode->m_pSearchData->m_State.Reset(true);
        bApplied = problem.ApplyHeuristicsSnapshotOf(pOwner ? *pOwner : problem, *pNode);
    }
    problem.m_bSnapshotApplied = bApplied ? 1 : 0;
    problem.m_bNoSnapshot = bApplied ? 0 : 1;
}

TLaterPositionRun::~TLaterPositionRun() { m_problem.m_bLaterPositionRun = 0; }

TLadderOutcome SolveByDepthLadder(TChessProblem& problem, const TSolveRequest& request, const TPhaseSolver& fnSolve,
                                  const TRegisterKeys* pRegisterKeys) {
    TLadderOutcome result;
    if (pRegisterKeys && !pRegisterKeys->m_vKeys.empty()) {
        result.m_outcome.m_vKeys = pRegisterKeys->m_vKeys;
        result.m_vKeyMoves = pRegisterKeys->m_vMoves;
        result.m_outcome.m_eCompletion = TSearchCompletion::Complete;
        if (!request.m_bAllSolutions) return result;
    }
    const int nPlies = problem.m_nPlies;
    if (nPlies < 1 || nPlies % 2 == 0 || !fnSolve) {
        result.m_outcome = fnSolve ? fnSolve(problem, request) : TSolveOutcome{};
        return result;
    }
    TPliesGuard guard(problem);
    TLadderStart start(problem);
    TSolveOutcome& out = result.m_outcome;
    for (int nMoves = 1; 2 * nMoves - 1 <= nPlies; ++nMoves) {
        if (nMoves > 1) start.PutBack();
        problem.SetPlies(std::uint16_t(2 * nMoves - 1));
        // Whether the tables cover the node is decided again at each depth.
        if (TChessboard* pNode = problem.GetPosition()) (void)AdmitPrecalculatedData(*pNode, 2 * nMoves - 1, true);
        const TSolveOutcome o = fnSolve(problem, request);
        out.m_fSeconds += o.m_fSeconds;
        out.m_nNodes += o.m_nNodes;
        out.m_uRootHeur = o.m_uRootHeur;
        for (const TMove& k : o.m_vKeys) {
            const auto it = std::find_if(out.m_vKeys.begin(), out.m_vKeys.end(), [&](const TMove& m) { return IsSameMove(m, k); });
            if (it == out.m_vKeys.end()) {
                out.m_vKeys.push_back(k);
                result.m_vKeyMoves.push_back(nMoves);
            } else {
                // A register key found shorter by the search keeps the shorter length.
                int& nKnown = result.m_vKeyMoves[std::size_t(it - out.m_vKeys.begin())];
                nKnown = std::min(nKnown, nMoves);
            }
        }
        if (o.m_eCompletion != TSearchCompletion::Complete) {
            out.m_eCompletion = o.m_eCompletion;
            out.m_sError = o.m_sError;
            break;
        }
        if (!request.m_bAllSolutions && !out.m_vKeys.empty()) break;
    }
    // Keys in the order of their mate lengths (a register key may have moved to a shorter one).
    std::vector<std::size_t> vOrder(out.m_vKeys.size());
    for (std::size_t i = 0; i < vOrder.size(); ++i) vOrder[i] = i;
    std::stable_sort(vOrder.begin(), vOrder.end(),
                     [&](std::size_t a, std::size_t b) { return result.m_vKeyMoves[a] < result.m_vKeyMoves[b]; });
    std::vector<TMove> vKeys;
    std::vector<int> vMoves;
    for (const std::size_t i : vOrder) {
        vKeys.push_back(out.m_vKeys[i]);
        vMoves.push_back(result.m_vKeyMoves[i]);
    }
    out.m_vKeys = std::move(vKeys);
    result.m_vKeyMoves = std::move(vMoves);
    return result;
}

std::string KeysByDepthText(const std::vector<std::string>& vTexts, const std::vector<int>& vMoves) {
    std::string s;
    for (std::size_t i = 0; i < vTexts.size(); ++i) {
        const bool bNewGroup = i > 0 && i < vMoves.size() && vMoves[i] != vMoves[i - 1];
        if (bNewGroup) s += " (#" + std::to_string(vMoves[i - 1]) + " or less) | ";
        else if (i > 0) s += ", ";
        s += vTexts[i];
    }
    if (!vTexts.empty() && vMoves.size() == vTexts.size() && vMoves.back() != vMoves.front())
        s += " (#" + std::to_string(vMoves.back()) + ")";
    return s;
}

}  // namespace tarnwick
