/*
 * Searches a position at rising odd depths through the solve entry it is handed, and merges the
 * keys of all depths into one list with a mate length beside each. LadderDepths picks the depths,
 * SolveByDepthLadder climbs them, and two guards restore the plies, the board and the thread's
 * state. TLaterPositionRun has to be alive around the climb for its snapshot to count, since the
 * choice of depths reads the flags it sets on the problem. KeysByDepthText relies on the order by
 * mate length that the climb leaves behind.
 */
#include "solving/depth_ladder.h"

#include <algorithm>
#include <memory>

#include "core/heuristic_flags.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/node_register_analyses.h"
#include "problem/options.h"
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
    // A problem without a position leaves m_pNode null, and every later PutBack then does nothing.
    // The search state is reached through a pointer, so it is given a copy of its own beside the
    // board's.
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

// With 21 plies at the root the cap is (21 - 15) / 2 = 3 levels, or (21 - 17) / 2 = 2 with the
// traits bit set. The division rounds down, so a single ply beyond the threshold still gives none.
std::int16_t LimitSchedulerLevels(const TChessboard& root, std::int16_t nLevels) noexcept {
    if (nLevels < 0) return nLevels;
    const int nThreshold = (root.m_shPositionTraits & 0x2) ? 17 : 15;
    const int nRootPlies = root.m_nRootMoves;
    const int nCap = nRootPlies > nThreshold ? (nRootPlies - nThreshold) / 2 : 0;
    return std::int16_t(std::min<int>(nLevels, nCap));
}

// The order matters: the thread's state is cleared and the defaults are set before the snapshot is
// applied, because the snapshot may replace them.
TLaterPositionRun::TLaterPositionRun(TChessProblem& problem, const TChessProblem* pOwner) : m_problem(problem) {
    problem.m_bLaterPositionRun = 1;
    const TChessProblem& owner = pOwner ? *pOwner : problem;
    bool bApplied = false;
    if (TChessboard* pNode = problem.GetPosition()) {
        if (pNode->m_pSearchData) ResetSearchState(pNode->m_pSearchData->m_State);
        // Safe mode unless the quick mode is on and the shown problem does not ask for it; the
        // levels the scheduler juggles, as many as the position's depth has room for. A snapshot
        // applied below brings its own safe mode.
        const TOptions& opts = Options();
        problem.m_bSafeMode = (!opts.m_bQuickMode || (owner.m_nOptions & OPT_SAFEMODE)) ? 1 : 0;
        // LimitSchedulerLevels passes a negative count through, so it is raised to 0 before the
        // cast; otherwise -1 would become 255.
        problem.m_nSchedulerLevels =
            std::uint8_t(std::max<int>(0, LimitSchedulerLevels(*pNode, std::int16_t(opts.m_nSchedulerLevels))));
        bApplied = problem.ApplyHeuristicsSnapshotOf(owner, *pNode);
    }
    // The two flags are kept opposite to each other. A problem without a position counts as having
    // no snapshot.
    problem.m_bSnapshotApplied = bApplied ? 1 : 0;
    problem.m_bNoSnapshot = bApplied ? 0 : 1;
}

// Only the mark of the run is cleared. The snapshot flags, the safe mode and the scheduler levels
// stay on the problem as the constructor left them.
TLaterPositionRun::~TLaterPositionRun() { m_problem.m_bLaterPositionRun = 0; }

// For 11 plies and no register mate the result is 1, 3, 5, 7, 11; a register mate of 9 plies adds
// 9. For 17 plies it is 1, 3, 5, 7, 9, 11, 13, 17 when nothing keeps 13 out. Zero or negative
// plies give an empty list.
std::vector<int> LadderDepths(int nPlies, int nRegisterPlies, bool bSnapshotApplied, std::uint32_t uHeur) {
    std::vector<int> v;
    // Drops repeats and anything outside 1 to nPlies, so the register's length may coincide with
    // one of the fixed depths below.
    auto Add = [&](int n) {
        if (n > 0 && n <= nPlies && std::find(v.begin(), v.end(), n) == v.end()) v.push_back(n);
    };
    Add(nPlies);
    if (nPlies > 1) Add(1);
    if (nRegisterPlies > 0 && nRegisterPlies < nPlies) Add(nRegisterPlies);
    if (nPlies >= 5) Add(3);
    if (nPlies >= 7) Add(5);
    if (nPlies > 9) Add(7);
    if (nPlies > 11) Add(9);
    if (nPlies > 13) Add(11);
    if (nPlies > 15 && (!bSnapshotApplied || nRegisterPlies <= 0) && !(uHeur & SH_ZUGZWANGTRIANGLES)) Add(13);
    std::sort(v.begin(), v.end());
    return v;
}

