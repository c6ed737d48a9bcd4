#include "engine/threads/level_node.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/run/progress.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/worker_pool.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

struct TRootFixture {
    TRootFixture(const char* szFen, int nMoves) {
        InstallSearchEngine();
        pProblem = std::make_unique<TChessProblem>();
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(*pProblem, history, szFen, nMoves, sError)) << sError;
        pProblem->m_RunControl.Reset();
        root = pProblem->GetPosition();
        for (int sq = 0; sq < 64; ++sq)
            if (IsWhiteMan(root->m_board[sq])) nMoves_ += GenerateWhiteManMoves(*root, sq, aMoves + nMoves_);
    }
    // Starts one job per legal White move of the root; returns the slots used.
    int StartAll(TLevelNode& level) {
        int nSlot = 0;
        for (int i = 0; i < nMoves_; ++i) {
            TChessboard& child = PrepareChild(*root);
            TMove m = aMoves[i];
            if (!MakeWhiteMove(child, m)) continue;
            aSlotMoves[nSlot] = aMoves[i];
            EXPECT_NE(level.RunChildJobs(child, std::uint8_t(nSlot), std::uint8_t(nMoves_)), 0u);
            ++nSlot;
        }
        return nSlot;
    }
    TRootHistory history;
    std::unique_ptr<TChessProblem> pProblem;
    TChessboard* root = nullptr;
    TMove aMoves[256]{};
    TMove aSlotMoves[256]{};
    int nMoves_ = 0;
};

// pr02: mate in 3, key f8e7.
constexpr const char* kMateIn3 = "5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1";

TEST(LevelNode, JobsGiveTheAnswersOfTheSearchInOneThread) {
    TRootFixture f(kMateIn3, 3);
    std::vector<std::uint8_t> aJobResults;
    {
        TLevelNode level(*f.root, nullptr, 1);
        const int n = f.StartAll(level);
        for (int i = 0; i < n; ++i) {
            std::uint8_t r = level.WaitChild(std::uint8_t(i));
            while (r == kSlotPending) {
                const int k = level.CollectResults(false);
                if (k >= 0) (void)level.WaitChild(std::uint8_t(k));
                r = level.IsSlotFinished(std::uint8_t(i)) ? level.SlotResult(std::uint8_t(i)) : level.WaitChild(std::uint8_t(i));
            }
            EXPECT_TRUE(level.SlotTrusted(std::uint8_t(i)));
            aJobResults.push_back(r);
        }
    }
    EXPECT_EQ(RunningLevelJobs.load(), 0u);
    int nKeys = 0;
    for (std::size_t i = 0; i < aJobResults.size(); ++i) {
        TChessboard& child = PrepareChild(*f.root);
        TMove m = f.aSlotMoves[i];
        ASSERT_TRUE(MakeWhiteMove(child, m));
        const TSearchResult rOne = FindMateBlackReplies(child);
        EXPECT_EQ(aJobResults[i] == RESULT_MATE, rOne == RESULT_MATE) << MoveToLongAlgebraic(f.aSlotMoves[i]);
        if (aJobResults[i] == RESULT_MATE) {
            ++nKeys;
            EXPECT_EQ(MoveToLongAlgebraic(f.aSlotMoves[i]), "f8e7");
        }
    }
    EXPECT_EQ(nKeys, 1);
}

