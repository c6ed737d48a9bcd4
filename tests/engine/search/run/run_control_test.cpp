// Run control and first-move bookkeeping on the problem record.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/search/main/search_engine.h"
#include "engine/search/run/run_control.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

TEST(RunControl, StopOutranksEverything) {
    TChessProblem problem;
    // A stop requested without a thread number reaches thread 5 as well, and a later request to
    // run is refused until the run control is reset.
    problem.RequestStop();
    EXPECT_FALSE(problem.TrySetRunState(RunState::Run, kAllThreads));
    EXPECT_TRUE(IsStopRequestedFor(problem, 5));
    problem.m_RunControl.Reset();
    // A stop raised for thread 2 belongs to that thread: thread 5 can neither take it over nor see
    // itself stopped, while thread 2 may repeat it. Raising it for kAllThreads widens it to thread
    // 5.
    ASSERT_TRUE(problem.TryRaiseRunState(RunState::Stop, 2));
    EXPECT_FALSE(problem.TryRaiseRunState(RunState::Stop, 5));
    EXPECT_TRUE(problem.TryRaiseRunState(RunState::Stop, 2));
    EXPECT_FALSE(IsStopRequestedFor(problem, 5));
    EXPECT_TRUE(problem.TryRaiseRunState(RunState::Stop, kAllThreads));
    EXPECT_TRUE(IsStopRequestedFor(problem, 5));
    EXPECT_FALSE(problem.RequestPause());
}

TEST(RunControl, FirstMoveMarks) {
    TChessProblem problem;
    const TMove m = MakeMove(12, 28), n = MakeMove(6, 21);
    SetFirstMoveMark(problem, m, true);  // unlisted: appended with a set mark
    ASSERT_EQ(problem.m_vFirstMoves.size(), 1u);
    EXPECT_TRUE(problem.m_vFirstMoveMarks[0]);
    SetFirstMoveMark(problem, n, false);
    SetFirstMoveMark(problem, n, true);  // listed and unmarked: stays unmarked
    EXPECT_FALSE(problem.m_vFirstMoveMarks[1]);
    EXPECT_TRUE(IsFirstMoveMarked(problem, m));  // once ...
    EXPECT_FALSE(IsFirstMoveMarked(problem, m));  // ... and then it is gone
    EXPECT_FALSE(IsFirstMoveMarked(problem, n));
    // The successful query removed m along with its mark, while the unmarked n stayed listed, so
    // the list m, n shrinks to n.
    ASSERT_EQ(problem.m_vFirstMoves.size(), 1u);
    InsertFirstMove(problem, n);  // listed already: unchanged
    EXPECT_EQ(problem.m_vFirstMoves.size(), 1u);
    SetFirstMoveMark(problem, MakeMove(1, 18), true);
    // A new move goes to the front here, whereas SetFirstMoveMark appends: n, b1-c3 becomes m, n,
    // b1-c3, with m unmarked.
    InsertFirstMove(problem, m);
    ASSERT_EQ(problem.m_vFirstMoves.size(), 3u);
    EXPECT_TRUE(IsSameMove(problem.m_vFirstMoves[0], m));
    // The marks moved with their moves: only the third entry (b1-c3) is marked.
    ASSERT_EQ(problem.m_vFirstMoveMarks.size(), 3u);
    EXPECT_FALSE(problem.m_vFirstMoveMarks[0]);
    EXPECT_FALSE(problem.m_vFirstMoveMarks[1]);
    EXPECT_TRUE(problem.m_vFirstMoveMarks[2]);
}

TEST(RunControl, ProgressAndRelaxationStates) {
    TChessProblem problem;
    problem.m_nProgressFactor = 4;
    problem.m_nProgressTotal = 1;
    // One count against factor 4 times total 1 gives 100 * 1 / 4 = 25 percent.
    CountProgress(problem);
    EXPECT_FLOAT_EQ(problem.m_fProgressPercent.load(), 25.0f);
    AddRelaxationState(problem, 0x80, 3);
    AddRelaxationState(problem, 0x80, 3);
    AddRelaxationState(problem, 0x80, 4);
    // The repeated pair 0x80, 3 adds nothing; the two distinct pairs raise the total from 1 to 3.
    EXPECT_EQ(problem.m_nProgressTotal, 3u);
    problem.m_nProgressFactor = 0;
    CountProgress(problem);
    EXPECT_TRUE(std::isinf(problem.m_fProgressPercent.load()));
    problem.m_bLaterPositionRun = 1;
    const auto nBefore = problem.m_nProgressCount.load();
    CountProgress(problem);
    EXPECT_EQ(problem.m_nProgressCount.load(), nBefore);
}

TEST(RunControl, MaxPliesAndSwitchPly) {
    TChessProblem problem;
    // Three moves are 2 * 3 - 1 = 5 plies, since White makes both the first and the last.
    SetMaxPlies(problem, 3);
    EXPECT_EQ(problem.m_nPlies, 5);
    EXPECT_EQ(problem.m_nSearchPlies, 5);
    TSwitchRequest req;
    req.m_nThread = 0;
    req.m_nPly = 599;
    // Ply 599 is accepted although the search has only 5 plies; the limit shows when the effective
    // ply is read.
    ASSERT_TRUE(problem.RequestSwitch(req));
    EXPECT_EQ(problem.GetEffectiveSwitchPly(), 3);
}

}  // namespace
}  // namespace tarnwick
