// The mended faults of the level search: a switch request never yields a mate and the level
// node never writes the run-control word; a top node's split runs its own instance on the shared
// list; the register key marker without a free square gives no key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/levelmate/level_steps.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/threads/level_threads.h"
#include "engine/threads/level_tuples.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TLevelRoot : TFenRoot {
    TLevelRoot(const char* szFen, int nMoves) : TFenRoot(szFen, nMoves) {
        StartSearch(1);
        // The moves-log twins run their logging code without writing files here.
        ThreadState(*m_pNode).m_bMovesLogOn = 0;
        m_problem.Run().m_RunControl.Reset();
    }
};

TFindMateLevelFn Instance(const TLevelTuple& t) { return FindMateLevelInstance(std::size_t(LevelTupleIndex(t))); }

TEST(LevelFaults, ASwitchNeverYieldsAMateAndTheWordIsLeftAlone) {
    RegisterFindMateLevelInstances();
    struct TCase {
        const char* m_szFen;
        TSearchResult m_expected;
    };
    const TCase aCases[] = {
        {"k7/8/8/8/8/8/P7/K7 w - - 0 1", RESULT_NO_MATE},    // no mate at all
        {"k7/8/2K5/8/8/8/8/6R1 w - - 0 1", RESULT_MATE},     // a real mate
    };
    for (const TCase& c : aCases) {
        for (const TLevelTuple& t : {TLevelTuple{3, -1, 0, 1, 0, 9}, TLevelTuple{0, 0, 0, 1, 1, 0}, TLevelTuple{9, 1, 1, 0, 1, 32767}}) {
            TLevelRoot root(c.m_szFen, 3);
            TChessProblem& problem = root.m_problem;
            // A switch aimed one ply above the node, for every thread: the old rule unwound the
            // level with "mate".
            TSwitchRequest req;
            req.m_nThread = kAllThreads;
            req.m_nPly = std::int16_t(root.m_pNode->m_nMoves + 1);
            req.m_nMode = 1;
            ASSERT_TRUE(problem.RequestSwitch(req));
            const TRunStateValue before = problem.Run().m_RunControl.Load();
            const TSearchResult r = Instance(t)(*root.m_pNode, 32767);
            EXPECT_EQ(r, c.m_expected) << c.m_szFen;
            EXPECT_EQ(problem.Run().m_RunControl.Load(), before) << "the level node wrote the run-control word";
            EXPECT_EQ(ThreadState(*root.m_pNode).m_bSearchInterrupted, 0);
        }
    }
}

