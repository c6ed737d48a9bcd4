// The root drivers with the forced-mate passes forced on through the problem's heuristic
// options: a worker loop's 0 leaves the move open (the later passes still find every key), and
// a worker loop's 1 becomes a key only when the plain search proves it too, in the single-
// threaded entry and with first-move threads alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/hooks/forced_mate_worker_hooks.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "engine/workers/worker_loop.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

std::atomic<int> g_nCalls{0};
TSearchResult AlwaysNotProved(TChessboard&, bool) {
    g_nCalls.fetch_add(1);
    return RESULT_NO_MATE;
}
TSearchResult AlwaysProved(TChessboard&, bool) {
    g_nCalls.fetch_add(1);
    return RESULT_MATE;
}

// Puts a stand-in loop into the drivers' hook for one scope.
struct THookScope {
    explicit THookScope(TSearchResult (*fn)(TChessboard&, bool)) {
        InstallWorkerLoops();
        m_fnSaved = ForcedMateWorkerHooks().m_fnSelectWorkerLoop.load();
        ForcedMateWorkerHooks().m_fnSelectWorkerLoop.store(fn);
    }
    ~THookScope() { ForcedMateWorkerHooks().m_fnSelectWorkerLoop.store(m_fnSaved); }
    TSearchResult (*m_fnSaved)(TChessboard&, bool) = nullptr;
};

std::vector<std::string> SolveForced(const test::TDirectmateRow& row, int nThreads, std::uint32_t* pRootHeur) {
    InstallCoreHeuristicRules();
    InstallSearchEngine();
    InstallReplyScorers();
    InstallHeuristics();
    SetSpecialHeuristicsDetection(true);
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
    problem.m_mapHeuristicOptions[SH_FINDFORCEDMATE] = "";
    TSolveRequest request;
    request.m_nThreads = nThreads;
    const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
    *pRootHeur = outcome.m_uRootHeur;
    std::vector<std::string> aKeys;
    for (const TMove& m : outcome.m_vKeys) aKeys.push_back(MoveToLongAlgebraic(m));
    std::sort(aKeys.begin(), aKeys.end());
    return aKeys;
}

// Three- and four-movers of the peer table, the no-solution rows among them included.
std::vector<test::TDirectmateRow> SampleRows() {
    std::vector<test::TDirectmateRow> a;
    int nSolved = 0, nUnsolved = 0;
    for (const test::TDirectmateRow& r : test::PeerTable()) {
        if (r.m_nMoves < 3 || r.m_nMoves > 4) continue;
        if (r.m_keysUci.empty() ? nUnsolved++ < 2 : nSolved++ < 6) a.push_back(r);
    }
    return a;
}

TEST(ForcedMateRootPasses, WorkerZeroLeavesEveryMoveOpen) {
    THookScope scope(&AlwaysNotProved);
    for (const int nThreads : {1, 4})
        for (const test::TDirectmateRow& row : SampleRows()) {
            g_nCalls = 0;
            std::uint32_t uHeur = 0;
            EXPECT_EQ(SolveForced(row, nThreads, &uHeur), row.m_keysUci) << row.m_sId << " threads " << nThreads;
            EXPECT_NE(uHeur & SH_FINDFORCEDMATE, 0u) << row.m_sId;
            // With four threads the plain workers may settle every move before a forced-mate worker
            // takes one, so only the single worker is sure to have run the loop.
            if (nThreads == 1) {
                EXPECT_GT(g_nCalls.load(), 0) << row.m_sId;
            }
        }
}

TEST(ForcedMateRootPasses, WorkerOneIsAKeyOnlyWhenThePlainSearchProvesIt) {
    THookScope scope(&AlwaysProved);
    for (const int nThreads : {1, 4})
        for (const test::TDirectmateRow& row : SampleRows()) {
            g_nCalls = 0;
            std::uint32_t uHeur = 0;
            EXPECT_EQ(SolveForced(row, nThreads, &uHeur), row.m_keysUci) << row.m_sId << " threads " << nThreads;
            if (nThreads == 1) {
                EXPECT_GT(g_nCalls.load(), 0) << row.m_sId;
            }
        }
}

}  // namespace
}  // namespace tarnwick
