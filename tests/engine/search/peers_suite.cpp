// The peer suite: every directmate of tests/data/directmates.tsv within a range of move
// counts (up to #4 in the default run, #5 and #6 in the slow run), one test case per problem,
// must give exactly the key set of the table (all keys, the no-solution rows included). The
// variants name their road: the default road of the programs (every layer on), at one thread or
// at 2 to 32 threads (each problem its own count), or the plain search with the special
// heuristics chosen and the one layer the variant names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/heuristic_rules.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/replies/reply_mate_probe.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"
#if defined(TARNWICK_PEERS_FORCED_MATE)
#include "tests/engine/workers/forced_mate_peers.h"
#elif defined(TARNWICK_PEERS_THREADS) || defined(TARNWICK_PEERS_ROAD)
#include "engine/threads/first_move_threads.h"
#endif
#if defined(TARNWICK_PEERS_ROAD)
#include "solving/engine_setup.h"
#endif

#ifndef TARNWICK_PEERS_MIN_MOVES
#define TARNWICK_PEERS_MIN_MOVES 1
#endif
#ifndef TARNWICK_PEERS_MAX_MOVES
#define TARNWICK_PEERS_MAX_MOVES 4
#endif

// The default and the slow executable build this file with different ranges; their test names
// differ too, since CTest keeps only one of two tests with the same name.
#if defined(TARNWICK_PEERS_ROAD) && defined(TARNWICK_PEERS_THREAD_RANGE)
#define TARNWICK_PEER_SUITE PeerSuiteRoadThreads
#define TARNWICK_PEER_TABLE_PREFIX PeerTableRoadThreads
#elif defined(TARNWICK_PEERS_ROAD)
#define TARNWICK_PEER_SUITE PeerSuiteRoad
#define TARNWICK_PEER_TABLE_PREFIX PeerTableRoad
#elif defined(TARNWICK_PEERS_FORCED_MATE)
#define TARNWICK_PEER_SUITE TARNWICK_PEERS_FORCED_SUITE
#define TARNWICK_PEER_TABLE_PREFIX TARNWICK_PEERS_FORCED_TABLE
#elif defined(TARNWICK_PEERS_LADDER)
#define TARNWICK_PEER_SUITE PeerSuiteLadder
#define TARNWICK_PEER_TABLE_PREFIX PeerTableLadder
#elif defined(TARNWICK_PEERS_REPLY_SCORERS) && defined(TARNWICK_PEERS_THREADS)
#define TARNWICK_PEER_SUITE TARNWICK_PEERS_THREADS_SUITE
#define TARNWICK_PEER_TABLE_PREFIX TARNWICK_PEERS_THREADS_TABLE
#elif defined(TARNWICK_PEERS_REPLY_SCORERS)
#define TARNWICK_PEER_SUITE PeerSuiteReplyScorers
#define TARNWICK_PEER_TABLE_PREFIX PeerTableReplyScorers
#elif TARNWICK_PEERS_MAX_MOVES <= 4
#define TARNWICK_PEER_SUITE PeerSuite
#define TARNWICK_PEER_TABLE_PREFIX PeerTable
#else
#define TARNWICK_PEER_SUITE PeerSuiteSlow
#define TARNWICK_PEER_TABLE_PREFIX PeerTableSlow
#endif
#define TARNWICK_INSTANTIATE(prefix, ...) INSTANTIATE_TEST_SUITE_P(prefix, __VA_ARGS__)

