// The spawner instances: each of the 729 writes its own tuple into the record of every level
// thread it starts, and its threads reach the level search of that tuple; the count of searching
// threads is balanced after every split, a failed one too. Nested splits with a mate and with
// an outer stop end without a hang (run under TSan by the tsan preset; the long run is slow).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/spawn/level_spawners.h"
#include "problem/chess_problem.h"

#ifndef TARNWICK_NESTED_SPLIT_RUNS
#define TARNWICK_NESTED_SPLIT_RUNS 25
#endif

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A White-to-move node two plies below the root, in the stack slot a spawner copies it from.
struct TSplitNode {
    explicit TSplitNode(const char* szFen, int nMoves) {
        InstallSearchEngine();
        pProblem = std::make_unique<TChessProblem>();
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(*pProblem, history, szFen, nMoves, sError)) << sError;
        TChessboard& root = *pProblem->GetPosition();
        pProblem->Run().m_RunControl.Reset();
        ThreadState(root).m_ucThreadBudget = 3;
        pNode = TwoPliesDown(root);
        if (pNode) nCount = WhiteMoves(*pNode, aMoves.data());
    }
    static int WhiteMoves(TChessboard& node, TMove* pOut) {
        int n = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (IsWhiteMan(node.m_board[sq])) n += GenerateWhiteManMoves(node, sq, pOut + n);
        return n;
    }
    // The node after the first White move and the first Black reply that are made.
    static TChessboard* TwoPliesDown(TChessboard& top) {
        TMove aWhite[256];
        const int n = WhiteMoves(top, aWhite);
        for (int i = 0; i < n; ++i) {
            TChessboard& c = PrepareChild(top);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(c, m)) continue;
            TMove aBlack[256];
            int nr = 0;
            for (int sq = 0; sq < 64; ++sq)
                if (IsBlackMan(c.m_board[sq])) nr += GenerateBlackManMoves(c, sq, aBlack + nr);
            for (int k = 0; k < nr; ++k) {
                TChessboard& g = PrepareChild(c);
                TMove b = aBlack[k];
                if (MakeBlackMove(g, b, 0) == MAKE_DONE) return &g;
            }
        }
        return nullptr;
    }
    TRootHistory history;
    std::unique_ptr<TChessProblem> pProblem;
    TChessboard* pNode = nullptr;
    std::array<TMove, 256> aMoves{};
    int nCount = 0;
};

// ---------------------------------------------------------------------------------------------
// Every spawner: a probe level search per tuple records which tuple its thread ran.

std::mutex g_mutex;
std::vector<TLevelTuple> g_aRan;

template <std::uint8_t P, std::int8_t V, std::uint8_t L, std::uint8_t T, std::uint8_t D, std::int16_t Q>
TSearchResult Probe(TChessboard& node, std::uint16_t) {
    TSharedMoveList& list = *ThreadState(node).m_pSharedMoveList;
    for (int i = list.TakeNext(); i < list.m_nCount; i = list.TakeNext()) std::this_thread::sleep_for(200us);
    std::lock_guard lock(g_mutex);
    g_aRan.push_back(TLevelTuple{P, V, L, T, D, Q});
    return RESULT_NO_MATE;
}

using TSpawner = TSearchResult (*)(TChessboard&, std::uint8_t, const TMove*);
struct TSpawnerRow {
    TLevelTuple m_tuple;
    TSpawner m_fnSpawn;
    TFindMateLevelFn m_fnProbe;
};
#define TARNWICK_SPAWNER_ROW(P, V, L, T, D, Q) \
    TSpawnerRow{TLevelTuple{P, V, L, T, D, Q}, &SpawnLevelThreads<P, V, L, T, D, Q>, &Probe<P, V, L, T, D, Q>},
const std::array<TSpawnerRow, 729> kSpawners{{TARNWICK_FOR_EACH_LEVEL_TUPLE(TARNWICK_SPAWNER_ROW)}};
#undef TARNWICK_SPAWNER_ROW

TEST(LevelSpawners, EachWritesItsOwnTupleIntoEveryRecord) {
    TSplitNode f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 8);
    ASSERT_NE(f.pNode, nullptr);
    ASSERT_GE(f.nCount, 3);
    ClearFindMateLevelInstances();
    for (const TSpawnerRow& row : kSpawners) RegisterFindMateLevelInstance({row.m_tuple, row.m_fnProbe});
    const std::int64_t nThreadsBefore = RunningSearchThreads.load();
    for (const TSpawnerRow& row : kSpawners) {
        g_aRan.clear();
        const TSearchResult r = row.m_fnSpawn(*f.pNode, std::uint8_t(f.nCount), f.aMoves.data());
        EXPECT_EQ(r, RESULT_NO_MATE);
        ASSERT_EQ(g_aRan.size(), 3u) << LevelTupleIndex(row.m_tuple);
        for (const TLevelTuple& t : g_aRan) EXPECT_EQ(t, row.m_tuple) << LevelTupleIndex(row.m_tuple);
        EXPECT_EQ(RunningSearchThreads.load(), nThreadsBefore);
        EXPECT_FALSE(ThreadState(*f.pNode).m_bSearchInterrupted);
    }
    ClearFindMateLevelInstances();
}

