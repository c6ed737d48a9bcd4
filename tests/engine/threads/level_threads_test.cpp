/*
 * Checks the threads that share the moves of one White-to-move node, first the table that maps a
 * tuple of search parameters to its search function, then the split that runs such a function in
 * several threads. Small fake functions stand in for the real search, so a test can count the
 * moves taken, choose the mating move, throw, or wait for a stop. The fakes report through global
 * atomics, which a test sets before it splits. The dispatch table is shared as well: tests clear
 * it, register the rows they need and clear it again, so that no row leaks into the next test.
 */
#include "engine/threads/level_threads.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/move_split.h"
#include "engine/threads/thread_setup.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------------
// The dispatch table.

std::string SelectionError(const TLevelTuple& t) {
    // Only std::runtime_error is turned into text; another exception type would leave the helper
    // and fail the test. A lookup that succeeds gives "no error", which equals none of the
    // expected messages.
    try {
        (void)SelectFindMateLevelInstance(t);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(LevelDispatch, ValuesOutsideTheirSetsNameTheParameter) {
    // With the table empty, even a tuple of valid values fails, but with the name of the instance
    // instead of the name of a parameter.
    ClearFindMateLevelInstances();
    const std::string sPrefix = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for ";
    struct TCase {
        TLevelTuple m_tuple;
        const char* m_szParameter;
    };
    // Whether the last value is allowed depends on the others: 3 is refused here when the fifth
    // value is 1, yet {3,0,0,1,0,3} below passes the value check and is reported as an instance
    // without a row.
    const TCase aCases[] = {
        {{10, 0, 0, 1, 0, 9}, "bAllowExceptions"},
        {{3, 2, 0, 1, 0, 9}, "VerifyHeuristics"},
        {{3, 0, 0, 1, 0, 0}, "m_shLookForQuickerMateDepth"},
        {{3, 0, 0, 1, 1, 3}, "m_shLookForQuickerMateDepth"},
        {{2, 0, 0, 1, 0, -9}, "m_shLookForQuickerMateDepth"},
        {{2, 1, 1, 1, 0, -32767}, "m_shLookForQuickerMateDepth"},
        {{2, 1, 0, 1, 0, 7}, "m_shLookForQuickerMateDepth"},  // the single-threaded form has no row
    };
    for (const TCase& c : aCases) EXPECT_EQ(SelectionError(c.m_tuple), sPrefix + c.m_szParameter);
    // A tuple of the instance set whose row is still empty names the instance, the nine tuples
    // off the grid included.
    EXPECT_EQ(SelectionError({4, -1, 1, 0, 1, 11}), sPrefix + "FindMateLevel<4,-1,1,0,1,11>");
    EXPECT_EQ(SelectionError({3, 0, 0, 1, 0, 3}), sPrefix + "FindMateLevel<3,0,0,1,0,3>");
    // Differs from a refused tuple above only in the third value: with 1 there, -32767 is outside
    // the set; with 0 it belongs to an instance.
    EXPECT_EQ(SelectionError({2, 1, 0, 1, 0, -32767}), sPrefix + "FindMateLevel<2,1,0,1,0,-32767>");
}

// The dispatch test compares the addresses of these two and does not call them. Their bodies
// differ, so the addresses stay distinct even under a linker that folds identical functions.
TSearchResult FakeLevelA(TChessboard&, std::uint16_t) { return 1; }
TSearchResult FakeLevelB(TChessboard&, std::uint16_t) { return 0; }

TEST(LevelDispatch, EachTupleReachesItsOwnRow) {
    ClearFindMateLevelInstances();
    // The rows differ only in the third value, so a lookup that ignored it would return the wrong
    // function for one of them.
    const TFindMateLevelRow aRows[] = {{{7, 1, 1, 1, 0, 11}, &FakeLevelA}, {{7, 1, 0, 1, 0, 11}, &FakeLevelB}};
    RegisterFindMateLevelInstances(aRows);
    EXPECT_EQ(SelectFindMateLevelInstance({7, 1, 1, 1, 0, 11}), &FakeLevelA);
    EXPECT_EQ(SelectFindMateLevelInstance({7, 1, 2, 1, 0, 11}), &FakeLevelA);  // any non-zero log flag logs
    EXPECT_EQ(SelectFindMateLevelInstance({7, 1, 0, 1, 0, 11}), &FakeLevelB);
    // Only the fifth value differs from a registered row. This lookup answers a missing row with
    // nullptr, where the selecting one throws.
    EXPECT_EQ(FindFindMateLevelInstance({7, 1, 0, 1, 1, 11}), nullptr);
    EXPECT_EQ(FindFindMateLevelInstance({7, 0, 0, 1, 0, 11}), nullptr);
    ClearFindMateLevelInstances();
}

TEST(LevelThreadProc, LeaveWithoutSearchingLeavesTheRecordAlone) {
    TLevelThreadParams rec;
    // State -2 tells the thread procedure to leave. The record has no node set, so the call must
    // return before it needs one; the result field must still hold its initial -2 afterwards.
    rec.m_cState.store(-2);
    const std::int64_t nBefore = RunningSearchThreads.load();
    EXPECT_EQ(FindMateMultithreadingLevelThreadProcFFM(rec), 1);
    EXPECT_EQ(rec.m_cState.load(), -2);
    EXPECT_EQ(rec.m_cResult.load(), -2);
    // An early exit must leave the count of running threads balanced too.
    EXPECT_EQ(RunningSearchThreads.load(), nBefore);
}

// ---------------------------------------------------------------------------------------------
// Splits of a real node: a White-to-move node two plies below the root, in the stack slot the
// spawner copies it from.

// nProblemThreads, when not 0, is the problem's own thread count (made without one, it counts
// the machine's cores).
struct TSplitFixture {
    // nWhite and nBlack are zero-based indexes among the moves that can really be made, first from
    // the root and then from the position reached. The defaults take the first such move of each
    // side.
    explicit TSplitFixture(const char* szFen, int nMoves, std::size_t nWhite = 0, std::size_t nBlack = 0,
                           int nProblemThreads = 0) {
        InstallSearchEngine();
        pProblem = std::make_unique<TChessProblem>();
        if (nProblemThreads != 0) pProblem->SetThreadCount(std::uint8_t(nProblemThreads));
        std::string sError;
        // A fatal assertion cannot be used in a constructor, so failures here are recorded and
        // construction goes on.
        EXPECT_TRUE(SetUpProblemFromFen(*pProblem, history, szFen, nMoves, sError)) << sError;
        TChessboard& root = *pProblem->GetPosition();
        pProblem->Run().m_RunControl.Reset();
        ThreadState(root).m_ucThreadBudget = 8;
        TMove aMoves[256];
        int n = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (IsWhiteMan(root.m_board[sq])) n += GenerateWhiteManMoves(root, sq, aMoves + n);
        TChessboard* pChild = nullptr;
        for (int i = 0, k = 0; i < n; ++i) {
            TChessboard& c = PrepareChild(root);
            TMove m = aMoves[i];
            // The && increments k only after the move was made, so illegal moves are not counted:
            // with nWhite = 2, two legal moves are passed over and the third is kept.
            if (MakeWhiteMove(c, m) && std::size_t(k++) == nWhite) {
                pChild = &c;
                break;
            }
        }
        EXPECT_NE(pChild, nullptr);
        TMove aReplies[256];
        int nr = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (IsBlackMan(pChild->m_board[sq])) nr += GenerateBlackManMoves(*pChild, sq, aReplies + nr);
        for (int i = 0, k = 0; i < nr; ++i) {
            TChessboard& g = PrepareChild(*pChild);
            TMove m = aReplies[i];
            // Only a return value of 1 counts as a usable reply; the other values are passed over
            // and do not advance k.
            if (MakeBlackMove(g, m, 0) == 1 && std::size_t(k++) == nBlack) {
                pNode = &g;
                break;
            }
        }
        EXPECT_NE(pNode, nullptr);
        // The node's moves are stored as generated, without trying them on the board. The fakes
        // work with indexes into this list only, so legality plays no part in their counts.
        nCount = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (IsWhiteMan(pNode->m_board[sq])) nCount += GenerateWhiteManMoves(*pNode, sq, aNodeMoves.data() + nCount);
    }
    TRootHistory history;
    std::unique_ptr<TChessProblem> pProblem;
    // Not owned by the fixture; stays null when the requested move or reply does not exist.
    TChessboard* pNode = nullptr;
    std::array<TMove, 256> aNodeMoves{};
    int nCount = 0;
};

// Fake instances that take their moves from the shared list as a level search does.
std::array<std::atomic<int>, 256> g_aTaken{};
// Index of the move that counts as mating; -1 matches no move of the list.
std::atomic<int> g_nMateIndex{-1};
TSearchResult FakeTakeMoves(TChessboard& node, std::uint16_t) {
    TSharedMoveList& list = *ThreadState(node).m_pSharedMoveList;
    bool bMate = false;
    // Threads share the list through TakeNext: each index received is this thread's to search, and
    // an index at or past m_nCount means the list is used up. The loop goes on after the mating
    // index, so the fake itself does not cut the search short.
    for (int i = list.TakeNext(); i < list.m_nCount; i = list.TakeNext()) {
        g_aTaken[std::size_t(i)].fetch_add(1);
        bMate = bMate || i == g_nMateIndex.load();
        // The pause keeps one thread from emptying the list before the others have started.
        std::this_thread::sleep_for(1ms);
    }
    return bMate ? 1 : 0;
}
TSearchResult FakeThrow(TChessboard&, std::uint16_t) { throw std::runtime_error("injected level failure"); }
TSearchResult FakeUntilStopped(TChessboard& node, std::uint16_t) {
    // Reads the stop flag of the search data that its own node points to, so the loop ends only if
    // the stop is carried to that data.
    TSearchThreadData& data = *node.m_pSearchData;
    while (data.m_State.m_ucStopFlag.load() < 2) std::this_thread::sleep_for(1ms);
    // Marks the 0 returned next as the result of a broken-off search, not as proof that there is
    // no mate.
    data.m_State.m_Plain.m_bSearchInterrupted = 1;
    return 0;
}

// Must equal the template arguments of the SpawnLevelThreads calls below, or the split finds no
// row and is not made.
constexpr TLevelTuple kTuple{0, 0, 0, 1, 0, 9};

TEST(SpawnLevelThreads, EveryMoveIsSearchedOnceAndAMateIsFound) {
    TSplitFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 8);
    ASSERT_NE(f.pNode, nullptr);
    ClearFindMateLevelInstances();
    RegisterFindMateLevelInstance({kTuple, &FakeTakeMoves});
    for (int nMate : {-1, 5}) {
        for (auto& n : g_aTaken) n.store(0);
        g_nMateIndex.store(nMate);
        const TSearchResult r = SpawnLevelThreads<0, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aNodeMoves.data());
        EXPECT_EQ(r, nMate >= 0 ? RESULT_MATE : RESULT_NO_MATE);
        // Counts are checked only without a mate, since a split that has found one need not search
        // the remaining moves.
        if (nMate < 0) {
            for (int i = 0; i < f.nCount; ++i) EXPECT_EQ(g_aTaken[std::size_t(i)].load(), 1) << "move " << i;
        }
    }
    ClearFindMateLevelInstances();
}