namespace tarnwick {
namespace {

// The rows in range; one unreadable-table row when the table cannot be read, which fails.
std::vector<test::TDirectmateRow> PeerRows() {
    std::vector<test::TDirectmateRow> aRows = test::PeerTableForSuite();
    std::erase_if(aRows, [](const test::TDirectmateRow& r) {
        return !test::IsUnreadableTableRow(r) &&
               (r.m_nMoves < TARNWICK_PEERS_MIN_MOVES || r.m_nMoves > TARNWICK_PEERS_MAX_MOVES);
    });
    return aRows;
}

// The thread count of a problem in the 2-to-32 variant: spread over the range by its id.
[[maybe_unused]] int ThreadsForRow(const test::TDirectmateRow& row) {
    unsigned nSum = 0;
    for (const char c : row.m_sId) nSum = nSum * 31u + static_cast<unsigned char>(c);
    return 2 + int(nSum % 31u);
}

class PeerDirectmate : public testing::TestWithParam<test::TDirectmateRow> {};

TEST_P(PeerDirectmate, KeysMatchTheTable) {
#if defined(TARNWICK_PEERS_ROAD)
    InstallEngineFamilies();
    SetEngineRoad(TEngineRoad{});  // the programs' default road: every layer on
#else
    InstallCoreHeuristicRules();  // as the programs run: the rules stay inert while Heur is 0
    InstallNodeCheckMakeMoveSteps();  // the grace mark of a king reply becomes the node's bit
    InstallReplyMateProbe();          // reached from the reply scorers only
    InstallSearchEngine();
    InstallReplyScorers();
    InstallHeuristics();
    // The peer set is solved with the special heuristics chosen: they must never lose a key. The
    // other layers are set whatever the programs' defaults: off but for the one the variant names.
    SetSpecialHeuristicsDetection(true);
    SetDetectedForcedMateSearched(false);  // the forced-mate variant asks through the problem's options
#if defined(TARNWICK_PEERS_LADDER)
    SetQuickerMateLadderEnabled(true);  // the Black nodes' quicker-mate ladder on the solve path
#else
    SetQuickerMateLadderEnabled(false);
#endif
#if defined(TARNWICK_PEERS_REPLY_SCORERS)
    SetBlackReplyScorersEnabled(true);  // Black's replies ordered by the scorers
#else
    SetBlackReplyScorersEnabled(false);
#endif
#endif
    const test::TDirectmateRow& row = GetParam();
    ASSERT_FALSE(test::IsUnreadableTableRow(row)) << row.m_sFlags;
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
#if defined(TARNWICK_PEERS_FORCED_MATE)
    // The forced-mate passes forced on: the worker loops try the first moves of the first passes.
    const test::TForcedMateRun forced(problem);
    TSolveRequest request;
    request.m_nThreads = TARNWICK_PEERS_THREADS;
    const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
    forced.CheckWorkerKeys(row);
#elif defined(TARNWICK_PEERS_THREADS)
    // The first-move threads of the product's solve, at the given count.
    TSolveRequest request;
    request.m_nThreads = TARNWICK_PEERS_THREADS;
    const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
#elif defined(TARNWICK_PEERS_ROAD)
    // The product's solve, at one thread or at the problem's count of the range.
    TSolveRequest request;
#if defined(TARNWICK_PEERS_THREAD_RANGE)
    request.m_nThreads = ThreadsForRow(row);
#else
    request.m_nThreads = 1;
#endif
    const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
#else
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
#endif
    ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
    std::vector<std::string> aKeys;
    for (const TMove& m : outcome.m_vKeys) aKeys.push_back(MoveToLongAlgebraic(m));
    std::sort(aKeys.begin(), aKeys.end());
    EXPECT_EQ(aKeys, row.m_keysUci) << row.m_sId << " " << row.m_sFen
#if defined(TARNWICK_PEERS_THREAD_RANGE)
                                     << " at " << ThreadsForRow(row) << " threads"
#endif
        ;
}

TARNWICK_INSTANTIATE(TARNWICK_PEER_TABLE_PREFIX, PeerDirectmate, testing::ValuesIn(PeerRows()),
                         [](const testing::TestParamInfo<test::TDirectmateRow>& param) { return param.param.m_sId; });

// The table must be there: an empty suite would pass without testing anything.
TEST(TARNWICK_PEER_SUITE, TableIsRead) {
    EXPECT_GE(test::PeerTable().size(), 150u);
    const std::vector<test::TDirectmateRow> aRows = PeerRows();
    EXPECT_GE(aRows.size(), TARNWICK_PEERS_MAX_MOVES <= 4 ? 100u : 40u);
}

}  // namespace
}  // namespace tarnwick
