// The reporting reply scorers of the best-defence search, called from several threads on one
// problem: their updates of the problem's first-move list (a reply that mates White gets a clear
// mark, a reply the register knows as not mated goes to the front) are made under the problem's
// lock, so the list ends with each such reply once and a mark for every entry. Run under the
// thread sanitizer to see the locking itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/make_move.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/best_defence.h"
#include "engine/state/move_lists.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {
namespace {

TEST(ReplyScoringThreads, ReportingScorersShareTheFirstMoveListUnderTheLock) {
    InstallSearchEngine();
    // Black mates White by Ra2-a1 and by Rb7-b1; the register knows Kg8-f8 as not mated.
    TChessProblem problem;
    std::string sError;
    ASSERT_TRUE(SetUpDefenceFromFen(problem, "6k1/1r6/8/8/8/8/r5PP/7K b - - 0 1", 7, sError)) << sError;
    TChessboard& root = *problem.GetPosition();
    root.m_pSearchData->m_State.Reset(true);
    root.m_ucSearchType = 2;
    root.Heur = 0;
    root.HeurParams = 0;
    if (TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister())
        pRegister->SetHashSize(0x4000, false);
    const TMove kf8 = MakeMove(62, 61), ra1 = MakeMove(8, 0), rb1 = MakeMove(49, 1);
    {
        TChessboard& child = PrepareChild(root);
        TMove m = kf8;
        ASSERT_NE(MakeBlackMove(child, m, 0), 0);
        RegisterStoreResult(child, child.m_nMoves, false);
    }
    std::mutex mxReports;
    int nReports = 0;
    problem.Run().m_fnSolutions = [&](std::uint32_t, const char*, std::uint32_t, const wchar_t*) {
        std::lock_guard lock(mxReports);
        ++nReports;
    };

    constexpr int kThreads = 8, kRounds = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            TChessboard node;
            CopyNodeWithSearchData(node, root);
            for (int i = 0; i < kRounds; ++i) {
                TMove aList[kMoveListCapacity + 8];
                const int nCount = GenerateAllBlackReplies(node, aList);
                // Every thread meets the three replies in an order of its own.
                std::rotate(aList, aList + (t * 7 + i) % nCount, aList + nCount);
                const int r = (i % 4 == 3) ? ScoreBlackReplies<true, true, true>(node, nCount, aList)
                                           : ScoreBlackReplies<false, true, true>(node, nCount, aList);
                // The register's exact answer settles the node; nothing else does.
                if (r != -2) ADD_FAILURE() << "thread " << t << " round " << i << ": " << r;
            }
            FreeSearchData(node);
        });
    for (std::thread& th : threads) th.join();

    std::lock_guard lock(problem.m_csProblem);
    ASSERT_EQ(problem.m_vFirstMoveMarks.size(), problem.m_vFirstMoves.size());
    EXPECT_EQ(std::count(problem.m_vFirstMoveMarks.begin(), problem.m_vFirstMoveMarks.end(), true), 0);
    for (const TMove& m : {kf8, ra1, rb1})
        EXPECT_EQ(std::count_if(problem.m_vFirstMoves.begin(), problem.m_vFirstMoves.end(),
                                [&](const TMove& listed) { return IsSameMove(listed, m); }),
                  1)
            << int(m.m_from) << "-" << int(m.m_to);
    EXPECT_EQ(problem.m_vFirstMoves.size(), 3u);
    EXPECT_GT(nReports, 0);
}

}  // namespace
}  // namespace tarnwick
