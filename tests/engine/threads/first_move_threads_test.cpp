#include "engine/threads/first_move_threads.h"

#include <gtest/gtest.h>
#include <utility>

#include <algorithm>
#include <array>
#include <bit>
#include <csignal>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/heuristic_rules.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/search/run/progress.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/start_position.h"
#include "engine/threads/move_split.h"
#include "engine/threads/thread_setup.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A problem set up from a FEN, with the history its FEN declares.
struct TFixture {
    TFixture(const std::string& sFen, int nMoves) {
        InstallCoreHeuristicRules();  // as the programs run: the rules stay inert while Heur is 0
        InstallSearchEngine();
        InstallReplyScorers();        // as the programs run: Black's replies ordered by the scorers
        pProblem = std::make_unique<TChessProblem>();
        std::string sError;
        bOk = SetUpProblemFromFen(*pProblem, history, sFen, nMoves, sError);
        EXPECT_TRUE(bOk) << sError;
    }
    TSolveOutcome Solve(int nThreads, bool bAll = true) {
        TSolveRequest request;
        request.m_bAllSolutions = bAll;
        request.m_nThreads = nThreads;
        return SolveProblemWithThreads(*pProblem, request);
    }
    TRootHistory history;
    std::unique_ptr<TChessProblem> pProblem;
    bool bOk = false;
};

std::string SortedKeys(const std::vector<TMove>& aKeys) {
    std::vector<std::string> a;
    for (const TMove& m : aKeys) a.push_back(MoveToLongAlgebraic(m));
    std::sort(a.begin(), a.end());
    std::string s;
    for (const std::string& k : a) s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "-" : s;
}

std::string SortedKeys(const std::string& sKeys) {
    std::vector<std::string> a;
    std::stringstream ss(sKeys);
    std::string s;
    while (ss >> s)
        if (s != "-") a.push_back(s);
    std::sort(a.begin(), a.end());
    std::string sOut;
    for (const std::string& k : a) sOut += (sOut.empty() ? "" : " ") + k;
    return sOut.empty() ? "-" : sOut;
}

// ---------------------------------------------------------------------------------------------
// Every thread count gives the keys of one thread (and of the reference solver) on the peer
// problems up to mate in 4; one CTest case per problem.

using TPeerRow = test::TDirectmateRow;

// The rows up to mate in 4; one unreadable-table row when the table cannot be read, which fails.
std::vector<TPeerRow> LoadPeerRows() {
    std::vector<TPeerRow> aRows = test::PeerTableForSuite();
    std::erase_if(aRows, [](const TPeerRow& r) { return !test::IsUnreadableTableRow(r) && r.m_nMoves > 4; });
    return aRows;
}

// One row of the table by its id; throws when the table cannot be read.
TPeerRow PeerRow(const std::string& sId) {
    for (const TPeerRow& r : test::PeerTable())
        if (r.m_sId == sId) return r;
    throw std::runtime_error(sId + " is not in the peer table");
}

class PeerKeysEveryThreadCount : public ::testing::TestWithParam<TPeerRow> {};

