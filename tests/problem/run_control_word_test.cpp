#include "problem/run_control_word.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tarnwick {
namespace {

TRunStateValue V(RunState e, std::int32_t n) { return {e, n}; }

TEST(RunControlWord, StopIsNeverUndoneBySetOrNarrowed) {
    TRunControlWord w;
    w.RequestStop();
    EXPECT_FALSE(w.TrySetRunState(RunState::Run, kAllThreads));
    EXPECT_EQ(w.Load(), V(RunState::Stop, kAllThreads));
    EXPECT_FALSE(w.TryRaiseRunState(RunState::Stop, 2));  // a stop of all is not narrowed
    EXPECT_TRUE(w.TryRaiseRunState(RunState::Stop, kAllThreads));
    EXPECT_FALSE(w.RequestPause());
    EXPECT_FALSE(w.Resume());
    EXPECT_FALSE(w.RequestSwitch({3, 5, 1, 1, 0}));
    EXPECT_EQ(w.Load(), V(RunState::Stop, kAllThreads));
}

// The start of a run clears what an earlier run left, but never a stop for all threads that
// came while the run was being set up.
TEST(RunControlWord, StartOfARunKeepsOnlyAStopForAll) {
    struct TRow {
        TRunStateValue m_Before;
        bool m_bRun;
    };
    const TRow aRows[] = {
        {V(RunState::Run, kAllThreads), true},   {V(RunState::Pause, kAllThreads), true},
        {V(RunState::Pause, 3), true},           {V(RunState::Switch, 2), true},
        {V(RunState::Stop, 7), true},            {V(RunState::Stop, kAllThreads), false},
    };
    for (const TRow& r : aRows) {
        TRunControlWord w;
        ASSERT_TRUE(w.TryRaiseRunState(r.m_Before.m_eState, r.m_Before.m_nSelector));
        EXPECT_EQ(w.ResetUnlessStoppedForAll(), r.m_bRun) << int(r.m_Before.m_eState) << ' ' << r.m_Before.m_nSelector;
        EXPECT_EQ(w.Load(), r.m_bRun ? V(RunState::Run, kAllThreads) : r.m_Before);
    }
}

TEST(RunControlWord, RaiseRulesBySelector) {
    struct TRow {
        const char* m_szName;
        TRunStateValue m_Start;
        TRunStateValue m_Request;
        bool m_bAccepted;
    };
    const TRow aRows[] = {
        {"pause of 4 raised for all", V(RunState::Pause, 4), V(RunState::Pause, -1), true},
        {"pause of 4 raised for 4", V(RunState::Pause, 4), V(RunState::Pause, 4), true},
        {"pause of 4 not moved to 5", V(RunState::Pause, 4), V(RunState::Pause, 5), false},
        {"stop one thread while running", V(RunState::Run, -1), V(RunState::Stop, 2), true},
        {"stop of 2 not moved to 5", V(RunState::Stop, 2), V(RunState::Stop, 5), false},
        {"stop of 2 widened to all", V(RunState::Stop, 2), V(RunState::Stop, -1), true},
        {"pause outranks switch", V(RunState::Switch, 3), V(RunState::Pause, -1), true},
        {"switch does not replace pause", V(RunState::Pause, -1), V(RunState::Switch, 3), false},
        {"run does not replace pause by raise", V(RunState::Pause, -1), V(RunState::Run, -1), false},
    };
    for (const TRow& row : aRows) {
        TRunControlWord w;
        ASSERT_TRUE(w.TrySetRunState(row.m_Start.m_eState, row.m_Start.m_nSelector)) << row.m_szName;
        EXPECT_EQ(w.TryRaiseRunState(row.m_Request.m_eState, row.m_Request.m_nSelector), row.m_bAccepted)
            << row.m_szName;
        EXPECT_EQ(w.Load(), row.m_bAccepted ? row.m_Request : row.m_Start) << row.m_szName;
    }
}

TEST(RunControlWord, StateForConcernsOnlyTheSelectedThread) {
    TRunControlWord w;
    ASSERT_TRUE(w.TryRaiseRunState(RunState::Stop, 7));
    EXPECT_EQ(w.StateFor(7), RunState::Stop);
    EXPECT_EQ(w.StateFor(8), RunState::Run);
    EXPECT_TRUE(w.IsStopRequestedFor(7));
    EXPECT_FALSE(w.IsStopRequestedForAll());
    // Thread ids are full 32-bit values.
    ASSERT_TRUE(w.TryRaiseRunState(RunState::Stop, -1));
    TRunControlWord w2;
    ASSERT_TRUE(w2.RequestPause(0x12345678));
    EXPECT_EQ(w2.StateFor(0x12345678), RunState::Pause);
    EXPECT_EQ(w2.StateFor(0x5678), RunState::Run);
}

TEST(RunControlWord, SwitchRestoresOnlyItsOwnState) {
    TRunControlWord w;
    const TSwitchRequest req{4, 599, 1, 0, 0x01020304};
    ASSERT_TRUE(w.RequestSwitch(req));
    EXPECT_EQ(w.StateFor(4), RunState::Switch);
    EXPECT_EQ(w.StateFor(5), RunState::Run);
    const TSwitchRequest got = w.GetSwitchRequest();
    EXPECT_EQ(got.m_nThread, 4);
    EXPECT_EQ(got.m_nPly, 599);
    EXPECT_EQ(got.m_nMode, 1);
    EXPECT_EQ(got.m_nMove, 0x01020304u);
    EXPECT_FALSE(w.RequestSwitch(req));  // one switch at a time
    EXPECT_TRUE(w.FinishSwitch(4));
    EXPECT_EQ(w.Load(), V(RunState::Run, -1));

    // A stop that arrives while the switch is pending survives the switch's end.
    ASSERT_TRUE(w.RequestSwitch(req));
    w.RequestStop();
    EXPECT_FALSE(w.FinishSwitch(4));
    EXPECT_EQ(w.Load(), V(RunState::Stop, -1));
    w.ClearSwitchRequest();
    EXPECT_EQ(w.Load(), V(RunState::Stop, -1));

    // So does a pause.
    w.Reset();
    ASSERT_TRUE(w.RequestSwitch(req));
    ASSERT_TRUE(w.RequestPause());
    EXPECT_FALSE(w.FinishSwitch(4));
    EXPECT_EQ(w.Load(), V(RunState::Pause, -1));
    EXPECT_TRUE(w.Resume());
    EXPECT_EQ(w.Load(), V(RunState::Run, -1));

    // An unconsumed switch is cleared back to the saved state.
    ASSERT_TRUE(w.RequestSwitch(req));
    w.ClearSwitchRequest();
    EXPECT_EQ(w.Load(), V(RunState::Run, -1));
}

// Many threads pausing, resuming and switching while one stops: the stop always wins.
TEST(RunControlWord, ConcurrentStopIsNeverLost) {
    for (int nRound = 0; nRound < 20; ++nRound) {
        TRunControlWord w;
        std::atomic<bool> bStopped{false};
        std::vector<std::thread> vThreads;
        for (int t = 0; t < 4; ++t) {
            vThreads.emplace_back([&w, &bStopped, t] {
                for (int i = 0; i < 2000 && !bStopped.load(); ++i) {
                    w.RequestPause();
                    w.Resume();
                    if (w.RequestSwitch({t, 3, 1, 1, 0})) w.FinishSwitch(t);
                    (void)w.TrySetRunState(RunState::Run, kAllThreads);
                }
            });
        }
        std::this_thread::yield();
        w.RequestStop();
        bStopped.store(true);
        for (auto& th : vThreads) th.join();
        EXPECT_EQ(w.Load(), V(RunState::Stop, -1));
    }
}

}  // namespace
}  // namespace tarnwick
