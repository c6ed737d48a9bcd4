// The run the window starts with F5: keys on a thread of its own, a stop that is reported as such.
#include "solving/solve_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/search/progress.h"
#include "engine/search/search_engine.h"
#include "solving/progress_snapshot.h"

namespace tarnwick {
namespace {

TEST(SolveRun, FindsTheKeysAndCallsBackOnce) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, sError)) << sError;
    for (const int nThreads : {1, 4}) {
        TSolveRun run;
        std::atomic<int> nDone{0};
        ASSERT_TRUE(run.Start(problem, TSolveRequest{true, nThreads}, [&] { ++nDone; }));
        run.Join();
        EXPECT_EQ(nDone.load(), 1);
        EXPECT_FALSE(run.IsRunning());
        const TSolveOutcome outcome = run.Outcome();
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
        std::vector<std::string> vKeys;
        for (const TMove& m : outcome.m_vKeys) vKeys.push_back(MoveToLongAlgebraic(m));
        std::sort(vKeys.begin(), vKeys.end());
        EXPECT_EQ(vKeys, (std::vector<std::string>{"a6b6", "e8c7"})) << nThreads << " threads";
        EXPECT_EQ(run.Snapshot().m_vKeys.size(), 2u);
    }
}

TEST(SolveRun, AStopAtTheVeryStartIsNotLost) {
    InstallSearchEngine();
    for (int nThreads : {1, 2}) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", 6, sError));
        // A stop left from an earlier run does not stop this one...
        problem.RequestStop();
        TSolveRun run;
        ASSERT_TRUE(run.Start(problem, TSolveRequest{true, nThreads}, nullptr));
        // ...but the window's stop right after the start, while the engine still sets up (and
        // clears the run-control word), is kept.
        run.RequestStop();
        run.Join();
        EXPECT_EQ(run.Outcome().m_eCompletion, TSearchCompletion::Stopped) << nThreads << " threads";
        EXPECT_LT(run.Outcome().m_fSeconds, 10.0);
    }
}

TEST(SolveRun, AStopEndsTheRunAsStopped) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    // A #6 without a quick answer keeps the search busy until it is stopped.
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", 5, sError));
    TSolveRun run;
    ASSERT_TRUE(run.Start(problem, TSolveRequest{true, 1}, nullptr));
    EXPECT_FALSE(run.Start(problem, TSolveRequest{true, 1}, nullptr)) << "one run at a time";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.RequestStop();
    run.Join();
    const TSolveOutcome outcome = run.Outcome();
    // Either the stop came in time, or the run had already finished completely: never a
    // stopped run reported as complete.
    if (outcome.m_eCompletion == TSearchCompletion::Stopped) {
        EXPECT_TRUE(run.Snapshot().m_bStopRequested);
    } else {
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(ProgressSnapshot, ARunLeavesItsLineForTheWindow) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", 5, sError));
    InstallProgressSnapshot();
    EXPECT_EQ(ProgressSnapshotText(), "");
    TSolveRun run;
    ASSERT_TRUE(run.Start(problem, TSolveRequest{true, 1}, nullptr));
    run.Join();
    RemoveProgressSnapshot();
    EXPECT_EQ(ProgressLineCallback, nullptr) << "the previous callback is back";
    // A run of most of a second reports at least once; the line names the pass.
    const std::string sLine = ProgressSnapshotText();
    EXPECT_NE(sLine.find("Pass"), std::string::npos) << sLine;
    EXPECT_NE(sLine.back(), '\r');
}

}  // namespace
}  // namespace tarnwick
