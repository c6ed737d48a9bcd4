// The start and the end both drivers give a run: the problem is on the driver's fresh context for
// the run's length, with what was set on the problem's own run carried over, and back on its own
// after, which no run touched.
#include "solving/driver_run.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

bool SetUpMateInTwo(TChessProblem& problem, TRootHistory& history) {
    std::string sError;
    return SetUpProblemFromFen(problem, history, "k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, sError);
}

TEST(DriverRun, TheProblemIsOnTheRunForItsLengthWithWhatItsOwnRunWasLent) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    ASSERT_TRUE(SetUpMateInTwo(problem, history));
    TEngineRun* pOwn = &problem.Run();
    TRunSettingsOverride ov;
    int nOwnReports = 0;
    pOwn->m_pRunOverride = &ov;
    pOwn->m_fnSolutions = [&](std::uint32_t, const char*, std::uint32_t, const wchar_t*) { ++nOwnReports; };
    pOwn->m_fnRunEvent = [](TChessProblem&, std::uint64_t) {};

    TEngineRun run;
    int nRunReports = 0;
    run.m_fnSolutions = [&](std::uint32_t, const char*, std::uint32_t, const wchar_t*) { ++nRunReports; };
    BeginDriverRun(run, problem, problem, 7);
    EXPECT_EQ(&problem.Run(), &run);
    EXPECT_EQ(run.m_pRunOverride, &ov) << "carried over from the problem's own run";
    EXPECT_TRUE(run.m_fnRunEvent);
    EXPECT_EQ(run.m_nTimeLimitSeconds, 7);
    EXPECT_TRUE(run.m_runTables.m_bChosen) << "the run chose its tables as it started";
    EXPECT_EQ(run.m_runTables.m_pRunProblem, &problem);
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{true, 1});
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    EndDriverRun(run, problem);

    EXPECT_EQ(&problem.Run(), pOwn);
    EXPECT_GT(nRunReports, 0) << "the run's own key report, not the one it could carry over";
    EXPECT_EQ(nOwnReports, 0);
    EXPECT_FALSE(run.m_runTables.m_bChosen) << "the tables went with the run's end";
    EXPECT_FALSE(run.m_runTables.m_pSet);
    EXPECT_EQ(run.m_eCompletion.load(), TRunCompletion::Complete) << "what the run found stays in it";
    EXPECT_EQ(run.m_vSolutions.size(), 2u);
    EXPECT_EQ(pOwn->m_eCompletion.load(), TRunCompletion::NotRun);
    EXPECT_EQ(pOwn->m_nNodeCounter.load(), 0u);
    EXPECT_EQ(pOwn->m_nTimeLimitSeconds, kProcessTimeLimit);
}

// The command line's scope: a stop that reaches the run before its solve holds; the next problem's
// scope has a run of its own and solves to the end.
TEST(DriverRun, AStopBeforeTheSolveHoldsAndTheNextScopeStartsClean) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    ASSERT_TRUE(SetUpMateInTwo(problem, history));
    {
        TScopedDriverRun run(problem);
        problem.RequestStop();
        EXPECT_EQ(run.Run().m_RunControl.Load().m_eState, RunState::Stop);
        EXPECT_EQ(SolveProblemWithThreads(problem, TSolveRequest{true, 2}).m_eCompletion, TSearchCompletion::Stopped);
    }
    EXPECT_EQ(problem.GetRunState().m_eState, RunState::Run) << "the stop was that run's";
    TScopedDriverRun run(problem);
    const TSolveOutcome outcome = SolveProblemWithThreads(problem, TSolveRequest{true, 2});
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(outcome.m_vKeys.size(), 2u);
}

}  // namespace
}  // namespace tarnwick