TEST(SpawnLevelThreads, TupleWithoutInstanceIsSearchedByTheCaller) {
    TSplitFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 8);
    ClearFindMateLevelInstances();
    EXPECT_EQ((SpawnLevelThreads<2, 0, 0, 1, 0, -11>(*f.pNode, std::uint8_t(f.nCount), f.aNodeMoves.data())),
              kSplitNotMade);
    EXPECT_EQ((SpawnLevelThreads<0, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aNodeMoves.data())),
              kSplitNotMade);
    // An empty move list is answered with no mate even though the table has no row; it is not
    // reported as a split that was not made.
    EXPECT_EQ((SpawnLevelThreads<0, 0, 0, 1, 0, 9>(*f.pNode, 0, f.aNodeMoves.data())), RESULT_NO_MATE);
}

TEST(SpawnLevelThreads, ThreadCreationFailingForTheThirdThread) {
    TSplitFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 8);
    ClearFindMateLevelInstances();
    RegisterFindMateLevelInstance({kTuple, &FakeTakeMoves});
    for (auto& n : g_aTaken) n.store(0);
    g_nMateIndex.store(-1);
    const std::int64_t nBefore = RunningSearchThreads.load();
    // The index is zero-based: 2 lets two threads be made and fails the third. Passing -1
    // afterwards switches the injected failure off for later splits.
    detail::FailLevelThreadCreationAt(2);
    EXPECT_EQ((SpawnLevelThreads<0, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aNodeMoves.data())), kSplitNotMade);
    detail::FailLevelThreadCreationAt(-1);
    // With kSplitNotMade the caller searches the whole node itself, so a move already taken by one
    // of the first two threads would be searched twice.
    for (int i = 0; i < f.nCount; ++i) EXPECT_EQ(g_aTaken[std::size_t(i)].load(), 0) << "the threads made left without searching";
    EXPECT_EQ(RunningSearchThreads.load(), nBefore);
    ClearFindMateLevelInstances();
}