// A switch for an odd ply above the node gives its moves up (no mate, the word left for the
// node above); one at the node or below it is served where the plies reach it and ends.
TEST(LevelFaults, ASwitchForAWhitePlyIsServedWhereItsPlySays) {
    RegisterFindMateLevelInstances();
    const struct {
        int m_nDelta;
        TSearchResult m_expected;
        bool m_bEnded;
    } aRows[] = {
        {2, RESULT_NO_MATE, false},
        {0, RESULT_MATE, true},
        {-2, RESULT_MATE, true},
    };
    for (const auto& row : aRows) {
        // Q 0 has no ladder, which could prove the mate before the first candidate.
        for (const TLevelTuple& t : {TLevelTuple{0, 0, 0, 1, 1, 0}, TLevelTuple{3, 0, 0, 1, 1, 0}}) {
            SCOPED_TRACE(row.m_nDelta);
            TLevelRoot root("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 3);
            TChessProblem& problem = root.m_problem;
            TSwitchRequest req;
            req.m_nThread = kAllThreads;
            req.m_nPly = std::int16_t(root.m_pNode->m_nMoves + row.m_nDelta);
            req.m_nMode = 2;
            ASSERT_TRUE(problem.RequestSwitch(req));
            const TRunStateValue before = problem.Run().m_RunControl.Load();
            EXPECT_EQ(Instance(t)(*root.m_pNode, 32767), row.m_expected);
            EXPECT_EQ(problem.Run().m_RunControl.Load(), row.m_bEnded ? TRunStateValue{} : before);
            EXPECT_EQ(ThreadState(*root.m_pNode).m_bSearchInterrupted, 0);
        }
    }
}

TEST(LevelFaults, AStopEndsTheSearchWithoutAVerdict) {
    RegisterFindMateLevelInstances();
    TLevelRoot root("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 3);
    ASSERT_TRUE(root.m_problem.Run().m_RunControl.TrySetRunState(RunState::Stop, kAllThreads));
    // Q 0 has no ladder: the stop is seen before the first candidate.
    EXPECT_EQ(Instance({0, 0, 0, 1, 1, 0})(*root.m_pNode, 32767), RESULT_NO_MATE);
    EXPECT_EQ(ThreadState(*root.m_pNode).m_bSearchInterrupted, 1);
    EXPECT_EQ(root.m_problem.Run().m_RunControl.Load(), (TRunStateValue{RunState::Stop, kAllThreads}));
}

// A White-to-move node two plies below the root, in the stack slot a spawner copies it from.
struct TSplitNode : TLevelRoot {
    TChessboard* m_pSplitNode = nullptr;
    TSplitNode(const char* szFen, int nMoves, const char* szWhite, const char* szBlack) : TLevelRoot(szFen, nMoves) {
        auto Sq = [](const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); };
        TChessboard& child = PrepareChild(*m_pNode);
        TMove w = MakeMove(Sq(szWhite), Sq(szWhite + 2));
        EXPECT_TRUE(MakeWhiteMove(child, w));
        TChessboard& node = PrepareChild(child);
        TMove b = MakeMove(Sq(szBlack), Sq(szBlack + 2));
        EXPECT_EQ(MakeBlackMove(node, b, 0), MAKE_DONE);
        m_pSplitNode = &node;
        ThreadState(*m_pNode).m_ucThreadBudget = 4;
        m_problem.m_nMultithreadingLevels = 2;
        m_problem.m_nLevelThreads = 4;
    }
};

TEST(LevelFaults, ATopNodeSplitSearchesItsListWithItsOwnInstance) {
    // 13 plies at the node: the split is allowed, and king and rook mate well within them.
    TSplitNode f("k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 8, "b6c6", "a8a7");
    TChessboard& node = *f.m_pSplitNode;
    ASSERT_EQ(node.m_nMoves, 13);
    TMove aMoves[256];
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteMan(node.m_board[sq])) n += GenerateWhiteManMoves(node, sq, aMoves + n);
    // Without the instance nothing is started: the caller searches (never "no mate" unsearched).
    ClearFindMateLevelInstances();
    EXPECT_EQ((SpawnLevelThreads<2, -1, 0, 1, 0, -11>(node, std::uint8_t(n), aMoves)), kSplitNotMade);
    RegisterFindMateLevelInstances();
    const std::int64_t nThreads = RunningSearchThreads.load();
    EXPECT_EQ((SpawnLevelThreads<2, -1, 0, 1, 0, -11>(node, std::uint8_t(n), aMoves)), RESULT_MATE);
    // The top node splits by itself and answers from its threads' proof.
    for (const TLevelTuple& t : {TLevelTuple{2, -1, 0, 1, 0, -11}, TLevelTuple{2, 1, 0, 1, 0, -32767}}) {
        EXPECT_EQ(Instance(t)(node, 1), RESULT_MATE);
        EXPECT_EQ(ThreadState(node).m_bSearchInterrupted, 0);
    }
    EXPECT_EQ(RunningSearchThreads.load(), nThreads);
}

TEST(LevelFaults, AHandedOverListIsSearchedInTheHandedOrder) {
    RegisterFindMateLevelInstances();
    // 13 plies: a list the node made itself would be scored and reordered here.
    TLevelRoot root("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 7);
    root.m_problem.m_nLFQMDepth = 1;  // the ladder asks mate in one only (there is none)
    TChessboard& node = *root.m_pNode;
    ASSERT_EQ(node.m_nMoves, 13);
    TMove aMoves[256];
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteMan(node.m_board[sq])) n += GenerateWhiteManMoves(node, sq, aMoves + n);
    // Only legal moves: the child slot then shows the move last made.
    n = int(std::remove_if(aMoves, aMoves + n, [&](const TMove& m) {
                TMove c = m;
                return !MakeWhiteMove(PrepareChild(node), c);
            }) - aMoves);
    ASSERT_GT(n, 8);
    // The list runs against generation order; other threads took every index before k, and k is
    // the last: the thread searches exactly the move at k of the handed list.
    for (int k = 0; k < n; ++k) {
        TSharedMoveList list;
        for (int i = 0; i <= k; ++i) list.m_aMoves[std::size_t(i)] = aMoves[n - 1 - i];
        list.m_nCount = std::uint8_t(k + 1);
        list.m_nNext = std::uint8_t(k);
        TSearchStatePlain& td = ThreadState(node);
        td.m_ucMoveHandOverMode = 3;
        td.m_pSharedMoveList = &list;
        // Pass level 0: a move that gives no check is dropped right after it is made.
        (void)Instance({0, -1, 0, 0, 0, 32767})(node, 32767);
        const TMove& searched = node.m_pSearchData->StackNode(node.m_nMoves).m_lastMove;
        EXPECT_EQ(td.m_ucMoveHandOverMode, 0);
        EXPECT_EQ(list.m_nNext, k + 1);
        EXPECT_EQ(searched.m_from, list.m_aMoves[std::size_t(k)].m_from) << "index " << k;
        EXPECT_EQ(searched.m_to, list.m_aMoves[std::size_t(k)].m_to) << "index " << k;
    }
}

TEST(LevelFaults, TheKeyMarkerNeedsAFreeSquareOfItsColour) {
    TLevelRoot root("k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 3);
    TChessboard b = *root.m_pNode;
    for (std::uint8_t ucState : {std::uint8_t(1), std::uint8_t(2)}) {
        // Every square the marker may take is occupied.
        TChessboard full = b;
        full.m_ucLineState = std::uint8_t((full.m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | ucState);
        for (int sq = ucState & 1; sq < 64; sq += 2)
            if (full.m_board[sq] == EMPTY) full.m_board[sq] = WHITE_PAWN;
        const TChessboard before = full;
        {
            levelmate::TLevelKeyMarker marker(full);
            EXPECT_FALSE(marker.KeyValid());
            EXPECT_EQ(std::memcmp(full.m_board, before.m_board, 64), 0);
        }
        EXPECT_EQ(std::memcmp(full.m_board, before.m_board, 64), 0);
        // With a free square the marker stands for the call and goes afterwards.
        TChessboard open = b;
        open.m_ucLineState = full.m_ucLineState;
        {
            levelmate::TLevelKeyMarker marker(open);
            EXPECT_TRUE(marker.KeyValid());
            EXPECT_EQ(open.m_board[ucState & 1], BLACK_BISHOP);
        }
        EXPECT_EQ(std::memcmp(open.m_board, b.m_board, 64), 0);
    }
}

}  // namespace
}  // namespace tarnwick
