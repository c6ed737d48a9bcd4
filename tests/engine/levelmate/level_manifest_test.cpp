// The instance manifest: every tuple of the table resolves to its own instance, and a level
// thread running it on a small node answers as the direct call does. Tuples outside the table
// fail with the dispatcher's text, and the single-threaded pair runs but has no row.
#include "engine/levelmate/find_mate_level.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "core/movegen.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/threads/level_threads.h"
#include "engine/threads/level_tuples.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

std::string TupleName(const TLevelTuple& t) {
    return "<" + std::to_string(t.FFMPassLevel) + "," + std::to_string(t.VerifyHeuristics) + "," +
           std::to_string(t.bLogMoves) + "," + std::to_string(t.bUseTempRegister) + "," + std::to_string(t.bDepthCapTest) +
           "," + std::to_string(t.m_shLookForQuickerMateDepth) + ">";
}

// A root with nMoves White moves, fresh search state.
struct TLevelRoot : TFenRoot {
    TLevelRoot(const char* szFen, int nMoves) : TFenRoot(szFen, nMoves) {
        StartSearch(1);
        // The moves-log twins run their logging code without writing files here.
        ThreadState(*m_pNode).m_bMovesLogOn = 0;
    }
};

// Every White move of the node, the list a spawner would share.
int AllWhiteMoves(TChessboard& node, TSharedMoveList& list) {
    TMove aMoves[256];
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteMan(node.m_board[sq])) n += GenerateWhiteManMoves(node, sq, aMoves + n);
    n = std::min<int>(n, int(list.m_aMoves.size()));
    std::copy(aMoves, aMoves + n, list.m_aMoves.begin());
    list.m_nCount = std::uint8_t(n);
    list.m_nNext = 0;
    return n;
}

// Runs the tuple on the node as a level thread does (the thread procedure in this thread).
TSearchResult RunAsLevelThread(TChessboard& node, const TLevelTuple& tuple, TLevelThreadParams& rec) {
    TSharedMoveList list;
    AllWhiteMoves(node, list);
    rec.m_pSearchNode = &node;
    rec.m_pSharedList = &list;
    rec.m_tuple = tuple;
    rec.m_cState.store(1);
    EXPECT_EQ(FindMateMultithreadingLevelThreadProcFFM(rec), 1);
    EXPECT_EQ(rec.m_cState.load(), 0);
    if (!rec.m_bFailed.load()) {
        EXPECT_EQ(ThreadState(node).m_ucMoveHandOverMode, 0) << "the hand-over reaches exactly one call";
    }
    ThreadState(node).m_ucMoveHandOverMode = 0;  // a failed thread's data is dropped with the thread
    return TSearchResult(rec.m_cResult.load());
}

