// The light ordering below the best-defence root: the analysis counter keeps only the work of the
// proof (the candidates before a mating one are taken off), and a register answer counts in
// best-defence mode only with its analysed-position record.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/make_move.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/move_lists.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/main/best_defence.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TLightRoot : TFenRoot {
    TLightRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        StartSearch(2);
        m_problem.Run().m_nAnalysisCounter.store(0);
        m_problem.Run().m_nNodeCounter.store(0);
    }
};

TEST(LightOrdering, MatingCandidateKeepsOnlyItsOwnWork) {
    // 1.Qf2! is the only key; after it Black has one reply (Kb1), answered by one White node of
    // one ply. Everything counted for the tries before it, and the node's own count, is taken off.
    TLightRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    ASSERT_EQ((FindMate<false, 2, false>(*root.m_pNode, true)), RESULT_MATE);
    EXPECT_EQ(root.m_problem.Run().m_nAnalysisCounter.load(), 1u);
    EXPECT_GT(root.m_problem.Run().m_nNodeCounter.load(), 1u);  // the plain counter keeps all the work

    // No mate: everything stays counted, and the two counters agree.
    TLightRoot none("8/8/8/8/8/8/8/k1K5 w - - 0 1", 2);
    ASSERT_EQ((FindMate<false, 2, false>(*none.m_pNode, true)), RESULT_NO_MATE);
    EXPECT_EQ(none.m_problem.Run().m_nAnalysisCounter.load(), none.m_problem.Run().m_nNodeCounter.load());
    EXPECT_GT(none.m_problem.Run().m_nAnalysisCounter.load(), 0u);
}

TEST(LightOrdering, RegisterAnswersNeedTheirRecordInBestDefenceMode) {
    // A search of 9 plies at the root stores; the node below has 3.
    TLightRoot root("8/8/8/8/8/8/8/k1K5 w - - 0 1", 5);
    TChessboard& node = *root.m_pNode;
    node.m_nMoves = 3;
    root.m_problem.m_bDefenceRun = 1;
    RegisterStoreResult(node, 3, false);
    ASSERT_EQ(RegisterFindResult(node, 3), RESULT_NO_MATE);

    // Without a record the node is searched (work is counted) and its result recorded.
    ASSERT_EQ((FindMate<false, 2, false>(node, true)), RESULT_NO_MATE);
    const std::uint64_t nWork = root.m_problem.Run().m_nAnalysisCounter.load();
    EXPECT_GT(nWork, 0u);
    ASSERT_EQ(root.m_problem.m_mapAnalysedPositions.count(0), 1u);
    EXPECT_EQ(root.m_problem.m_mapAnalysedPositions[0].size(), 1u);

    // With the record the register answer is taken and the recorded work added to both counters.
    root.m_problem.Run().m_nAnalysisCounter.store(0);
    root.m_problem.Run().m_nNodeCounter.store(0);
    ASSERT_EQ((FindMate<false, 2, false>(node, true)), RESULT_NO_MATE);
    EXPECT_EQ(root.m_problem.Run().m_nAnalysisCounter.load(), nWork);
    EXPECT_EQ(root.m_problem.Run().m_nNodeCounter.load(), nWork);

    // Without the register probe the node searches, stores and records again.
    root.m_problem.Run().m_nAnalysisCounter.store(0);
    ASSERT_EQ((FindMate<false, 2, false>(node, false)), RESULT_NO_MATE);
    EXPECT_EQ(root.m_problem.Run().m_nAnalysisCounter.load(), nWork);
}

// Black to move in a best-defence analysis: the White node after each reply searched in the light
// ordering, by nThreads threads at once (reply k by thread k mod nThreads), each on its own copy
// of the root with its own search data, all on the one problem. Returns the answers by reply.
std::vector<TSearchResult> SearchRepliesInThreads(TChessProblem& problem, int nThreads) {
    TChessboard& root = *problem.GetPosition();
    TMove aReplies[kMoveListCapacity + 8];
    const int nReplies = GenerateAllBlackReplies(root, aReplies);
    std::vector<TSearchResult> aResults(std::size_t(nReplies), RESULT_NO_MATE);
    if (TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister())
        pRegister->SetHashSize(0x80000, true);
    std::vector<std::thread> aThreads;
    for (int t = 0; t < nThreads; ++t) {
        aThreads.emplace_back([&, t] {
            TChessboard copy;
            CopyNodeWithSearchData(copy, root);
            copy.m_pSearchData->m_State.Reset(true);
            TSearchStatePlain& td = copy.m_pSearchData->m_State.m_Plain;
            td.m_pInitialNode = &copy;
            td.m_nThreadNumber = t;
            td.m_nBestDefencePly = copy.m_nMoves;
            copy.m_ucSearchType = 2;
            for (int k = t; k < nReplies; k += nThreads) {
                TChessboard& child = PrepareChild(copy);
                TMove m = aReplies[k];
                if (MakeBlackMove(child, m, 0) != 1) continue;
                aResults[std::size_t(k)] = FindMate<false, 2, false>(child, true);
            }
            FreeSearchData(copy);
        });
    }
    for (std::thread& th : aThreads) th.join();
    return aResults;
}

// The analysed-position records are written and read by every thread that searches in the light
// ordering (the thread sanitizer build reports any unguarded access); the answers are those of
// one thread.
TEST(LightOrdering, ThreadsShareTheAnalysedPositionsOfOneProblem) {
    InstallSearchEngine();
    // Five moves after Black's reply: ten plies at the root, so the register and the records work.
    const char* const aFens[] = {
        "1R4Nk/7p/4pbpP/n1p4n/2p1b3/K1p3pq/8/8 b - - 0 1",  // after the key of a six-mover
        "R5Nk/7p/4pbpP/n1p4n/2p1b3/K1p3pq/8/8 b - - 0 1",   // the same position with Black to move: most replies hold
    };
    for (const char* szFen : aFens) {
        TChessProblem single;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(single, szFen, 5, sError)) << sError;
        const std::vector<TSearchResult> aExpected = SearchRepliesInThreads(single, 1);
        for (int nRound = 0; nRound < 2; ++nRound) {
            TChessProblem problem;
            ASSERT_TRUE(SetUpDefenceFromFen(problem, szFen, 5, sError)) << sError;
            EXPECT_EQ(SearchRepliesInThreads(problem, 4), aExpected) << szFen;
            std::size_t nRecords = 0;
            for (const auto& [nKey, boards] : problem.m_mapAnalysedPositions) nRecords += boards.size();
            EXPECT_GT(nRecords, 0u) << szFen;
        }
    }
}

}  // namespace
}  // namespace tarnwick