TEST(LevelNode, WorkersAreReusedAfterTheirJob) {
    TRootFixture f(kMateIn3, 3);
    TChessboard& child = PrepareChild(*f.root);
    TMove m = f.aMoves[0];
    ASSERT_TRUE(MakeWhiteMove(child, m));
    {
        TLevelNode level(*f.root, nullptr, 1);
        ASSERT_NE(level.RunChildJobs(child, 0, 1), 0u);
        (void)level.WaitChild(0);
    }
    // The worker signals the end of its job before it goes back to the pool.
    for (int i = 0; i < 1000 && LevelWorkerPool().IdleCount() == 0; ++i) std::this_thread::sleep_for(1ms);
    const std::size_t nIdle = LevelWorkerPool().IdleCount();
    const std::size_t nLive = LevelWorkerPool().LiveCount();
    EXPECT_GE(nIdle, 1u);
    {
        TLevelNode level(*f.root, nullptr, 1);
        ASSERT_NE(level.RunChildJobs(child, 0, 1), 0u);
        (void)level.WaitChild(0);
    }
    EXPECT_EQ(LevelWorkerPool().LiveCount(), nLive) << "the second job took the idle worker";
    for (int i = 0; i < 1000 && LevelWorkerPool().IdleCount() < nIdle; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(LevelWorkerPool().IdleCount(), nIdle);
}

TEST(LevelNode, NoJobWithoutBudgetOrWorker) {
    TRootFixture f(kMateIn3, 3);
    TChessboard& child = PrepareChild(*f.root);
    TMove m = f.aMoves[0];
    ASSERT_TRUE(MakeWhiteMove(child, m));
    TLevelNode level(*f.root, nullptr, 1);
    const std::uint32_t nMax = MaxLevelJobs.exchange(0);
    EXPECT_EQ(level.RunChildJobs(child, 0, 1), 0u);
    MaxLevelJobs.store(nMax);
    // Keep every idle worker busy with a long job, so that the next job needs a new thread;
    // then refuse the thread.
    TRootFixture busy("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6);
    TChessboard& longChild = PrepareChild(*busy.root);
    TMove mLong = busy.aMoves[0];
    ASSERT_TRUE(MakeWhiteMove(longChild, mLong));
    std::vector<std::unique_ptr<TLevelNode>> aHolders;
    while (LevelWorkerPool().IdleCount() > 0) {
        aHolders.push_back(std::make_unique<TLevelNode>(*busy.root, nullptr, 1));
        ASSERT_NE(aHolders.back()->RunChildJobs(longChild, 0, 1), 0u);
    }
    LevelWorkerPool().FailNextCreations(TWorkerPool::kCreateTries);
    const std::uint32_t nFailures = AllocationFailureCount.load();
    EXPECT_EQ(level.RunChildJobs(child, 0, 1), 0u);
    EXPECT_EQ(level.RunningCount(), 0);
    EXPECT_GT(AllocationFailureCount.load(), nFailures);
    LevelWorkerPool().FailNextCreations(0);
    // The slot is free again: the job starts once a thread can be made.
    EXPECT_NE(level.RunChildJobs(child, 0, 1), 0u);
    aHolders.clear();
}

TEST(LevelNode, DestroyingALevelStopsItsJobs) {
    // The start position has no mate in 6: the jobs would run far longer than the test.
    TRootFixture f("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6);
    auto pLevel = std::make_unique<TLevelNode>(*f.root, nullptr, 1);
    const int n = f.StartAll(*pLevel);
    EXPECT_GT(n, 10);
    std::this_thread::sleep_for(100ms);
    const auto t0 = std::chrono::steady_clock::now();
    pLevel.reset();
    // Unstopped, the jobs would run for hours; the bound only tells a stop from a run to the end
    // (a sanitizer build on a loaded machine needs seconds to wind the threads down).
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 60s);
    EXPECT_EQ(RunningLevelJobs.load(), 0u);
}

std::atomic<int> g_nCalls{0};
void ThrowOnce(TChessboard* pNode, void*) {
    if (pNode && g_nCalls.fetch_add(1) == 0) throw ChessException("injected job failure");
}

TEST(LevelNode, AFailedJobIsReportedNotAnswered) {
    TRootFixture f("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6);
    TChessboard& child = PrepareChild(*f.root);
    TMove m = f.aMoves[0];
    ASSERT_TRUE(MakeWhiteMove(child, m));
    g_nCalls.store(0);
    ProgressLineCallback = &ThrowOnce;
    TLevelNode level(*f.root, nullptr, 1);
    ASSERT_NE(level.RunChildJobs(child, 0, 1), 0u);
    std::string sError;
    for (int nRound = 0; nRound < 1000 && sError.empty(); ++nRound) {
        try {
            if (level.WaitChild(0) != kSlotPending) break;
        } catch (const ChessException& e) {
            sError = e.GetText();
        }
    }
    ProgressLineCallback = nullptr;
    EXPECT_EQ(sError, "injected job failure");
}

TEST(LevelNode, TimeAccountingAndWaitUnits) {
    TRootFixture f(kMateIn3, 3);
    TLevelNode level(*f.root, nullptr, 1);
    // A new level has its stamps in the past: it counts as running throughout.
    EXPECT_EQ(level.ActiveTimeSince(std::uint64_t(platform::GetTickCount64()), 3000, 0), 3000);
    // More scheduler levels than the tables cover: the last entry, never a read past them.
    f.pProblem->m_nSchedulerLevels = 40;
    TLevelNode deep(*f.root, nullptr, 1);
    EXPECT_EQ(deep.GetWaitUnit(0), kWaitBaseUnit.back());
    f.pProblem->m_nSchedulerLevels = 0;
    f.pProblem->m_nMultithreadingLevels = 1;
    TLevelNode shallow(*f.root, nullptr, 1);
    EXPECT_EQ(shallow.GetWaitUnit(0), kWaitBaseUnit[0]);  // k = (0 + 2 - 2) / 2 = 0 = S: d = 0
}

TEST(WorkerPool, LowerThreadPriority) {
    const int aIn[] = {15, 2, 1, 0, -1, -2, -15, 3};
    const int aOut[] = {2, 1, 0, -1, -2, -15, -15, 3};
    for (std::size_t i = 0; i < std::size(aIn); ++i) EXPECT_EQ(LowerThreadPriority(aIn[i]), aOut[i]) << aIn[i];
}

TEST(LevelNode, MaxLevelJobsFromMemory) { EXPECT_EQ(MaxLevelJobsFor(std::uint64_t(8192) << 20), 1638u); }

}  // namespace
}  // namespace tarnwick