TEST(LevelManifest, EveryTupleReachesItsOwnInstanceAndAnswersAsTheDirectCall) {
    RegisterFindMateLevelInstances();
    std::set<TFindMateLevelFn> setSeen;
    // A mate in one at three moves' plies (found by every pass level, checks only included), and
    // a pawn ending without a mate.
    TLevelRoot mate("k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 3);
    TLevelRoot none("k7/8/8/8/8/8/P7/K7 w - - 0 1", 3);
    int nMates = 0;
    for (std::size_t n = 0; n < kLevelTupleCount; ++n) {
        const TLevelTuple& t = kLevelTuples[n].m_tuple;
        const TFindMateLevelFn fn = FindMateLevelInstance(n);
        ASSERT_NE(fn, nullptr) << TupleName(t);
        EXPECT_TRUE(setSeen.insert(fn).second) << TupleName(t) << " shares an instance";
        EXPECT_EQ(SelectFindMateLevelInstance(t), fn) << TupleName(t);
        for (TLevelRoot* pRoot : {&mate, &none}) {
            TChessboard& node = *pRoot->m_pNode;
            const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
            const TSearchResult rDirect = fn(node, 32767);
            TLevelThreadParams rec;
            const TSearchResult rThread = RunAsLevelThread(node, t, rec);
            EXPECT_FALSE(rec.m_bFailed.load()) << TupleName(t) << ": " << rec.m_sError;
            EXPECT_EQ(rThread, rDirect) << TupleName(t);
            EXPECT_EQ(rDirect, pRoot == &mate ? RESULT_MATE : RESULT_NO_MATE) << TupleName(t);
            EXPECT_EQ(node.Heur, uHeur);
            EXPECT_EQ(node.HeurParams, uParams);
            nMates += rDirect == RESULT_MATE;
        }
    }
    EXPECT_EQ(nMates, int(kLevelTupleCount));
    EXPECT_EQ(FindMateLevelInstance(kLevelTupleCount), nullptr);
}

TEST(LevelManifest, TuplesOutsideTheTableFailWithTheDispatcherText) {
    RegisterFindMateLevelInstances();
    const std::string sPrefix = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for ";
    struct TCase {
        TLevelTuple m_tuple;
        const char* m_szParameter;
    };
    const TCase aCases[] = {
        {TLevelTuple{}, "m_shLookForQuickerMateDepth"},  // a fresh record: depth -9
        {{10, 0, 0, 1, 0, 9}, "bAllowExceptions"},
        {{3, 2, 0, 1, 0, 9}, "VerifyHeuristics"},
        {{0, 0, 0, 1, 0, 0}, "m_shLookForQuickerMateDepth"},
        {{2, -1, 1, 1, 0, -11}, "m_shLookForQuickerMateDepth"},
    };
    TLevelRoot root("k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 3);
    for (const TCase& c : aCases) {
        TLevelThreadParams rec;
        EXPECT_EQ(RunAsLevelThread(*root.m_pNode, c.m_tuple, rec), RESULT_NO_MATE);
        EXPECT_TRUE(rec.m_bFailed.load()) << TupleName(c.m_tuple);
        EXPECT_EQ(rec.m_sError, sPrefix + c.m_szParameter) << TupleName(c.m_tuple);
    }
    // A spawner of such a tuple starts no thread: the caller searches its moves (never "no mate").
    TChessboard& root2 = *root.m_pNode;
    TChessboard& child = PrepareChild(root2);
    TMove m = MakeMove(6, 7);  // g1-h1
    ASSERT_TRUE(MakeWhiteMove(child, m));
    TChessboard& node = PrepareChild(child);
    TMove r = MakeMove(56, 57);  // a8-b8
    ASSERT_EQ(MakeBlackMove(node, r, 0), 1);
    TSharedMoveList list;
    const int nCount = AllWhiteMoves(node, list);
    ThreadState(node).m_ucThreadBudget = 4;
    EXPECT_EQ((SpawnLevelThreads<0, -1, 0, 1, 0, -9>(node, std::uint8_t(nCount), list.m_aMoves.data())), kSplitNotMade);
}

TEST(LevelManifest, SingleThreadedPairRunsAndHasNoRow) {
    RegisterFindMateLevelInstances();
    const std::string sText = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for m_shLookForQuickerMateDepth";
    for (const TLevelTuple& t : {kSingleThreadedTuple, kSingleThreadedRetryTuple}) {
        EXPECT_LT(LevelTupleIndex(t), 0);
        try {
            (void)SelectFindMateLevelInstance(t);
            ADD_FAILURE() << TupleName(t) << " has a row";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), sText);
        }
    }
    // A mate in three (rook and king against king) within depth 6; none at depth 2.
    struct TCase {
        const char* m_szFen;
        int m_nMoves;
        std::uint16_t m_nDepth;
    };
    const TCase aCases[] = {
        {"k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 3, 6},
        {"k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 3, 6},
        {"k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 3, 2},
        {"k7/8/8/8/8/8/P7/K7 w - - 0 1", 3, 6},
    };
    for (const TCase& c : aCases) {
        for (auto fn : {&FindMateLevelSingleThreaded, &FindMateLevelSingleThreadedRetry}) {
            TLevelRoot root(c.m_szFen, c.m_nMoves);
            TChessboard& node = *root.m_pNode;
            const std::int64_t nThreads = RunningSearchThreads.load();
            const TSearchResult r = fn(node, c.m_nDepth);
            EXPECT_EQ(RunningSearchThreads.load(), nThreads);
            const int nBound = std::min<int>(c.m_nMoves, c.m_nDepth);
            if (r == RESULT_MATE) {
                EXPECT_TRUE(test::ReferenceWhiteMates(node, nBound)) << c.m_szFen << " depth " << c.m_nDepth;
            }
            if (c.m_nDepth == 2) {
                EXPECT_EQ(r, test::ReferenceWhiteMates(node, 2) ? RESULT_MATE : RESULT_NO_MATE) << c.m_szFen;
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