TEST(SpawnLevelThreads, AFailingThreadNeverAnswersNoMate) {
    TSplitFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 8);
    ClearFindMateLevelInstances();
    RegisterFindMateLevelInstance({kTuple, &FakeThrow});
    try {
        (void)SpawnLevelThreads<0, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aNodeMoves.data());
        ADD_FAILURE() << "the split answered";
    } catch (const ChessException& e) {
        // The fake throws std::runtime_error in a level thread; the spawning thread must receive
        // it as a ChessException with the text unchanged.
        EXPECT_STREQ(e.GetText(), "injected level failure");
    }
    ClearFindMateLevelInstances();
}

// Within a run's thread budget a level takes only the places no worker holds, besides the
// spawning thread's own: a full run searches the node in the caller, a run with free places
// splits over them and gives them back. The problem's own thread count (the machine's cores for
// a problem the window read) caps nothing; a run that took the engine's proposal of more threads
// keeps the width its levels had before.
std::atomic<int> g_nLevelThreadsEntered{0};
TSearchResult FakeCountThreads(TChessboard& node, std::uint16_t nDepth) {
    // Each level thread enters the instance once, so the counter gives the width of the split.
    g_nLevelThreadsEntered.fetch_add(1);
    return FakeTakeMoves(node, nDepth);
}