// A split whose second thread cannot be made is not made (the caller searches the moves), and
// the threads already made leave without searching: the count of searching threads is back.
TEST(LevelSpawners, FailedSplitLeavesTheThreadCountBalanced) {
    TSplitNode f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 8);
    ASSERT_NE(f.pNode, nullptr);
    ClearFindMateLevelInstances();
    const TSpawnerRow& row = kSpawners[100];
    RegisterFindMateLevelInstance({row.m_tuple, row.m_fnProbe});
    const std::int64_t nBefore = RunningSearchThreads.load();
    g_aRan.clear();
    detail::FailLevelThreadCreationAt(1);
    EXPECT_EQ(row.m_fnSpawn(*f.pNode, std::uint8_t(f.nCount), f.aMoves.data()), kSplitNotMade);
    EXPECT_TRUE(g_aRan.empty());
    EXPECT_EQ(RunningSearchThreads.load(), nBefore);
    ClearFindMateLevelInstances();
}

// ---------------------------------------------------------------------------------------------
// Nested splits: the outer level's threads split their own nodes again.

constexpr TLevelTuple kOuter{4, 0, 0, 1, 0, 9};
constexpr TLevelTuple kInner{5, 0, 0, 1, 0, 9};
std::atomic<int> g_nInnerMateAt{-1};  // the inner move that "mates"; -1 none
std::atomic<bool> g_bInnerWaitsForStop{false};

TSearchResult InnerSearch(TChessboard& node, std::uint16_t) {
    TSearchThreadData& data = *node.m_pSearchData;
    TSharedMoveList& list = *ThreadState(node).m_pSharedMoveList;
    bool bMate = false;
    for (int i = list.TakeNext(); i < list.m_nCount; i = list.TakeNext()) {
        if (g_bInnerWaitsForStop.load()) {
            while (data.m_State.m_ucStopFlag.load() < 2) std::this_thread::sleep_for(100us);
            data.m_State.m_Plain.m_bSearchInterrupted = 1;
            return RESULT_NO_MATE;
        }
        bMate = bMate || i == g_nInnerMateAt.load();
    }
    return bMate ? RESULT_MATE : RESULT_NO_MATE;
}

TSearchResult OuterSearch(TChessboard& node, std::uint16_t) {
    TSharedMoveList& list = *ThreadState(node).m_pSharedMoveList;
    bool bMate = false;
    for (int i = list.TakeNext(); i < list.m_nCount; i = list.TakeNext()) {
        // Play the move and a reply, and split the node below over two threads of its own.
        TChessboard& child = PrepareChild(node);
        TMove m = list.m_aMoves[std::size_t(i)];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aBlack[256];
        int nr = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (IsBlackMan(child.m_board[sq])) nr += GenerateBlackManMoves(child, sq, aBlack + nr);
        for (int k = 0; k < nr; ++k) {
            TChessboard& g = PrepareChild(child);
            TMove b = aBlack[k];
            if (MakeBlackMove(g, b, 0) != MAKE_DONE) continue;
            TMove aInner[256];
            const int n = TSplitNode::WhiteMoves(g, aInner);
            ThreadState(g).m_ucThreadBudget = 2;
            const TSearchResult r = SpawnLevelThreads<5, 0, 0, 1, 0, 9>(g, std::uint8_t(n), aInner);
            bMate = bMate || r == RESULT_MATE;
            break;
        }
        if (ThreadState(node).m_bSearchInterrupted) return RESULT_NO_MATE;
    }
    return bMate ? RESULT_MATE : RESULT_NO_MATE;
}

TEST(LevelSpawners, NestedSplitsWithAMateAndWithAnOuterStop) {
    ClearFindMateLevelInstances();
    RegisterFindMateLevelInstance({kOuter, &OuterSearch});
    RegisterFindMateLevelInstance({kInner, &InnerSearch});
    const std::int64_t nBefore = RunningSearchThreads.load();
    for (int nRun = 0; nRun < TARNWICK_NESTED_SPLIT_RUNS; ++nRun) {
        TSplitNode f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 8);
        ASSERT_NE(f.pNode, nullptr);
        // A mate found two splits down comes up as the outer split's mate.
        g_bInnerWaitsForStop = false;
        g_nInnerMateAt = 1;
        EXPECT_EQ((SpawnLevelThreads<4, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aMoves.data())), RESULT_MATE);
        EXPECT_EQ(RunningSearchThreads.load(), nBefore);
        // No mate anywhere: every move searched, no mate.
        g_nInnerMateAt = -1;
        EXPECT_EQ((SpawnLevelThreads<4, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aMoves.data())), RESULT_NO_MATE);
        EXPECT_FALSE(ThreadState(*f.pNode).m_bSearchInterrupted);
        // The inner threads wait for a stop; a stop of the whole run reaches them through both
        // spawners, and the outer split answers as stopped (no verdict).
        g_bInnerWaitsForStop = true;
        std::thread stopper([&] {
            std::this_thread::sleep_for(2ms);
            f.pProblem->Run().m_RunControl.RequestStop();
        });
        EXPECT_EQ((SpawnLevelThreads<4, 0, 0, 1, 0, 9>(*f.pNode, std::uint8_t(f.nCount), f.aMoves.data())), RESULT_NO_MATE);
        stopper.join();
        EXPECT_TRUE(ThreadState(*f.pNode).m_bSearchInterrupted);
        EXPECT_EQ(RunningSearchThreads.load(), nBefore);
        // The stop stays the user's: no spawner wrote the run-control word.
        EXPECT_TRUE(f.pProblem->Run().m_RunControl.IsStopRequestedForAll());
    }
    ClearFindMateLevelInstances();
}

}  // namespace
}  // namespace tarnwick
