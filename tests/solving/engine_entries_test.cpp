// Every entry of the engine starts and ends a run the same way: whatever an earlier run left in
// its context (a time-out, a thread proposal, counts) is not this run's, a refused problem is not
// left "solving", and the run-control word is the driver's: a stop or a pause asked for before
// the entry starts holds. A context the caller owns holds what the run found; the problem is back
// on its own after the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/search/main/best_defence.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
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

// Runs fn on a problem set up afresh for each entry, under the entry's name.
void ForEachEntryProblem(const std::function<void(const TEntry&, TChessProblem&)>& fn) {
    InstallSearchEngine();
    for (const TEntry& e : kEntries) {
        SCOPED_TRACE(e.m_szName);
        TChessProblem problem;
        TRootHistory history;
        ASSERT_TRUE(SetUpEntryProblem(problem, history, e.m_bDefence));
        fn(e, problem);
    }
}

// What an earlier run may have left behind.
void LeaveAnEarlierRunBehind(TEngineRun& run) {
    run.m_bTimedOut.store(1);
    run.m_bThreadProposalMade.store(1);
    run.m_bMateFound.store(1);
    run.m_nNodeCounter.store(123456789);
    run.m_nRegisterHits.store(99);
    run.m_fProgressPercent.store(55.0f);
    run.m_nRootFirstMoves.store(77);
}
void LeaveAnEarlierRunBehind(TChessProblem& problem) { LeaveAnEarlierRunBehind(problem.Run()); }

// What the entries' rows ask of the one entry, on a context of the caller's.
TEngineInput InputOf(const TEntry& e) {
    TEngineInput input;
    if (e.m_bDefence) {
        input.m_eTask = TEngineTask::BestDefence;
    } else {
        input.m_request.m_nThreads = std::string_view(e.m_szName) == "two threads" ? 2 : 1;
    }
    return input;
}

TSearchCompletion CompletionOf(const TEntry& e, const TEngineOutcome& outcome) {
    return e.m_bDefence ? outcome.m_defence.m_eCompletion : outcome.m_mate.m_eCompletion;
}

// The flags and counters a finished run leaves in its context.
void ExpectAnEndedRun(const TEngineRun& run) {
    EXPECT_EQ(run.m_bSolving.load(), 0);
    EXPECT_EQ(run.m_bTimedOut.load(), 0) << "no time limit stopped this run";
    EXPECT_EQ(run.m_bThreadProposalMade.load(), 0);
    EXPECT_LT(run.m_nNodeCounter.load(), 123456789u) << "the run counts its own nodes";
    EXPECT_LT(run.m_nRegisterHits.load(), 99u);
    EXPECT_EQ(run.m_eCompletion.load(), TRunCompletion::Complete);
}

TEST(EngineEntries, EachStartsAndEndsARunAlike) {
    ForEachEntryProblem([](const TEntry& e, TChessProblem& problem) {
        LeaveAnEarlierRunBehind(problem);
        EXPECT_EQ(e.m_fnRun(problem), TSearchCompletion::Complete);
        ExpectAnEndedRun(problem.Run());
    });
}

// On a context of the caller's the run's findings are the context's: the problem is on it while
// the entry runs and back on its own after, which no run touched.
TEST(EngineEntries, ACallersRunHoldsTheRunAndTheProblemGoesBackToItsOwn) {
    ForEachEntryProblem([](const TEntry& e, TChessProblem& problem) {
        const TEngineRun* pOwn = &problem.Run();
        TEngineRun run;
        LeaveAnEarlierRunBehind(run);
        bool bOffTheRun = false;   // a key reported while the problem was on another run
        run.m_fnSolutions = [&](std::uint32_t, const char*, std::uint32_t, const wchar_t*) {
            bOffTheRun = bOffTheRun || &problem.Run() != &run;
        };
        const TEngineOutcome outcome = RunEngine(problem, run, InputOf(e));
        EXPECT_EQ(CompletionOf(e, outcome), TSearchCompletion::Complete);
        EXPECT_FALSE(bOffTheRun) << "the searches report through the caller's run";
        ExpectAnEndedRun(run);
        EXPECT_GT(run.m_nNodeCounter.load(), 0u) << "the searches count on the caller's run";
        if (!e.m_bDefence) {
            EXPECT_EQ(outcome.m_mate.m_nNodes, run.m_nNodeCounter.load());
        }
        EXPECT_EQ(&problem.Run(), pOwn);
        EXPECT_EQ(problem.Run().m_nNodeCounter.load(), 0u);
        EXPECT_EQ(problem.Run().m_eCompletion.load(), TRunCompletion::NotRun);
        EXPECT_TRUE(problem.Run().m_vSolutions.empty());
    });
}

// A context used for a second run starts it clean, all but its control word: a stop left in it
// stops the next run too, until the caller resets the word (or makes a new context).
TEST(EngineEntries, AReusedRunStartsCleanButKeepsAStopUntilTheCallerResetsIt) {
    ForEachEntryProblem([](const TEntry& e, TChessProblem& problem) {
        TEngineRun run;
        ASSERT_EQ(CompletionOf(e, RunEngine(problem, run, InputOf(e))), TSearchCompletion::Complete);
        LeaveAnEarlierRunBehind(run);
        run.m_RunControl.RequestStop();
        EXPECT_EQ(CompletionOf(e, RunEngine(problem, run, InputOf(e))), TSearchCompletion::Stopped);
        EXPECT_EQ(run.m_eCompletion.load(), TRunCompletion::Stopped);
        EXPECT_EQ(run.m_bTimedOut.load(), 0) << "a stop, not a time-out";
        run.m_RunControl.Reset();
        LeaveAnEarlierRunBehind(run);
        EXPECT_EQ(CompletionOf(e, RunEngine(problem, run, InputOf(e))), TSearchCompletion::Complete);
        ExpectAnEndedRun(run);
    });
}

TEST(EngineEntries, ARefusedProblemIsNotLeftSolving) {
    ForEachEntryProblem([](const TEntry& e, TChessProblem& problem) {
        // An even count of plies is no mate in n, and a defence of no plies none either.
        if (e.m_bDefence)
            problem.m_nDefencePlies = 0;
        else
            problem.m_nSearchPlies = 2;
        EXPECT_EQ(e.m_fnRun(problem), TSearchCompletion::Failed);
        EXPECT_EQ(problem.Run().m_bSolving.load(), 0);
    });
}

TEST(EngineEntries, AStopOrAPauseAskedBeforeTheEntryHolds) {
    ForEachEntryProblem([](const TEntry& e, TChessProblem& problem) {
        problem.Run().m_RunControl.Reset();
        problem.RequestStop();
        EXPECT_EQ(e.m_fnRun(problem), TSearchCompletion::Stopped);
    });
    ForEachEntryProblem([](const TEntry& e, TChessProblem& problem) {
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
    });
}

}  // namespace
}  // namespace tarnwick
