// Every entry of the engine starts and ends a run the same way: whatever an earlier run left in
// the problem (a time-out, a thread proposal, counts) is not this run's, a refused problem is not
// left "solving", and the run-control word is the driver's: a stop or a pause asked for before
// the entry starts holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/search/main/best_defence.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

struct TEntry {
    const char* m_szName;
    bool m_bDefence;
    std::function<TSearchCompletion(TChessProblem&)> m_fnRun;
};

const TEntry kEntries[] = {
    {"one thread", false, [](TChessProblem& p) { return SolveProblem(p, TSolveRequest{true, 1}).m_eCompletion; }},
    {"two threads", false,
     [](TChessProblem& p) { return SolveProblemWithThreads(p, TSolveRequest{true, 2}).m_eCompletion; }},
    {"best defence", true, [](TChessProblem& p) { return SolveBestDefence(p).m_eCompletion; }},
};

// A mate in two (two keys), or the position after Black's move with White to mate in two.
bool SetUpEntryProblem(TChessProblem& problem, TRootHistory& history, bool bDefence) {
    std::string sError;
    return bDefence ? SetUpDefenceFromFen(problem, history, "k7/P7/K6p/8/8/2N5/8/8 b - - 0 1", 2, sError)
                    : SetUpProblemFromFen(problem, history, "k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, sError);
}

// What an earlier run may have left behind.
void LeaveAnEarlierRunBehind(TChessProblem& problem) {
    problem.Run().m_bTimedOut.store(1);
    problem.Run().m_bThreadProposalMade.store(1);
    problem.Run().m_bMateFound.store(1);
    problem.Run().m_nNodeCounter.store(123456789);
    problem.Run().m_nRegisterHits.store(99);
    problem.Run().m_fProgressPercent.store(55.0f);
    problem.Run().m_nRootFirstMoves.store(77);
}

TEST(EngineEntries, EachStartsAndEndsARunAlike) {
    InstallSearchEngine();
    for (const TEntry& e : kEntries) {
        SCOPED_TRACE(e.m_szName);
        TChessProblem problem;
        TRootHistory history;
        ASSERT_TRUE(SetUpEntryProblem(problem, history, e.m_bDefence));
        LeaveAnEarlierRunBehind(problem);
        EXPECT_EQ(e.m_fnRun(problem), TSearchCompletion::Complete);
        EXPECT_EQ(problem.Run().m_bSolving.load(), 0);
        EXPECT_EQ(problem.Run().m_bTimedOut.load(), 0) << "no time limit stopped this run";
        EXPECT_EQ(problem.Run().m_bThreadProposalMade.load(), 0);
        EXPECT_LT(problem.Run().m_nNodeCounter.load(), 123456789u) << "the run counts its own nodes";
        EXPECT_LT(problem.Run().m_nRegisterHits.load(), 99u);
        EXPECT_EQ(problem.Run().m_eCompletion.load(), TRunCompletion::Complete);
    }
}

TEST(EngineEntries, ARefusedProblemIsNotLeftSolving) {
    InstallSearchEngine();
    for (const TEntry& e : kEntries) {
        SCOPED_TRACE(e.m_szName);
        TChessProblem problem;
        TRootHistory history;
        ASSERT_TRUE(SetUpEntryProblem(problem, history, e.m_bDefence));
        // An even count of plies is no mate in n, and a defence of no plies none either.
        if (e.m_bDefence)
            problem.m_nDefencePlies = 0;
        else
            problem.m_nSearchPlies = 2;
        EXPECT_EQ(e.m_fnRun(problem), TSearchCompletion::Failed);
        EXPECT_EQ(problem.Run().m_bSolving.load(), 0);
    }
}

TEST(EngineEntries, AStopOrAPauseAskedBeforeTheEntryHolds) {
    InstallSearchEngine();
    for (const TEntry& e : kEntries) {
        SCOPED_TRACE(e.m_szName);
        {
            TChessProblem problem;
            TRootHistory history;
            ASSERT_TRUE(SetUpEntryProblem(problem, history, e.m_bDefence));
            problem.Run().m_RunControl.Reset();
            problem.RequestStop();
            EXPECT_EQ(e.m_fnRun(problem), TSearchCompletion::Stopped);
        }
        TChessProblem problem;
        TRootHistory history;
        ASSERT_TRUE(SetUpEntryProblem(problem, history, e.m_bDefence));
        problem.Run().m_RunControl.Reset();
        ASSERT_TRUE(problem.RequestPause());
        std::atomic<bool> bEnded{false};
        TSearchCompletion eCompletion = TSearchCompletion::Failed;
        std::thread run([&] {
            eCompletion = e.m_fnRun(problem);
            bEnded = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(bEnded.load()) << "the run waits in its pause";
        EXPECT_EQ(problem.GetRunState().m_eState, RunState::Pause);
        EXPECT_TRUE(problem.Resume());
        run.join();
        EXPECT_EQ(eCompletion, TSearchCompletion::Complete);
    }
}

}  // namespace
}  // namespace tarnwick
