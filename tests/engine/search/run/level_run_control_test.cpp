// The level searches' poll before a candidate: a served switch puts the move whose search was
// given up after the next one or last, in the node's own list only, and ends the request.
#include "engine/search/run/level_run_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(LevelRunControl, ServedSwitchReordersTheOwnList) {
    const struct {
        std::uint8_t m_nMode;
        bool m_bOwnList;
        int m_aOrder[4];  // the list after the poll, by original index
        int m_nNext;      // the index tried next
    } aRows[] = {
        {1, true, {0, 2, 1, 3}, 1},   // the given-up move 1 after the next one
        {2, true, {0, 2, 3, 1}, 1},   // the given-up move last
        {0, true, {0, 1, 2, 3}, 2},   // left given up
        {1, false, {0, 1, 2, 3}, 2},  // a shared list keeps its order
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(int(row.m_nMode));
        TFenRoot root("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 3);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        const TMove aOriginal[4] = {MakeMove(6, 7), MakeMove(6, 14), MakeMove(6, 22), MakeMove(6, 30)};
        TMove aList[4];
        std::copy(aOriginal, aOriginal + 4, aList);
        TSwitchRequest req;
        req.m_nThread = kAllThreads;
        req.m_nPly = std::int16_t(node.m_nMoves);
        req.m_nMode = row.m_nMode;
        ASSERT_TRUE(root.m_problem.RequestSwitch(req));
        int t = 2;  // move 1 was under analysis
        EXPECT_FALSE(PollLevelRunControl(node, aList, 4, t, row.m_bOwnList));
        EXPECT_EQ(t, row.m_nNext);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsSameMove(aList[i], aOriginal[row.m_aOrder[i]])) << i;
        EXPECT_EQ(root.m_problem.Run().m_RunControl.Load(), TRunStateValue{});
    }
}

TEST(LevelRunControl, StopAndSwitchAboveLeaveTheNode) {
    TFenRoot root("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 3);
    root.StartSearch(1);
    TChessboard& node = *root.m_pNode;
    TMove aList[1] = {MakeMove(6, 7)};
    int t = 0;
    TSwitchRequest req;
    req.m_nThread = kAllThreads;
    req.m_nPly = std::int16_t(node.m_nMoves + 2);
    ASSERT_TRUE(root.m_problem.RequestSwitch(req));
    EXPECT_TRUE(PollLevelRunControl(node, aList, 1, t, true));
    EXPECT_FALSE(ThreadState(node).m_bSearchInterrupted) << "a switch is no stop";
    root.m_problem.Run().m_RunControl.Reset();
    root.m_problem.Run().m_RunControl.RequestStop();
    EXPECT_TRUE(PollLevelRunControl(node, aList, 1, t, true));
    EXPECT_TRUE(ThreadState(node).m_bSearchInterrupted);
}

// A hold from the spawning thread (stop flag 1) keeps a level thread waiting before its next
// candidate until it is lifted; a stop flag of 2 ends the wait as a stop.
// After a split returns, a switch asked for one of its level threads ends: they have all left.
// A request for a thread of another split, for all threads, or a split at another node stays.
TEST(LevelRunControl, SwitchForAThreadOfTheSplitEnds) {
    const struct {
        const char* m_szName;
        std::int32_t m_nSelector;  // relative to the split's first number, or kAllThreads
        int m_nPliesOff;           // the split's node: the node's plies plus this
        bool m_bEnds;
    } aRows[] = {
        {"first thread", 0, 0, true},
        {"last thread", 2, 0, true},
        {"past the block", 3, 0, false},
        {"before the block", -1, 0, false},
        {"all threads", kAllThreads, 0, false},
        {"a split at another node", 1, 2, false},
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 3);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        TSearchStatePlain& td = ThreadState(node);
        constexpr std::int32_t kBase = 5000;
        td.m_nSplitThreadsBase = kBase;
        td.m_nSplitThreadsCount = 3;
        td.m_nSplitPlies = std::uint16_t(node.m_nMoves + row.m_nPliesOff);
        TSwitchRequest req;
        req.m_nThread = row.m_nSelector == kAllThreads ? kAllThreads : kBase + row.m_nSelector;
        req.m_nPly = std::int16_t(node.m_nMoves - 2);
        ASSERT_TRUE(root.m_problem.RequestSwitch(req));
        EndSwitchOfThreadsUnderNode(node);
        EXPECT_EQ(root.m_problem.Run().m_RunControl.Load().m_eState == RunState::Run, row.m_bEnds);
    }
    // A stop that came meanwhile is never replaced.
    TFenRoot root("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 3);
    root.StartSearch(1);
    TChessboard& node = *root.m_pNode;
    TSearchStatePlain& td = ThreadState(node);
    td.m_nSplitThreadsBase = 7000;
    td.m_nSplitThreadsCount = 2;
    td.m_nSplitPlies = node.m_nMoves;
    TSwitchRequest req;
    req.m_nThread = 7001;
    req.m_nPly = 1;
    ASSERT_TRUE(root.m_problem.RequestSwitch(req));
    root.m_problem.Run().m_RunControl.RequestStop();
    EndSwitchOfThreadsUnderNode(node);
    EXPECT_TRUE(root.m_problem.Run().m_RunControl.IsStopRequestedForAll());
}

TEST(LevelRunControl, HoldWaitsUntilLifted) {
    using namespace std::chrono_literals;
    for (const std::uint8_t ucEnd : {0, 2}) {
        TFenRoot root("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 3);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        std::atomic<std::uint8_t>& flag = node.m_pSearchData->m_State.m_ucStopFlag;
        flag.store(1);
        TMove aList[1] = {MakeMove(6, 7)};
        std::atomic<bool> bReturned{false};
        bool bLeave = false;
        std::thread poller([&] {
            int t = 0;
            bLeave = PollLevelRunControl(node, aList, 1, t, true);
            bReturned.store(true);
        });
        std::this_thread::sleep_for(60ms);
        EXPECT_FALSE(bReturned.load()) << "a held thread went on";
        flag.store(ucEnd);
        poller.join();
        EXPECT_EQ(bLeave, ucEnd >= 2);
        EXPECT_EQ(ThreadState(node).m_bSearchInterrupted != 0, ucEnd >= 2);
    }
}

}  // namespace
}  // namespace tarnwick