TEST(SpawnLevelThreads, ALevelTakesOnlyTheFreePlacesOfItsRun) {
    ClearFindMateLevelInstances();
    RegisterFindMateLevelInstance({kTuple, &FakeCountThreads});
    g_nMateIndex.store(-1);
    struct TCase {
        int m_nBudget, m_nBusy;  // the busy places count the spawning thread
        int m_nThreads;          // level threads expected, 0: no split
        int m_nProblemThreads = 0;
        int m_nRunLevelCap = 0;
    };
    // Budget 4 with 2 busy leaves 2 free places, plus the spawning thread's own: 3 threads. Budget
    // 4 with 4 busy leaves none, so there is no split. Budget 32 with 1 busy would allow 32, but
    // the level stays at 8, whether the problem has 4, 2 or 1 threads of its own. A level cap of 4
    // narrows it to 4, while a cap of 1 leaves 8.
    for (const TCase& c : {TCase{4, 4, 0}, TCase{4, 2, 3}, TCase{8, 1, 8}, TCase{32, 1, 8}, TCase{32, 1, 8, 4},
                           TCase{32, 1, 8, 2}, TCase{32, 1, 8, 1}, TCase{32, 1, 4, 8, 4}, TCase{32, 1, 8, 8, 1}}) {
        TSplitFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 8, 0, 0, c.m_nProblemThreads);
        ASSERT_NE(f.pNode, nullptr);
        f.pProblem->Run().m_nLevelThreadCap = c.m_nRunLevelCap;
        TSplitRun run(c.m_nBudget);
        for (int i = 0; i < c.m_nBusy; ++i) run.Enter();
        ThreadState(*f.pNode).m_pSplitRun = &run;
        for (auto& n : g_aTaken) n.store(0);
        g_nLevelThreadsEntered.store(0);
        const TSearchResult r = SpawnLevelThreads<0, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aNodeMoves.data());
        // The run is local to this iteration, so the node's pointer to it is cleared before it
        // goes out of scope.
        ThreadState(*f.pNode).m_pSplitRun = nullptr;
        EXPECT_EQ(run.Running(), c.m_nBusy) << "the level gives its places back";
        if (c.m_nThreads == 0) {
            EXPECT_EQ(r, kSplitNotMade) << "budget " << c.m_nBudget;
            EXPECT_EQ(g_nLevelThreadsEntered.load(), 0);
            continue;
        }
        EXPECT_EQ(r, RESULT_NO_MATE);
        EXPECT_EQ(g_nLevelThreadsEntered.load(), c.m_nThreads)
            << "budget " << c.m_nBudget << ", busy " << c.m_nBusy << ", problem threads " << c.m_nProblemThreads
            << ", level cap " << c.m_nRunLevelCap;
        for (int i = 0; i < f.nCount; ++i) EXPECT_EQ(g_aTaken[std::size_t(i)].load(), 1) << "move " << i;
    }
    ClearFindMateLevelInstances();
}

