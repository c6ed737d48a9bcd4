// Level searches that split over level threads: the answer does not depend on the number of
// threads, and a stop from outside ends a split search without a verdict.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/make_move.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/threads/level_tuples.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

int Sq(const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

// A White-to-move node two plies below the root with 13 plies, where a level search started
// with the unbounded depth splits, and nThreads level threads.
struct TSplitRun : TFenRoot {
    TChessboard* m_pSplitNode = nullptr;
    TSplitRun(const char* szFen, const char* szWhite, const char* szBlack, int nThreads) : TFenRoot(szFen, 8) {
        StartSearch(1);
        // The moves-log twins run their logging code without writing files here.
        ThreadState(*m_pNode).m_bMovesLogOn = 0;
        // The ladder asks mate in one only, so that the candidates are searched (and split).
        m_problem.m_nLFQMDepth = 1;
        m_problem.Run().m_RunControl.Reset();
        m_problem.m_nMultithreadingLevels = 2;
        m_problem.m_nLevelThreads = std::uint8_t(nThreads);
        ThreadState(*m_pNode).m_ucThreadBudget = std::uint8_t(nThreads);
        TChessboard& child = PrepareChild(*m_pNode);
        TMove w = MakeMove(Sq(szWhite), Sq(szWhite + 2));
        EXPECT_TRUE(MakeWhiteMove(child, w));
        TChessboard& node = PrepareChild(child);
        TMove b = MakeMove(Sq(szBlack), Sq(szBlack + 2));
        EXPECT_EQ(MakeBlackMove(node, b, 0), MAKE_DONE);
        m_pSplitNode = &node;
    }
};

TFindMateLevelFn Instance(const TLevelTuple& t) { return FindMateLevelInstance(std::size_t(LevelTupleIndex(t))); }

TEST(LevelSplit, OneEightAndThirtyTwoThreadsAgree) {
    RegisterFindMateLevelInstances();
    struct TCase {
        const char* m_szFen;
        const char* m_szWhite;
        const char* m_szBlack;
        TLevelTuple m_tuple;
    };
    const TCase aCases[] = {
        // King and rook against king, and king and queen against king.
        {"k7/8/1K6/8/8/8/8/6R1 w - - 0 1", "b6c6", "a8a7", {2, 0, 1, 0, 1, 32767}},
        {"k7/8/1K6/8/8/8/8/6R1 w - - 0 1", "b6c6", "a8a7", {3, -1, 0, 1, 0, 32767}},
        {"k7/8/1K6/8/8/8/8/6R1 w - - 0 1", "b6c6", "a8a7", {2, -1, 0, 1, 0, -11}},
        {"7k/5K2/8/8/8/8/8/1Q6 w - - 0 1", "b1b2", "h8h7", {1, 1, 0, 1, 0, 32767}},
        {"7k/5K2/8/8/8/8/8/1Q6 w - - 0 1", "b1b2", "h8h7", {0, 0, 0, 1, 0, 32767}},
    };
    for (const TCase& c : aCases) {
        int nFirst = -1;
        for (int nThreads : {1, 8, 32}) {
            TSplitRun run(c.m_szFen, c.m_szWhite, c.m_szBlack, nThreads);
            const std::int64_t nRunning = RunningSearchThreads.load();
            const TSearchResult r = Instance(c.m_tuple)(*run.m_pSplitNode, 32767);
            EXPECT_EQ(RunningSearchThreads.load(), nRunning);
            EXPECT_EQ(ThreadState(*run.m_pSplitNode).m_bSearchInterrupted, 0);
            if (nFirst < 0) nFirst = r;
            EXPECT_EQ(int(r), nFirst) << c.m_szFen << " with " << nThreads << " threads";
        }
    }
}

TEST(LevelSplit, AnOuterStopEndsASplitWithoutAVerdict) {
    RegisterFindMateLevelInstances();
    // A wide pass level on a position with much to search; the stop comes while threads run. An
    // idle machine ends the whole level in some tens of milliseconds, so the stop is sent at
    // several moments from the start: a search it reaches answers 0 marked interrupted, one that
    // proved its verdict first keeps it, and the stop stays set either way.
    int nInterrupted = 0;
    for (const auto delay : {0us, 200us, 1000us, 5000us, 20000us}) {
        TSplitRun run("r3k3/2Qp3R/1p6/1b2K3/4p3/8/5p2/8 w q - 0 1", "h7h8", "e8e7", 8);
        std::atomic<int> nResult{-1};
        std::thread search([&] { nResult.store(Instance({9, -1, 0, 1, 0, 32767})(*run.m_pSplitNode, 32767)); });
        std::this_thread::sleep_for(delay);
        ASSERT_TRUE(run.m_problem.Run().m_RunControl.TrySetRunState(RunState::Stop, kAllThreads));
        search.join();
        if (ThreadState(*run.m_pSplitNode).m_bSearchInterrupted) {
            ++nInterrupted;
            EXPECT_EQ(nResult.load(), RESULT_NO_MATE) << "a stopped split gives no verdict";
        }
        EXPECT_EQ(run.m_problem.Run().m_RunControl.Load(), (TRunStateValue{RunState::Stop, kAllThreads}));
    }
    EXPECT_GT(nInterrupted, 0) << "the stop reached no split";
}

}  // namespace
}  // namespace tarnwick