TEST_P(PeerKeysEveryThreadCount, SameKeysAsOneThread) {
    const TPeerRow& r = GetParam();
    ASSERT_FALSE(test::IsUnreadableTableRow(r)) << r.m_sFlags;
    TFixture one(r.m_sFen, r.m_nMoves);
    ASSERT_TRUE(one.bOk);
    const TSolveOutcome base = one.Solve(1);
    ASSERT_EQ(base.m_eCompletion, TSearchCompletion::Complete);
    const std::string sBase = SortedKeys(base.m_vKeys);
    EXPECT_EQ(sBase, SortedKeys(r.m_sKeysUci));
    for (int nThreads = 2; nThreads <= 32; ++nThreads) {
        TFixture f(r.m_sFen, r.m_nMoves);
        const TSolveOutcome o = f.Solve(nThreads);
        EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << nThreads << " threads: " << o.m_sError;
        EXPECT_EQ(SortedKeys(o.m_vKeys), sBase) << nThreads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerKeysEveryThreadCount, ::testing::ValuesIn(LoadPeerRows()),
                         [](const ::testing::TestParamInfo<TPeerRow>& row) { return row.param.m_sId; });

// The same with nodes of three plies and more shared by idle threads (in the product only far
// deeper nodes are: the depth is a speed setting and never changes a key), at a few thread
// counts: the splits, the mates proved by helpers and the folded answers all reach the keys.
class PeerKeysDeepSplits : public ::testing::TestWithParam<TPeerRow> {};

TEST_P(PeerKeysDeepSplits, SameKeysAsOneThread) {
    const TPeerRow& r = GetParam();
    ASSERT_FALSE(test::IsUnreadableTableRow(r)) << r.m_sFlags;
    const TMoveSplitSettings saved = MoveSplitSettings();
    MoveSplitSettings().m_nMinPlies = 3;
    struct TRestore {
        TMoveSplitSettings m_s;
        ~TRestore() { MoveSplitSettings() = m_s; }
    } restore{saved};
    const std::string sExpected = SortedKeys(r.m_sKeysUci);
    for (int nThreads : {2, 7, 32}) {
        TFixture f(r.m_sFen, r.m_nMoves);
        const TSolveOutcome o = f.Solve(nThreads);
        EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << nThreads << " threads: " << o.m_sError;
        EXPECT_EQ(SortedKeys(o.m_vKeys), sExpected) << nThreads << " threads";
    }
    // The tail rule alone: only nodes the usual depth never shares, White from three plies and
    // Black from four, and only while a quarter of the places is free.
    MoveSplitSettings().m_nMinPlies = 99;
    MoveSplitSettings().m_nMinTailPlies = 3;
    MoveSplitSettings().m_nMinTailBlackPlies = 4;
    MoveSplitSettings().m_nTailFreeShare = 25;
    for (int nThreads : {7, 32}) {
        TFixture f(r.m_sFen, r.m_nMoves);
        const TSolveOutcome o = f.Solve(nThreads);
        EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << nThreads << " threads, tail rule: " << o.m_sError;
        EXPECT_EQ(SortedKeys(o.m_vKeys), sExpected) << nThreads << " threads, tail rule";
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerKeysDeepSplits, ::testing::ValuesIn(LoadPeerRows()),
                         [](const ::testing::TestParamInfo<TPeerRow>& row) { return row.param.m_sId; });

// ---------------------------------------------------------------------------------------------
// The statistics bench/threads reads: the virtual critical path of a run with splits stays
// between its parts and the whole work, and the counts are the run's own.

TEST(ThreadRunStats, CriticalPathLiesBetweenLongestFirstMoveAndAllWork) {
    const TMoveSplitSettings saved = MoveSplitSettings();
    MoveSplitSettings().m_nMinPlies = 3;  // splits below the first moves of a four-mover
    CollectThreadRunStats.store(true);
    struct TRestore {
        TMoveSplitSettings m_s;
        ~TRestore() {
            MoveSplitSettings() = m_s;
            CollectThreadRunStats.store(false);
        }
    } restore{saved};
    const TPeerRow r = PeerRow("pr17");
    TFixture f(r.m_sFen, r.m_nMoves);
    ASSERT_TRUE(f.bOk);
    const TSolveOutcome o = f.Solve(4);
    ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << o.m_sError;
    EXPECT_EQ(SortedKeys(o.m_vKeys), SortedKeys(r.m_sKeysUci));
    const TThreadRunStats st = LastThreadRunStats();
    EXPECT_EQ(st.m_nNodes, o.m_nNodes);
    EXPECT_GT(st.m_nSplits, 0u);
    EXPECT_GT(st.m_nWorkerCpuUs, 0u);
    EXPECT_GE(st.m_nLongestFirstMove, 0);
    // Every worker starts after the preparation and spends at least the longest first move...
    EXPECT_GE(st.m_nVirtualEndUs, st.m_nPrepCpuUs + st.m_nLongestFirstMoveUs);
    // ...and the path is made of pieces of the threads' own work, never more than all of it.
    EXPECT_LE(st.m_nVirtualEndUs, st.m_nPrepCpuUs + st.m_nWorkerCpuUs + st.m_nHelperCpuUs);
}

// ---------------------------------------------------------------------------------------------
// Modes and edges of the driver.

TEST(FirstMoveThreads, FirstSolutionModeReportsOneRealKey) {
    // cp03: two keys, d1h5 and d1b3.
    const TPeerRow row = PeerRow("cp03");
    TFixture f(row.m_sFen, row.m_nMoves);
    const TSolveOutcome o = f.Solve(8, false);
    EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete);
    ASSERT_EQ(o.m_vKeys.size(), 1u);
    const std::string sKey = MoveToLongAlgebraic(o.m_vKeys[0]);
    EXPECT_TRUE(sKey == "d1h5" || sKey == "d1b3") << sKey;
}

// Every worker starts at once (the head start of short problems off).
struct TNoHeadStart {
    std::uint32_t m_nSaved = ShortRunHeadStartMs.exchange(0);
    ~TNoHeadStart() { ShortRunHeadStartMs.store(m_nSaved); }
};

TEST(FirstMoveThreads, HundredThreadsStartSixtyFourWorkers) {
    const TNoHeadStart noHeadStart;
    TFixture f("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    const TSolveOutcome o = f.Solve(100);
    EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(SortedKeys(o.m_vKeys), "a7f2");
    EXPECT_EQ(f.pProblem->Run().m_nFinishedThreads.load(), kMaxFirstMoveThreads);
}

// The workers' threads stay alive between runs: however many runs of eight threads follow one
// another, the pool never holds more than eight, and every run finds the keys of one thread,
// whether the threads sleep at once after a run, watch a few milliseconds for the next run's
// jobs, or still watch when it comes. A run at a lowered priority has threads of its own (a
// pooled thread could not get its priority back) and leaves the pool alone.
TEST(FirstMoveThreads, LaterRunsReuseTheWorkersThreads) {
    const TNoHeadStart noHeadStart;
    const TPeerRow row = PeerRow("cp03");
    TFixture f(row.m_sFen, row.m_nMoves);
    const std::uint64_t nBefore = PooledWorkerThreadsStarted();
    const std::uint32_t nSavedAwake = WorkersAwakeAfterRunUs.load();
    int nRun = 0;
    for (const std::int32_t nPriority : {-1, 0, -2, -1, 0, 0, 0, 0}) {
        WorkersAwakeAfterRunUs.store(std::array<std::uint32_t, 3>{0, 5000, 200'000}[std::size_t(nRun++ % 3)]);
        f.pProblem->m_nPriority = nPriority;
        const std::uint64_t nRunBefore = PooledWorkerThreadsStarted();
        const TSolveOutcome o = f.Solve(8);
        EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << nPriority;
        EXPECT_EQ(SortedKeys(o.m_vKeys), "d1b3 d1h5") << nPriority;
        EXPECT_EQ(f.pProblem->Run().m_nFinishedThreads.load(), 8) << nPriority;
        if (nPriority == -2) {
            EXPECT_EQ(PooledWorkerThreadsStarted(), nRunBefore);
        }
        EXPECT_LE(PooledWorkerThreadsStarted() - nBefore, 8u) << nPriority;
    }
    WorkersAwakeAfterRunUs.store(nSavedAwake);
    // A test before this one in the same process may have filled the pool already: then the
    // runs had threads enough and started none.
    if (nBefore == 0) {
        EXPECT_GE(PooledWorkerThreadsStarted() - nBefore, 1u);
    }
}

// Short problems do not pay for threads: a mate in two that the first worker solves within its
// head start (a generous one here, so that a loaded machine does not decide the test) is solved
// by that worker alone, with all keys, at 32 threads.
TEST(FirstMoveThreads, ShortProblemIsSolvedByTheFirstWorkerAlone) {
    const std::uint32_t nSaved = ShortRunHeadStartMs.exchange(10'000);
    {
        TFixture f("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
        const TSolveOutcome o = f.Solve(32);
        EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete);
        EXPECT_EQ(SortedKeys(o.m_vKeys), "a7f2");
        EXPECT_EQ(f.pProblem->Run().m_nFinishedThreads.load(), 1);
    }
    ShortRunHeadStartMs.store(nSaved);
}

// A first move whose answer is undecided in the pass without heuristics: one thread and the
// first-move threads follow one rule (search it once more as plain chess; that answer stands).
// The plain search never answers undecided at the root, so stand-ins give such answers.
std::atomic<int> g_nSearchedAgain{0};
TSearchResult UndecidedUntilSearchedAgain(TChessboard& child) {
    if (!ThreadState(child).m_bNoRepetitionBooking) return RESULT_REPETITION;
    g_nSearchedAgain.fetch_add(1);
    return FindMateBlackReplies(child);
}
TSearchResult AlwaysDoubtful(TChessboard& child) {
    if (ThreadState(child).m_bNoRepetitionBooking) g_nSearchedAgain.fetch_add(1);
    return RESULT_DOUBTFUL;
}

TEST(FirstMoveThreads, UndecidedFirstMovesFollowTheRuleOfOneThread) {
    struct TRow {
        const char* m_szName;
        TFirstMoveReplySearch m_fnStandIn;
        const char* m_szKeys;
    };
    const TRow aRows[] = {
        {"undecided, then mate or no mate", &UndecidedUntilSearchedAgain, "f8e7"},
        {"undecided every time", &AlwaysDoubtful, "-"},
    };
    // A mate in 3 with castling in the tree: 1.Qe7! is its one key. The register is cleared at
    // the start, so the one-thread entry has no quick pass (whose short tests prove the key
    // without the reply search) and both counts search every first move.
    const bool bSavedClear = std::exchange(Options().m_bClearRegisterOnStartSolving, true);
    struct TRestoreClear {
        bool m_b;
        ~TRestoreClear() { Options().m_bClearRegisterOnStartSolving = m_b; }
    } restoreClear{bSavedClear};
    const char* const szFen = "5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1";
    for (const TRow& r : aRows) {
        int nSearchedAgainInOne = -1;
        for (int nThreads : {1, 4}) {
            TFixture f(szFen, 3);
            g_nSearchedAgain.store(0);
            FirstMoveReplySearchStandIn.store(r.m_fnStandIn);
            const TSolveOutcome o = f.Solve(nThreads);
            FirstMoveReplySearchStandIn.store(nullptr);
            EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << r.m_szName << ", " << nThreads << " threads";
            EXPECT_EQ(SortedKeys(o.m_vKeys), r.m_szKeys) << r.m_szName << ", " << nThreads << " threads";
            // Every legal first move is searched once more, once.
            EXPECT_GT(g_nSearchedAgain.load(), 10) << r.m_szName;
            if (nThreads == 1) nSearchedAgainInOne = g_nSearchedAgain.load();
            else EXPECT_EQ(g_nSearchedAgain.load(), nSearchedAgainInOne) << r.m_szName;
        }
    }
}

TEST(FirstMoveThreads, StopBeforeTheStartSearchesNothing) {
    TFixture f("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    TChessProblem& problem = *f.pProblem;
    TSearchRoot root(*problem.GetPosition());
    root.m_nThreadCount = 4;
    problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
    problem.Run().m_RunControl.RequestStop();
    TMoveList solutions;
    solutions.m_bUnique = true;
    const TFirstMoveThreadsOutcome o = SolveWithFirstMoveThreads(root, 3, solutions, false, nullptr);
    EXPECT_EQ(o.m_cResult, kThreadsNoKey);
    EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Stopped);
    EXPECT_EQ(problem.Run().m_nFinishedThreads.load(), 0);
}

// The start position has no mate in 12: a search far longer than any test, which only a stop ends.
constexpr const char* kNoMateLongSearch = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The fixture's root set up for a worker of its own: a 23-ply all-keys search of many threads.
TChessboard& PrepareLongSearchRoot(TFixture& f) {
    TChessProblem& problem = *f.pProblem;
    TChessboard& rootNode = *problem.GetPosition();
    rootNode.m_pProblem = &problem;
    InitProblemStartPosition(rootNode, 23, false);
    rootNode.m_nMoves = 23;
    problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS | ENGINE_MULTITHREADED;
    return rootNode;
}

// The moves on the root's list in this order, none analysed yet.
void ListFirstMoves(TSearchRoot& root, const TMove* pMoves, int nCount) {
    root.m_FirstMoves.m_bUnique = true;
    for (int i = 0; i < nCount; ++i) {
        AddMoveIfAbsent(root.m_FirstMoves, pMoves[i]);
        root.m_vStates.push_back(kFirstMoveNotAnalysed);
        root.m_vThreadCounts.push_back(0);
        root.m_vPassCounts.push_back(0);
    }
}

// Every legal first move of the start position on the root's list, none analysed yet.
void ListEveryFirstMove(TSearchRoot& root, TChessboard& rootNode) {
    TMove aMoves[kMoveListCapacity];
    const int nCount = GenerateAllWhiteMoves(rootNode, aMoves);
    ASSERT_EQ(nCount, 20);
    ListFirstMoves(root, aMoves, nCount);
}

// A verdict on a move another worker still searches abandons that search: the worker gives the
// move back (its pass undone) and goes on with the next move, where a cancel would end it.
TEST(FirstMoveThreads, AVerdictOnItsMoveSendsTheWorkerToTheNextMove) {
    TFixture f(kNoMateLongSearch, 12);
    TChessboard& rootNode = PrepareLongSearchRoot(f);
    rootNode.m_ucSearchType = 2;
    TSearchRoot root(rootNode);
    ListEveryFirstMove(root, rootNode);
    TFirstMoveJob job(root, 0, 2);
    std::thread worker([&] { job.ThreadProc(); });
    // The move the worker searches now, -1 while it searches none (within 10 s).
    auto MoveAtWork = [&](int nOther) {
        const auto tEnd = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < tEnd) {
            {
                std::lock_guard lock(root.m_lock);
                const int k = root.m_aSearchesAtWork[0].m_nMove;
                if (k >= 0 && k != nOther) return k;
            }
            std::this_thread::sleep_for(1ms);
        }
        return -1;
    };
    const int k = MoveAtWork(-1);
    ASSERT_GE(k, 0);
    {
        // Another worker's verdict on the move, as its Decide records it.
        std::lock_guard lock(root.m_lock);
        root.m_vStates[std::size_t(k)] = kFirstMoveNoMate;
        root.m_aSearchesAtWork[0].m_pJob->AbandonMove();
        root.m_aSearchesAtWork[0] = {};
    }
    const int kNext = MoveAtWork(k);
    EXPECT_GE(kNext, 0) << "the worker went on with another move";
    {
        std::lock_guard lock(root.m_lock);
        EXPECT_EQ(root.m_vPassCounts[std::size_t(k)], 0) << "the abandoned pass is undone";
        EXPECT_EQ(root.m_vThreadCounts[std::size_t(k)], 0);
    }
    EXPECT_EQ(job.Result(), TFirstMoveJobResult::Running);
    job.Cancel();
    worker.join();
    EXPECT_TRUE(job.WasInterrupted());
    EXPECT_NE(job.Result(), TFirstMoveJobResult::Mate);
}

// Which first move a worker takes next, by the table's states, passes started and workers at
// work, and the worker's relaxation step. The case that once ended 32-thread runs "stopped" with
// nobody having stopped them: an open move given back at 5 passes while every worker had taken
// six relaxation steps was taken by none, so it stayed undecided (sometimes a key).
TEST(FirstMoveThreads, APickLeavesNoOpenMoveToNobody) {
    constexpr std::int8_t O = kFirstMoveOpen, N = kFirstMoveNoMate, M = kFirstMoveMate;
    struct TCase {
        const char* m_szWhat;
        std::vector<std::int8_t> m_vStates;
        std::vector<std::uint8_t> m_vPasses, m_vThreads;
        int m_nStep;
        bool m_bFreeOnly, m_bFromTheEnd;
        int m_nPicked;
        int m_nMostWorkers = 0;
    };
    const TCase aCases[] = {
        {"the fewest passes at or above the step", {O, O, O}, {7, 6, 8}, {0, 0, 0}, 6, false, false, 1},
        {"a move searched now is shared unless only free moves count", {O, O}, {6, 7}, {1, 0}, 6, false, false, 0},
        {"only free moves", {O, O}, {6, 7}, {1, 0}, 6, true, false, 1},
        {"read from the end", {O, O, O}, {6, 6, 6}, {0, 0, 0}, 6, false, true, 2},
        {"a free move below the step is taken when nothing else is", {N, O, M, O}, {9, 5, 9, 7}, {0, 0, 0, 1}, 6, true, false, 1},
        {"the lowest of them", {O, O, O}, {4, 2, 3}, {0, 0, 0}, 6, false, false, 1},
        {"one below the step that another worker searches stays with it", {O, N}, {5, 9}, {1, 0}, 6, false, false, -1},
        {"decided moves are never taken", {N, M}, {9, 9}, {0, 0}, 0, false, false, -1},
        {"a move with the most workers a long search lets share it is passed by", {O, O, O}, {6, 7, 8}, {3, 2, 0}, 6, false, false, 1, 3},
        {"under that bound it is shared", {O, O}, {6, 7}, {2, 0}, 6, false, false, 0, 3},
        {"every open move at the bound: none", {O, O}, {6, 7}, {3, 3}, 6, false, false, -1, 3},
    };
    TChessboard node{};
    for (const TCase& c : aCases) {
        TSearchRoot root(node);
        root.m_vStates = c.m_vStates;
        root.m_vPassCounts = c.m_vPasses;
        root.m_vThreadCounts = c.m_vThreads;
        EXPECT_EQ(PickFirstMoveForStep(root, c.m_nStep, c.m_bFreeOnly, c.m_bFromTheEnd, c.m_nMostWorkers), c.m_nPicked)
            << c.m_szWhat;
    }
}

// A run for its first key while a mate found under heuristics is proved without them: a worker
// takes no first move and leaves its place of the thread budget to the proof's splits; when the
// proof ends it takes its place back and goes on with the moves.
TEST(FirstMoveThreads, AWorkerWaitsWithoutItsPlaceWhileAProofIsAtWork) {
    TFixture f(kNoMateLongSearch, 12);
    TChessboard& rootNode = PrepareLongSearchRoot(f);
    f.pProblem->m_nEngineMode = ENGINE_ONE_SOLUTION | ENGINE_MULTITHREADED;
    rootNode.m_ucSearchType = 2;
    TSearchRoot root(rootNode);
    ListEveryFirstMove(root, rootNode);
    root.m_nProofsAtWork = 1;  // another worker's proof
    TSplitRun run(2);
    run.Enter();  // that worker's place
    TFirstMoveJob job(root, 1, 2, &run);
    std::thread worker([&] { job.ThreadProc(); });
    std::this_thread::sleep_for(100ms);
    {
        std::lock_guard lock(root.m_lock);
        EXPECT_EQ(root.m_aSearchesAtWork[1].m_nMove, -1) << "a first move was taken during the proof";
        for (std::uint8_t n : root.m_vPassCounts) EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(run.Running(), 1) << "the waiting worker kept its place";
    {
        std::lock_guard lock(root.m_lock);
        root.m_nProofsAtWork = 0;
    }
    root.m_cvProofs.notify_all();
    int k = -1;
    for (const auto tEnd = std::chrono::steady_clock::now() + 10s; k < 0 && std::chrono::steady_clock::now() < tEnd;) {
        std::this_thread::sleep_for(1ms);
        std::lock_guard lock(root.m_lock);
        k = root.m_aSearchesAtWork[1].m_nMove;
    }
    EXPECT_GE(k, 0) << "the worker never went on after the proof";
    EXPECT_EQ(run.Running(), 2) << "the worker took its place back";
    job.Cancel();
    worker.join();
    EXPECT_TRUE(job.WasInterrupted());
    run.Release(1);
    EXPECT_EQ(run.Running(), 0);
}

// A run that ends at its first key: the worker that proves the key stops the others itself (no
// driver runs here to cancel them), and a worker that starts after the key takes no first move.
// The root is the scholar's mate before 4.Qxf7#, searched for a mate in 12: every other first
// move is a search far longer than any test.
TEST(FirstMoveThreads, TheWorkerThatProvesTheFirstKeyStopsTheOthers) {
    TFixture f("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 12);
    TChessProblem& problem = *f.pProblem;
    TChessboard& rootNode = PrepareLongSearchRoot(f);
    problem.m_nEngineMode = ENGINE_ONE_SOLUTION | ENGINE_MULTITHREADED;
    rootNode.m_ucSearchType = 2;
    TSearchRoot root(rootNode);
    // The key second: the first worker takes the first move, the second the key.
    TMove aMoves[kMoveListCapacity];
    const int nCount = GenerateAllWhiteMoves(rootNode, aMoves);
    const auto pKey = std::find_if(aMoves, aMoves + nCount, [](const TMove& m) { return MoveToLongAlgebraic(m) == "h5f7"; });
    ASSERT_NE(pKey, aMoves + nCount);
    std::iter_swap(pKey, aMoves + 1);
    if (MoveToLongAlgebraic(aMoves[0]) == "h5f7") std::swap(aMoves[0], aMoves[1]);
    ListFirstMoves(root, aMoves, nCount);
    ASSERT_EQ(MoveToLongAlgebraic(root.m_FirstMoves.m_moves[1]), "h5f7");

    TFirstMoveJob longJob(root, 1, 3);
    std::atomic<bool> bLongEnded{false};
    std::thread longWorker([&] {
        longJob.ThreadProc();
        bLongEnded.store(true);
    });
    bool bOnFirstMove = false;
    for (const auto tEnd = std::chrono::steady_clock::now() + 10s; !bOnFirstMove && std::chrono::steady_clock::now() < tEnd;) {
        std::this_thread::sleep_for(1ms);
        std::lock_guard lock(root.m_lock);
        bOnFirstMove = root.m_aSearchesAtWork[1].m_nMove == 0;
    }
    EXPECT_TRUE(bOnFirstMove) << "the first worker never searched the first move";

    TFirstMoveJob keyJob(root, 0, 3);
    std::thread keyWorker([&] { keyJob.ThreadProc(); });
    keyWorker.join();
    EXPECT_EQ(keyJob.Result(), TFirstMoveJobResult::Mate);
    EXPECT_EQ(SortedKeys(keyJob.FoundMoves().m_moves), "h5f7");

    for (const auto tEnd = std::chrono::steady_clock::now() + 20s; !bLongEnded.load() && std::chrono::steady_clock::now() < tEnd;)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(bLongEnded.load()) << "the key did not stop the other worker";
    longJob.Cancel();  // (a failed test still ends)
    longWorker.join();
    EXPECT_TRUE(longJob.WasInterrupted());
    EXPECT_NE(longJob.Result(), TFirstMoveJobResult::Mate);

    TFirstMoveJob lateJob(root, 2, 3);
    std::thread lateWorker([&] { lateJob.ThreadProc(); });
    lateWorker.join();
    EXPECT_NE(lateJob.Result(), TFirstMoveJobResult::Mate);
    std::lock_guard lock(root.m_lock);
    EXPECT_EQ(root.m_aSearchesAtWork[2].m_nMove, -1);
    for (std::size_t i = 2; i < root.m_vPassCounts.size(); ++i)
        EXPECT_EQ(root.m_vPassCounts[i], 0) << "a worker started after the key took move " << i;
}

// A worker copies the root on its own thread as its job starts. A cancel that comes before that
// copy is not lost: the job returns at once, with no key, though its search would take hours.
TEST(FirstMoveThreads, ACancelBeforeTheWorkerCopiedTheRootEndsItsJob) {
    TFixture f(kNoMateLongSearch, 12);
    TChessboard& rootNode = PrepareLongSearchRoot(f);
    TSearchRoot root(rootNode);
    ListEveryFirstMove(root, rootNode);
    TFirstMoveJob job(root, 0, 1);
    job.Cancel();
    const auto t0 = std::chrono::steady_clock::now();
    std::thread worker([&] { job.ThreadProc(); });
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 20s) << "a cancelled job searched on";
    EXPECT_NE(job.Result(), TFirstMoveJobResult::Mate);
    EXPECT_TRUE(job.FoundMoves().m_moves.empty());
    ASSERT_NE(job.Node().m_pSearchData, nullptr) << "the job copied the root";
    EXPECT_EQ(job.Node().m_pSearchData->m_State.m_ucStopFlag.load(), 2);
}

// A stop ends a long run of eight threads as stopped, with no key. How soon it acts is measured
// by bench/stops; the bound here only catches a stop that is never seen.
TEST(FirstMoveThreads, StopEndsTheRunAsStopped) {
    TFixture f(kNoMateLongSearch, 12);
    TSolveOutcome o;
    std::atomic<bool> bDone{false};
    std::thread solver([&] {
        o = f.Solve(8);
        bDone.store(true);
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(bDone.load()) << "the search ended before the stop";
    const auto t0 = std::chrono::steady_clock::now();
    f.pProblem->RequestStop();
    while (!bDone.load() && std::chrono::steady_clock::now() - t0 < 20s) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(bDone.load()) << "the run went on 20 s after its stop";
    solver.join();
    EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Stopped);
    EXPECT_TRUE(o.m_vKeys.empty());
}

TEST(FirstMoveThreads, PauseHoldsEveryThreadAndResumeGivesTheSameKeys) {
    // mt0154, a mate in 5 of a few seconds in one thread.
    const TPeerRow row = PeerRow("mt0154");
    const std::string& sKeys = row.m_sKeysUci;
    TFixture f(row.m_sFen, 5);
    TChessProblem& problem = *f.pProblem;
    TSolveOutcome o;
    std::atomic<bool> bDone{false};
    std::thread solver([&] {
        o = f.Solve(8);
        bDone.store(true);
    });
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(problem.RequestPause());
    std::this_thread::sleep_for(300ms);  // every poll sees the pause within 100 ms
    const std::uint64_t nBefore = problem.Run().m_nNodeCounter.load();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(problem.Run().m_nNodeCounter.load(), nBefore) << "a thread searched on during the pause";
    EXPECT_FALSE(bDone.load());
    ASSERT_TRUE(problem.Resume());
    solver.join();
    EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(SortedKeys(o.m_vKeys), SortedKeys(sKeys));
}

TEST(FirstMoveThreads, TimeLimitStopsTheRun) {
    TFixture f(kNoMateLongSearch, 12);
    SolveTimeLimitSeconds.store(1);
    const auto t0 = std::chrono::steady_clock::now();
    const TSolveOutcome o = f.Solve(4);
    SolveTimeLimitSeconds.store(-1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1600ms);
    EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Stopped);
    EXPECT_EQ(f.pProblem->Run().m_bTimedOut.load(), 1);
}

TEST(FirstMoveThreads, InterruptSignalStopsTheRun) {
    TFixture f(kNoMateLongSearch, 12);
    TSolveOutcome o;
    {
        TStopOnInterrupt guard(*f.pProblem);
        std::thread solver([&] { o = f.Solve(4); });
        std::this_thread::sleep_for(200ms);
        // SIGTERM: a test run as a script's background job starts with SIGINT ignored, which
        // the guard then leaves ignored.
        std::raise(SIGTERM);
        solver.join();
    }
    EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Stopped);
    EXPECT_TRUE(f.pProblem->Run().m_RunControl.IsStopRequestedForAll());
}

TEST(FirstMoveThreads, SwitchForAllThreadsIsHandedBackAndTheAnswerStays) {
    // mt0062, a mate in 4 of a tenth of a second in two threads: the switch lands mid-run.
    const TPeerRow row = PeerRow("mt0062");
    TFixture f(row.m_sFen, row.m_nMoves);
    TSolveOutcome o;
    std::atomic<bool> bDone{false};
    std::thread solver([&] {
        o = f.Solve(2);
        bDone.store(true);
    });
    std::this_thread::sleep_for(20ms);
    TSwitchRequest req;
    req.m_nThread = kAllThreads;
    req.m_nPly = 599;
    req.m_nMode = 1;
    const bool bSwitched = !bDone.load() && f.pProblem->RequestSwitch(req);
    solver.join();
    EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(SortedKeys(o.m_vKeys), SortedKeys(row.m_sKeysUci));
    EXPECT_TRUE(bSwitched) << "the run ended before the switch";
    EXPECT_NE(f.pProblem->Run().m_RunControl.Load().m_eState, RunState::Switch) << "nobody handed the switch back";
}

// The user's switches at the root, asked one after another while the workers search: each gives up
// the first moves in hand (a skip, five skipped, a swap, a move to the end, a move typed in, for
// every worker or one of them), and the moves given up are searched later, so the run still ends
// complete with the answer of one thread: every key of a #6 with nine of them, and the one key of
// the same position as a #5.
TEST(FirstMoveThreads, SwitchesAtTheRootLoseNoKeyAtAnyThreadCount) {
    const char* const szFen = "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1";
    for (const auto& [nMoves, nKeys] : {std::pair{6, 9u}, std::pair{5, 1u}}) {
        TFixture one(szFen, nMoves);
        ASSERT_TRUE(one.bOk);
        const TSolveOutcome base = one.Solve(1);
        ASSERT_EQ(base.m_eCompletion, TSearchCompletion::Complete);
        ASSERT_EQ(base.m_vKeys.size(), nKeys);
        const std::string sKeys = SortedKeys(base.m_vKeys);
        // Typed in: a first move that is no key (the king's capture), and another.
        const std::array<TMove, 2> aTyped = {MakeMove(62, 63), MakeMove(48, 40)};
        for (int nThreads : {2, 3, 8}) {
            TFixture f(szFen, nMoves);
            TSolveOutcome o;
            std::atomic<bool> bDone{false};
            std::thread solver([&] {
                o = f.Solve(nThreads);
                bDone.store(true);
            });
            int nAsked = 0;
            for (int i = 0; i < 16 && !bDone.load(); ++i) {
                std::this_thread::sleep_for(nMoves == 6 ? 100ms : 30ms);
                TSwitchRequest req;
                req.m_nThread = i % 3 == 0 ? kAllThreads : (i / 3) % nThreads;
                req.m_nPly = 599;
                req.m_nMode = std::uint8_t(i % 5 == 3 ? 1 : i % 5 == 4 ? 2 : 0);
                req.m_nArgument = std::uint8_t(i % 7 == 5 ? 5 : i % 7 == 6 ? 0 : 1);
                req.m_nMove = std::bit_cast<std::uint32_t>(aTyped[std::size_t(i % 2)]);
                if (f.pProblem->RequestSwitch(req)) ++nAsked;
            }
            solver.join();
            EXPECT_GT(nAsked, 0) << nThreads << " threads, #" << nMoves << ": the run ended before the switches";
            EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << nThreads << " threads, #" << nMoves << ": " << o.m_sError;
            EXPECT_EQ(SortedKeys(o.m_vKeys), sKeys) << nThreads << " threads, #" << nMoves;
        }
    }
}

// A failure inside a worker's search: the run fails with the error and never says "no mate".
std::atomic<int> g_nCallbackCalls{0};
void ThrowingProgressCallback(TChessboard*, void*) {
    if (g_nCallbackCalls.fetch_add(1) == 3) throw ChessException("injected search failure");
}

TEST(FirstMoveThreads, ExceptionInAWorkerFailsTheRun) {
    TFixture f(kNoMateLongSearch, 3);
    g_nCallbackCalls.store(0);
    ProgressLineCallback = &ThrowingProgressCallback;
    const TSolveOutcome o = f.Solve(4);
    ProgressLineCallback = nullptr;
    EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Failed);
    EXPECT_EQ(o.m_sError, "injected search failure");
    EXPECT_EQ(f.pProblem->Run().m_eCompletion.load(), TRunCompletion::Failed);
}

// The deepest line fits the workers' stacks: a mate in 300 with a lone rook sends the search
// straight down to the last plies. Run under ASan to see an overflow.
std::atomic<int> g_nLowestPlies{1000};
void RecordDepthCallback(TChessboard* pNode, void*) {
    if (!pNode) return;
    int n = g_nLowestPlies.load();
    while (pNode->m_nMoves < n && !g_nLowestPlies.compare_exchange_weak(n, pNode->m_nMoves)) {
    }
}

TEST(FirstMoveThreads, SixHundredPlyLineFitsTheStack) {
    // The reply scorers end a Black node at a reply that returns to a position four plies up, so
    // with them this shuffling ending never dives; they add no frame that stays on the stack
    // along the line (each call returns before the reply is searched), so the line is measured
    // without them.
    SetBlackReplyScorersEnabled(false);
    struct TScorersBack {
        ~TScorersBack() { SetBlackReplyScorersEnabled(kBlackReplyScorersDefault); }
    } scorersBack;
    TFixture f("8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 300);
    TChessProblem& problem = *f.pProblem;
    g_nLowestPlies.store(1000);
    ProgressLineCallback = &RecordDepthCallback;
    TSolveOutcome o;
    std::thread solver([&] { o = f.Solve(2); });
    const auto t0 = std::chrono::steady_clock::now();
    while (g_nLowestPlies.load() > 9 && std::chrono::steady_clock::now() - t0 < 20s) std::this_thread::sleep_for(5ms);
    problem.RequestStop();
    solver.join();
    ProgressLineCallback = nullptr;
    EXPECT_LE(g_nLowestPlies.load(), 9) << "the search did not reach the bottom of a 599-ply line";
    EXPECT_NE(o.m_eCompletion, TSearchCompletion::Failed) << o.m_sError;
}

// ---------------------------------------------------------------------------------------------

TEST(ThreadSetup, LevelThreadNumbersAreUniqueAcrossThreads) {
    std::vector<std::vector<std::int32_t>> aFirsts(8);
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 8; ++t)
        aThreads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) aFirsts[std::size_t(t)].push_back(AcquireLevelThreadNumbers(64));
        });
    for (std::thread& t : aThreads) t.join();
    std::vector<std::int32_t> aAll;
    for (const auto& v : aFirsts) aAll.insert(aAll.end(), v.begin(), v.end());
    std::sort(aAll.begin(), aAll.end());
    for (std::size_t i = 0; i < aAll.size(); ++i) {
        EXPECT_GE(aAll[i], kLevelIdBase);
        if (i > 0) {
            EXPECT_GE(aAll[i] - aAll[i - 1], 64) << "two splits share thread numbers";
        }
    }
}

TEST(ThreadSetup, StackCoversTheDeepestLine) {
    EXPECT_GE(SearchThreadStackBytes(599), std::size_t(599) * 48 * 1024);
    EXPECT_GE(SearchThreadStackBytes(1), std::size_t(4) << 20);
}

}  // namespace
}  // namespace tarnwick