TEST(SpawnLevelThreads, StopOfTheSpawningThreadReachesItsThreads) {
    TSplitFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 8);
    ClearFindMateLevelInstances();
    RegisterFindMateLevelInstance({kTuple, &FakeUntilStopped});
    // This is the spawning thread's own data. The stop is set here and has to be passed on to the
    // level threads.
    TSearchThreadData& data = *f.pNode->m_pSearchData;
    // Started before the split because SpawnLevelThreads blocks until its threads are done, and
    // these fakes finish only when stopped.
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        data.m_State.m_ucStopFlag.store(2);
    });
    const auto t0 = std::chrono::steady_clock::now();
    const TSearchResult r = SpawnLevelThreads<0, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aNodeMoves.data());
    stopper.join();
    // Only a stop that never arrives fails here; how soon it acts is bench/stops' question.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 20s);
    EXPECT_EQ(r, RESULT_NO_MATE);
    EXPECT_EQ(data.m_State.m_Plain.m_bSearchInterrupted, 1) << "a stopped split must not read as a verdict";
    // Both flags are cleared before the second part: a stop flag left set would end the next split
    // at once, and a leftover interrupted mark would satisfy the last check without a new stop.
    data.m_State.m_ucStopFlag.store(0);
    data.m_State.m_Plain.m_bSearchInterrupted = 0;
    // A stop of the whole run reaches the threads the same way.
    std::thread stopper2([&] {
        std::this_thread::sleep_for(50ms);
        f.pProblem->RequestStop();
    });
    EXPECT_EQ((SpawnLevelThreads<0, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aNodeMoves.data())),
              RESULT_NO_MATE);
    stopper2.join();
    EXPECT_EQ(data.m_State.m_Plain.m_bSearchInterrupted, 1);
    ClearFindMateLevelInstances();
}


}  // namespace
}  // namespace tarnwick