TLadderOutcome SolveByDepthLadder(TChessProblem& problem, const TSolveRequest& request, const TPhaseSolver& fnSolve,
                                  const TRegisterKeys* pRegisterKeys) {
    TLadderOutcome result;
    if (pRegisterKeys && !pRegisterKeys->m_vKeys.empty()) {
        result.m_outcome.m_vKeys = pRegisterKeys->m_vKeys;
        result.m_vKeyMoves = pRegisterKeys->m_vMoves;
        result.m_outcome.m_eCompletion = TSearchCompletion::Complete;
        // A single-solution run is answered by the register alone, before the guards exist and
        // without touching the problem.
        if (!request.m_bAllSolutions) return result;
    }
    const int nPlies = problem.m_nPlies;
    if (nPlies < 1 || nPlies % 2 == 0 || !fnSolve) {
        result.m_outcome = fnSolve ? fnSolve(problem, request) : TSolveOutcome{};
        return result;
    }
    // Locals are destroyed in reverse order: the starting board and state go back first, and the
    // plies are set again after that.
    TPliesGuard guard(problem);
    TLadderStart start(problem);
    TSolveOutcome& out = result.m_outcome;
    int nRegisterPlies = 0;
    // The register counts in moves, the ladder in plies, and a mate has one White move more than
    // Black replies: a shortest mate in 4 becomes 2 * 4 - 1 = 7 plies.
    if (pRegisterKeys && !pRegisterKeys->m_vMoves.empty())
        nRegisterPlies = 2 * *std::min_element(pRegisterKeys->m_vMoves.begin(), pRegisterKeys->m_vMoves.end()) - 1;
    const TChessboard* pStart = problem.GetPosition();
    // The snapshot flag outlives the run that set it, so it is believed only while the problem is
    // still marked as a later-position run.
    const std::vector<int> vDepths =
        LadderDepths(nPlies, nRegisterPlies, problem.m_bLaterPositionRun && problem.m_bSnapshotApplied,
                     pStart ? pStart->Heur : 0);
    for (std::size_t iDepth = 0; iDepth < vDepths.size(); ++iDepth) {
        const int nDepth = vDepths[iDepth];
        const int nMoves = (nDepth + 1) / 2;
        // PutBack overwrites the whole board, so it has to come before the plies are set and the
        // tables admitted for this depth. The first depth already stands on the starting position.
        if (iDepth > 0) start.PutBack();
        problem.SetPlies(std::uint16_t(nDepth));
        // Whether the tables cover the node is decided again at each depth.
        if (TChessboard* pNode = problem.GetPosition()) (void)AdmitPrecalculatedData(*pNode, nDepth, true);
        const TSolveOutcome o = fnSolve(problem, request);
        out.m_fSeconds += o.m_fSeconds;
        out.m_nNodes += o.m_nNodes;
        // Time and nodes add up over the depths, while the root's heuristics and edge form are
        // those of the last depth searched.
        out.m_uRootHeur = o.m_uRootHeur;
        out.m_ucRootEdgeForm = o.m_ucRootEdgeForm;
        // The keys are merged before the completion is looked at, so what a stopped or failed
        // depth did find is kept. m_vKeys and m_vKeyMoves run in parallel and must grow together.
        for (const TMove& k : o.m_vKeys) {
            // A deeper search can return a shorter mate again; the lookup keeps it from being
            // listed twice.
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
        // Register keys cannot end the climb here, since a single-solution run that had them
        // returned at the top.
        if (!request.m_bAllSolutions && !out.m_vKeys.empty()) break;
    }
    // Keys in the order of their mate lengths (a register key may have moved to a shorter one).
    std::vector<std::size_t> vOrder(out.m_vKeys.size());
    for (std::size_t i = 0; i < vOrder.size(); ++i) vOrder[i] = i;
    // Indices are sorted instead of the keys, so that both parallel lists can be rearranged alike.
    // Lengths 6, 2, 6 give the order 1, 0, 2: keys of equal length stay in the order they were
    // found.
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

// Expects the lengths in order, because a group ends wherever two neighbours differ. A text
// without a length of its own joins the group before it.
std::string KeysByDepthText(const std::vector<std::string>& vTexts, const std::vector<int>& vMoves,
                            TKeyGroupLabels eLabels) {
    std::string s;
    for (std::size_t i = 0; i < vTexts.size(); ++i) {
        const bool bNewGroup = i > 0 && i < vMoves.size() && vMoves[i] != vMoves[i - 1];
        if (bNewGroup) {
            // The label closes the group before: its length, or the register's bound for it.
            if (eLabels == TKeyGroupLabels::Searched) s += " (#" + std::to_string(vMoves[i - 1]) + ") ";
            else if (eLabels == TKeyGroupLabels::Register) s += " (#" + std::to_string(vMoves[i - 1]) + " or less) ";
            s += " | ";
        } else if (i > 0)
            s += ", ";
        s += vTexts[i];
    }
    return s;
}

}  // namespace tarnwick
