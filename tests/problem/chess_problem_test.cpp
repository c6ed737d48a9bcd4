#include "problem/chess_problem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "core/fen.h"
#include "platform/system_info.h"
#include "tests/support/assumed_processors.h"

namespace tarnwick {
namespace {

TEST(ChessProblem, NewRecord) {
    TChessProblem p;
    EXPECT_EQ(p.GetKind(), ProblemKind::Mate);
    EXPECT_EQ(p.m_nPlies, 3);
    EXPECT_EQ(p.m_nSearchPlies, 3);
    EXPECT_TRUE(p.m_sDescription.empty());
    ASSERT_NE(p.GetPosition(), nullptr);
    EXPECT_EQ(p.GetPosition()->m_nMoves, 5);  // until a stipulation is written
    EXPECT_EQ(p.GetPosition()->m_pProblem, &p);
    EXPECT_EQ(p.m_pShownNode, p.GetPosition());
    EXPECT_EQ(p.GetRunState(), (TRunStateValue{RunState::Run, kAllThreads}));
    EXPECT_EQ(p.Run().m_bDone.load(), 1);
    EXPECT_EQ(p.m_nLFQMDepth, -1);
    EXPECT_EQ(p.m_nKeyLineFile, 255);
    EXPECT_EQ(p.m_nKeyDiagonal, -1);
    EXPECT_EQ(p.Run().m_eCompletion.load(), TRunCompletion::NotRun);
    p.SetPlies(7);
    EXPECT_EQ(p.GetPosition()->m_nMoves, 7);
    EXPECT_EQ(p.GetPosition()->m_nRootMoves, 7);
    EXPECT_EQ(p.GetMoveCount(), 4);
    p.SetMaxPlies(3);
    EXPECT_EQ(p.m_nPlies, 5);
}

TEST(ChessProblem, ChangeStipulationClamps) {
    TChessProblem p;
    p.ChangeStipulation(-10);
    EXPECT_EQ(p.m_nPlies, 1);
    p.SetPlies(590);
    p.ChangeStipulation(10);
    EXPECT_EQ(p.m_nPlies, 599);
    EXPECT_EQ(p.GetPosition()->m_nMoves, 599);
    // A selfmate stops at s#1: one ply would be "s#0", which a file cannot hold.
    p.m_nKind = std::uint8_t(ProblemKind::Selfmate);
    p.SetPlies(7);
    p.ChangeStipulation(-10);
    EXPECT_EQ(p.m_nPlies, 3);
    EXPECT_EQ(p.GetMoveCount(), 1);
}

TEST(ChessProblem, CopyLeavesTextsOutAndGivesAPlainNode) {
    TChessProblem src;
    bool b1 = false, b2 = false;
    ASSERT_TRUE(ParseFEN(*src.GetPosition(), "4k3/8/8/8/8/8/8/R3K3", b1, b2));
    src.SetPlies(3);
    src.m_nId = 12;
    src.m_sDescription = L"text";
    src.m_mapVariants[L"v"] = TVariant(L"v");
    src.m_vFirstMoves.push_back(MakeMove(0, 8));
    src.m_nOptions = OPT_STOPONDUAL | OPT_ANSWER;
    src.m_vAnswer.m_moves.push_back(MakeMove(0, 56));
    src.m_setTags.insert(L"tag");
    src.m_nSchedulerLevels = 3;
    src.m_nThreads = src.m_nLevelThreads = 8;
    src.RequestStop();
    TChessProblem copy(src);
    EXPECT_EQ(copy.m_nId, 12);
    EXPECT_TRUE(copy.m_sDescription.empty());
    EXPECT_TRUE(copy.m_mapVariants.empty());
    EXPECT_TRUE(copy.m_vFirstMoves.empty());
    EXPECT_EQ(copy.m_nLevelThreads, 1);
    EXPECT_EQ(copy.m_nOptions, src.m_nOptions);
    EXPECT_EQ(copy.m_vAnswer.m_moves.size(), 1u);
    EXPECT_EQ(copy.m_setTags, src.m_setTags);
    EXPECT_EQ(copy.m_nSchedulerLevelsOption, 3);  // the source's effective scheduler levels
    EXPECT_NE(copy.GetPosition(), src.GetPosition());
    EXPECT_EQ(copy.GetPosition()->m_pProblem, &copy);
    EXPECT_EQ(copy.GetPosition()->m_pParent, nullptr);
    EXPECT_EQ(std::memcmp(copy.GetPosition()->m_board, src.GetPosition()->m_board, 64), 0);
    EXPECT_EQ(copy.GetPosition()->m_nMoves, 3);
    EXPECT_EQ(copy.GetRunState().m_eState, RunState::Stop);
    EXPECT_EQ(copy.Run().m_bDone.load(), 1);
}

TEST(ChessProblem, SolutionsStopRules) {
    TChessProblem p;
    TSolutionSlot slot;
    p.Run().m_pSolutionSlot = &slot;
    p.m_nOptions = OPT_STOPONDUAL | OPT_STOPON3SOL;
    p.AddSolutionMove(MakeMove(1, 2));
    p.AddSolutionMove(MakeMove(1, 2, 0, 5));  // the same key again (score differs): counted once
    EXPECT_EQ(p.Run().m_vSolutions.size(), 1u);
    EXPECT_EQ(slot.m_nWritten.load(), 1u);
    EXPECT_EQ(p.GetRunState().m_eState, RunState::Run);
    p.AddSolutionMove(MakeMove(1, 3));
    EXPECT_EQ(p.GetRunState(), (TRunStateValue{RunState::Stop, kAllThreads}));

    TChessProblem q;
    q.m_nOptions = OPT_STOPON4SOL;
    for (int i = 0; i < 3; ++i) q.AddSolutionMove(MakeMove(8, 16 + i));
    EXPECT_EQ(q.GetRunState().m_eState, RunState::Run);
    q.AddSolutionMove(MakeMove(8, 30));
    EXPECT_EQ(q.GetRunState().m_eState, RunState::Stop);
    // Promotion kinds tell keys apart.
    TChessProblem r;
    r.AddSolutionMove(MakeMove(52, 60, FIG_QUEEN));
    r.AddSolutionMove(MakeMove(52, 60, FIG_ROOK));
    EXPECT_EQ(r.Run().m_vSolutions.size(), 2u);
}

TEST(ChessProblem, PrepareForSolvingThreadCounts) {
    TChessProblem p;
    TRunSettingsOverride ov;
    ov.m_nThreads = 8;
    p.Run().m_pRunOverride = &ov;
    p.PrepareForSolving(0);
    EXPECT_EQ(p.m_nThreads, 4);
    EXPECT_EQ(p.m_nLevelThreads, 4);
    // Every processor: half the logical count, at least one thread, at most 255.
    ov.m_nThreads = std::numeric_limits<std::int64_t>::max();
    for (const auto& [nLogical, nThreads] : {std::pair{16u, 8}, std::pair{1u, 1}, std::pair{3u, 1}, std::pair{1024u, 255}}) {
        const test::TAssumedProcessors machine(nLogical, nLogical);
        p.PrepareForSolving(0);
        EXPECT_EQ(p.m_nThreads, nThreads) << nLogical << " logical processors";
    }
    // AllSolutions turns mode 1 into 2 and 5 into 6.
    p.Run().m_pRunOverride = nullptr;
    p.m_nOptions = OPT_ALLSOLUTIONS;
    p.m_nModePreset = 5;
    p.PrepareForSolving(2);
    EXPECT_EQ(p.m_nEngineMode, 6);
    EXPECT_EQ(p.m_nThreads, 2);
    p.m_nModePreset = 1;
    p.PrepareForSolving(1);
    EXPECT_EQ(p.m_nEngineMode, 2 | ENGINE_MULTITHREADED);  // a forced count sets the threads bit
    // THREADS of the file wins over the argument.
    p.m_nThreadsOption = 3;
    p.SetThreadCount(7);
    EXPECT_EQ(p.m_nThreads, 3);
}

// The engine's services through the hooks: register and root data are made and released.
struct THookCounts {
    int m_nRegisters = 0;
    int m_nAttached = 0;
    int m_nReleased = 0;
    std::uint32_t m_nLastBuckets = 0;
};
THookCounts g_counts;
struct TFakeSearchData {
    int m_n = 0;
};

TEST(ChessProblem, EngineHooksOwnRegisterAndRootData) {
    TProblemEngineHooks hooks;
    hooks.fnCreateTempRegister = [](TChessProblem&, std::uint32_t nBuckets) {
        ++g_counts.m_nRegisters;
        g_counts.m_nLastBuckets = nBuckets;
        return reinterpret_cast<TAggregatedTemporaryChessboardRegister*>(new int(0));
    };
    hooks.fnDestroyTempRegister = [](TAggregatedTemporaryChessboardRegister* p) noexcept {
        --g_counts.m_nRegisters;
        delete reinterpret_cast<int*>(p);
    };
    hooks.fnAttachRootData = [](TChessProblem&, TChessboard& root, std::uint16_t) {
        ++g_counts.m_nAttached;
        root.m_pSearchData = reinterpret_cast<TSearchThreadData*>(new TFakeSearchData);
    };
    hooks.fnReleaseRootData = [](TChessboard& root) noexcept {
        ++g_counts.m_nReleased;
        delete reinterpret_cast<TFakeSearchData*>(root.m_pSearchData);
        root.m_pSearchData = nullptr;  // as the engine's release does
    };
    SetProblemEngineHooks(hooks);
    {
        TChessProblem p;
        EXPECT_EQ(g_counts.m_nRegisters, 1);
        EXPECT_NE(p.GetTempRegister(), nullptr);
        bool b1 = false, b2 = false;
        ASSERT_TRUE(ParseFEN(*p.GetPosition(), "4k3/8/8/8/8/8/8/R3K3", b1, b2));
        p.SetPlies(25);
        p.SetThreadCount(p.m_nThreads == 3 ? 2 : 3);  // a change rebuilds the root, keeping the board
        EXPECT_EQ(g_counts.m_nAttached - g_counts.m_nReleased, 1);
        EXPECT_EQ(GetFENString(*p.GetPosition(), true), "4k3/8/8/8/8/8/8/R3K3");
        EXPECT_EQ(p.GetPosition()->m_nMoves, 25);
        TChessProblem copy(p);
        EXPECT_EQ(g_counts.m_nRegisters, 2);
        EXPECT_EQ(g_counts.m_nLastBuckets, 0x80000u);  // 25 plies, limit below 8193 MB
        EXPECT_NE(copy.GetPosition()->m_pSearchData, p.GetPosition()->m_pSearchData);
    }
    EXPECT_EQ(g_counts.m_nRegisters, 0);
    EXPECT_EQ(g_counts.m_nAttached, g_counts.m_nReleased);
    {
        // What a reader of many problems holds: neither register nor root data nor the per-run
        // tables, until the problem is solved; released, the problem is lean again.
        TChessProblem lean(TChessProblem::TWithoutEngineData{});
        EXPECT_EQ(g_counts.m_nRegisters, 0);
        EXPECT_EQ(g_counts.m_nAttached, g_counts.m_nReleased);
        EXPECT_EQ(lean.GetPosition()->m_pSearchData, nullptr);
        lean.AttachEngineData();
        EXPECT_EQ(g_counts.m_nRegisters, 1);
        EXPECT_NE(lean.GetPosition()->m_pSearchData, nullptr);
        lean.Run().m_aPlyCounterMarks[7] = 3;
        lean.Run().m_PassEndTicks[1].store(5);
        const std::uint8_t aBoard[64] = {};
        lean.m_mateHints.Put(aBoard, 0x1234);
        lean.ReleaseEngineData();
        EXPECT_FALSE(lean.m_mateHints.HoldsSlots());
        EXPECT_EQ(lean.m_mateHints.Get(aBoard), 0u);
        EXPECT_EQ(g_counts.m_nRegisters, 0);
        EXPECT_EQ(g_counts.m_nAttached, g_counts.m_nReleased);
        EXPECT_FALSE(lean.Run().m_aPlyCounterMarks.IsAllocated());
        EXPECT_FALSE(lean.Run().m_PassEndTicks.IsAllocated());
    }
    SetProblemEngineHooks({});
    EXPECT_EQ(TChessProblem::BucketsForPlies(14, 100000), 0x4000u);
    EXPECT_EQ(TChessProblem::BucketsForPlies(23, 9000), 0x400000u);
}

// The per-run tables take memory at the first write only: reading one that was never written
// gives zeros without making it, and threads that write first at once share one table.
TEST(ChessProblem, PerRunTablesAreMadeByTheirFirstWrite) {
    TChessProblem p(TChessProblem::TWithoutEngineData{});
    const TChessProblem& c = p;
    EXPECT_EQ(c.Run().m_aPlyCounterMarks[599], 0u);
    std::uint64_t nSum = 0;
    for (const auto& stamp : c.Run().m_PassEndTicks) nSum += stamp.load();
    EXPECT_EQ(nSum, 0u);
    EXPECT_EQ(c.Run().m_PassEndTicks.end() - c.Run().m_PassEndTicks.begin(), 65);
    EXPECT_FALSE(p.Run().m_aPlyCounterMarks.IsAllocated());
    EXPECT_FALSE(p.Run().m_PassEndTicks.IsAllocated());

    std::vector<std::thread> vThreads;
    for (int i = 0; i < 8; ++i) vThreads.emplace_back([&p, i] { p.Run().m_PassEndTicks[std::size_t(i)].fetch_add(1); });
    for (std::thread& t : vThreads) t.join();
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(c.Run().m_PassEndTicks[i].load(), 1u) << i;
    EXPECT_EQ(c.Run().m_PassEndTicks[8].load(), 0u);
    p.Run().m_aPlyCounterMarks[3] = 9;
    EXPECT_EQ(c.Run().m_aPlyCounterMarks[3], 9u);
    EXPECT_EQ(c.Run().m_aPlyCounterMarks[4], 0u);
}

TEST(ChessProblem, AnalysedPositionsAndFirstMoveSelection) {
    TChessProblem p;
    std::uint8_t aBoard[64] = {};
    p.Run().m_nAnalysisCounter = 10;
    p.StoreAnalysedPosition(aBoard, 1, 2, 10);  // no growth: nothing
    EXPECT_TRUE(p.m_mapAnalysedPositions.empty());
    p.StoreAnalysedPosition(aBoard, 1, 2, 4);
    p.StoreAnalysedPosition(aBoard, 1, 2, 7);  // the last call wins
    EXPECT_EQ(p.m_mapAnalysedPositions.at((2ull << 32) | 1).begin()->second, 3u);
    p.ClearAnalysedPositions();
    EXPECT_TRUE(p.m_mapAnalysedPositions.empty());

    EXPECT_FALSE(p.AreAllFirstMovesSelected());
    (*p.m_pFirstMoveIndications)[MakeMove(12, 28)] = {};
    EXPECT_TRUE(p.IsFirstMoveSelected(MakeMove(12, 28, 0x80)));  // marker bits are no part of the key
    EXPECT_FALSE(p.IsFirstMoveSelected(MakeMove(12, 20)));
    (*p.m_pFirstMoveIndications)[MakeMove(4, 4)] = {};
    EXPECT_TRUE(p.AreAllFirstMovesSelected());
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(ChessProblem, SnapshotsKeepTheStrongerOne) {
    TChessProblem p;
    bool b1 = false, b2 = false;
    ASSERT_TRUE(ParseFEN(*p.GetPosition(), "4k3/8/8/8/8/8/8/R3K3", b1, b2));
    TChessboard node;
    std::memcpy(static_cast<void*>(&node), p.GetPosition(), sizeof(TChessboard));
    node.Heur = 0x40;
    node.HeurParams = 7;
    EXPECT_FALSE(p.ApplyHeuristicsSnapshot(node));  // none held

    p.m_bLaterPositionRun = 1;
    p.StoreHeuristicsSnapshot(node);
    EXPECT_EQ(p.m_Snapshot.m_nLevel, -1);
    p.m_bLaterPositionRun = 0;
    node.Heur = 0x4;
    p.StoreHeuristicsSnapshot(node);  // a start-position snapshot replaces a later one
    EXPECT_EQ(p.m_Snapshot.m_nLevel, 1);
    EXPECT_EQ(p.m_Snapshot.m_nHeur, 0x4u);
    p.m_bLaterPositionRun = 1;
    node.Heur = 0x8;
    p.StoreHeuristicsSnapshot(node);  // ... and is not replaced by a later one
    EXPECT_EQ(p.m_Snapshot.m_nHeur, 0x4u);

    p.m_bSafeMode = 0;
    p.m_Snapshot.m_bSafeMode = 1;
    node.Heur = 0;
    EXPECT_TRUE(p.ApplyHeuristicsSnapshot(node));
    EXPECT_EQ(node.Heur, 0x4u);
    EXPECT_EQ(node.HeurParams, 7u);
    EXPECT_EQ(p.m_bSafeMode, 1);
    // Another start board: only safe mode and the quicker-mate depth come back.
    p.m_Snapshot.m_aBoard[0] = WHITE_QUEEN;
    p.m_Snapshot.m_nLFQMDepth = 9;
    node.Heur = 0;
    EXPECT_FALSE(p.ApplyHeuristicsSnapshot(node));
    EXPECT_EQ(node.Heur, 0u);
    EXPECT_EQ(p.m_nLFQMDepth, 9);
}

std::vector<std::uint16_t> g_vStored;

TEST(ChessProblem, RememberedMatesGoToTheRegister) {
    TChessProblem p;
    std::uint8_t aBoard[64] = {};
    aBoard[3] = 0x41;
    p.RememberMate(aBoard, 2);
    p.RememberMate(aBoard, 2);  // a set: once
    aBoard[3] = 0;
    p.RememberMate(aBoard, 3);
    EXPECT_EQ(p.RegisterRememberedMates(*p.GetPosition()), 0u);  // no register: nothing stored
    TProblemEngineHooks hooks;
    hooks.fnStoreRememberedMate = [](TChessProblem&, TChessboard& work, std::uint16_t n) {
        g_vStored.push_back(std::uint16_t(n * 100 + work.m_board[3]));
        return n != 3;  // the second does not fit
    };
    SetProblemEngineHooks(hooks);
    EXPECT_EQ(p.RegisterRememberedMates(*p.GetPosition()), 1u);
    SetProblemEngineHooks({});
    EXPECT_EQ(g_vStored, (std::vector<std::uint16_t>{300, 200 + 0x41}));  // boards in byte order
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(ChessProblem, PredefinedSortIndications) {
    TChessProblem p;
    bool b1 = false, b2 = false;
    ASSERT_TRUE(ParseFEN(*p.GetPosition(), "k7/8/8/8/8/8/8/K5Q1", b1, b2));
    EXPECT_EQ(p.ApplyPredefinedSortIndications(), 0);  // no tables
    TProblemEngineHooks hooks;
    hooks.fnKnownSolutions = [](const std::string& s) {
        return s == "k7/8/8/8/8/8/8/K5Q1" ? std::vector<std::string>{"Qg1-g7 Ka8-b8 Qg7-b7", "1.Qg1-a7, 3.Qb8"}
                                          : std::vector<std::string>{};
    };
    hooks.fnSortHints = [](const std::string&) {
        return std::vector<std::pair<std::string, std::string>>{{"k7/8/8/8/8/8/8/K7", "1.Qg1-g2"}};
    };
    SetProblemEngineHooks(hooks);
    EXPECT_EQ(p.ApplyPredefinedSortIndications(), 1);
    SetProblemEngineHooks({});
    // Variant elements (numbers 1 and 2), the list (1 and 3) and the hint (1, with its pattern).
    EXPECT_EQ(SortIndicationsToText(p.m_SortIndications), "1.Qg1-g7; 1.Qg1-a7; 1.Qg1-g2; 2.Qg7-b7; 3.Qb8");
    EXPECT_EQ(p.m_SortIndications.GetMaxLetterCount(), 2);
    EXPECT_EQ(p.m_SortIndications.GetVariants().begin()->GetName(), L"Variant0");
}

}  // namespace
}  // namespace tarnwick
