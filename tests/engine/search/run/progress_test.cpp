// Progress lines and the thread-status tag of regression lines.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include <cstring>
#include <string>

#include "engine/search/main/search_engine.h"
#include "engine/search/run/progress.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {
namespace {

TEST(Progress, ThreadsStatusTag) {
    EXPECT_EQ(FormatThreadsStatus(1, 4, 1), "SnglSolution, 4thrd(s)");
    EXPECT_EQ(FormatThreadsStatus(2, 8, 2), "AllSolutions, 8^2thrd(s)");
    EXPECT_EQ(FormatThreadsStatus(3, 12, 1), "12thrd(s)");
    EXPECT_EQ(FormatThreadsStatus(6, 1, 0), "AllSolutions, 1thrd(s)");
}

TEST(Progress, ConsoleLine) {
    struct TRow {
        double m_fSeconds;
        std::uint32_t m_nDecided, m_nTotal;
        double m_fRate;
        const char* m_szMove;
        const char* m_szLine;
    };
    const TRow aRows[] = {
        {1.9, 0, 20, 0.0, "", "progress: 1 s, first moves 0/20, 0 nodes/s"},
        {12.0, 17, 43, 1.25e6, "Qf8-e7", "progress: 12 s, first moves 17/43, 1.25M nodes/s, searching Qf8-e7"},
        {3600.5, 5, 5, 999.4, "e7-e8=Q", "progress: 3600 s, first moves 5/5, 999 nodes/s, searching e7-e8=Q"},
        {2.0, 3, 40, 15300.0, "0-0", "progress: 2 s, first moves 3/40, 15.3k nodes/s, searching 0-0"},
        {2.0, 1, 1, 3.2e9, "Kd1", "progress: 2 s, first moves 1/1, 3.20G nodes/s, searching Kd1"},
        // A count past the total (a verdict counted twice by passes) never shows more than all.
        {5.0, 9, 7, -1.0, "", "progress: 5 s, first moves 7/7, 0 nodes/s"},
    };
    for (const TRow& r : aRows)
        EXPECT_EQ(FormatConsoleProgress(r.m_fSeconds, r.m_nDecided, r.m_nTotal, r.m_fRate, r.m_szMove), r.m_szLine);
}

TEST(Progress, NodeRateOfACounterThatWentBack) {
    EXPECT_DOUBLE_EQ(NodesPerSecond(3'000'000, 1'000'000, 2.0), 1e6);
    EXPECT_DOUBLE_EQ(NodesPerSecond(900, 1'000, 1.0), 0.0);  // probes gave their nodes back
    EXPECT_DOUBLE_EQ(NodesPerSecond(1'000, 1'000, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(NodesPerSecond(2'000, 1'000, 0.0), 0.0);
}

TEST(Progress, LineLengthCap) {
    EXPECT_EQ(LineLengthCap(40), 24);
    EXPECT_EQ(LineLengthCap(41), 48);
    EXPECT_EQ(LineLengthCap(80), 48);
    EXPECT_EQ(LineLengthCap(140), 144);
    EXPECT_EQ(LineLengthCap(141), 288);
}

TEST(Progress, NodeBelowTheRootHasAnEmptyLine) {
    TChessboard root;
    root.m_nMoves = root.m_nRootMoves = 5;
    TChessboard child = root;
    child.m_pParent = &root;
    child.m_nMoves = 4;
    child.m_ucSearchType = 2;
    char sz[256];
    BuildProgressLine(child, sz, sizeof sz);
    EXPECT_EQ(std::strncmp(sz, "Pass 2, 0.0% 0", 14), 0) << sz;
}

// The line above a node counts down in plies: "5. " before White's move, Black's follows it.
TEST(Progress, LineOfMovesAboveTheNode) {
    TChessboard root;
    root.m_board[0] = WHITE_ROOK;
    root.m_board[4] = WHITE_KING;
    root.m_board[63] = BLACK_KING;
    root.m_nMoves = root.m_nRootMoves = 5;
    TChessboard n1 = root;
    n1.m_pParent = &root;
    n1.m_board[0] = EMPTY;
    n1.m_board[8] = WHITE_ROOK;
    n1.m_lastMove = MakeMove(0, 8);
    n1.m_nMoves = 4;
    TChessboard n2 = n1;
    n2.m_pParent = &n1;
    n2.m_board[63] = EMPTY;
    n2.m_board[62] = BLACK_KING;
    n2.m_lastMove = MakeMove(63, 62);
    n2.m_nMoves = 3;
    TChessboard n3 = n2;
    n3.m_pParent = &n2;
    n3.m_lastMove = MakeMove(8, 16);
    n3.m_nMoves = 2;
    n3.m_ucSearchType = 2;
    char sz[256];
    BuildProgressLine(n3, sz, sizeof sz);
    EXPECT_EQ(std::string(sz).substr(0, 34), "Pass 2, 5. Ra1-a2, Kh8-g8, 0.0% 0 ") << sz;
    EXPECT_EQ(LastMoveToString(n2).second, "Kh8-g8");
    // The window's line: the same moves (the node's own move is the one being searched).
    EXPECT_EQ(BuildCurrentLineText(n3), 0u);
    ASSERT_EQ(CurrentLineEntries.size(), 2u);
    EXPECT_EQ(CurrentLineEntries[0].m_sText, "Ra1-a2");
    EXPECT_EQ(CurrentLineEntries[0].m_nPliesBefore, 5);
    EXPECT_EQ(CurrentLineEntries[1].m_sText, "Kh8-g8");
    EXPECT_EQ(CurrentLineEntries[1].m_nDistance, 2);
}

// The heuristics, the register's fill and the counts read the same in the console's line and the
// window's panel: one text around the line of moves each of them builds.
TEST(Progress, HeuristicsRegisterAndCountsAroundTheLine) {
    InstallSearchEngine();
    TChessProblem problem;
    TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
    ASSERT_NE(pRegister, nullptr);
    pRegister->SetHashSize(0x4000, false);
    TChessboard node;
    node.m_board[4] = WHITE_KING;
    node.m_board[63] = BLACK_KING;
    node.m_nMoves = node.m_nRootMoves = 5;
    node.m_ucSearchType = 1;
    EXPECT_EQ(FormatProgressLine(node, ""), "Pass 1, 0.0% 0") << "no problem: no register, no counts";
    node.m_pProblem = &problem;
    node.Heur = 0x8008;
    problem.Run().m_fProgressPercent.store(12.5f);
    problem.Run().m_nNodeCounter.store(1234);
    EXPECT_EQ(FormatProgressLine(node, "5. Ra1-a2, "), "Pass 1SH:8008h, 5. Ra1-a2, 12.5% 1234") << "empty register";
    pRegister->StoreResult(3, node.m_board, true, 0, 0, 1);
    EXPECT_EQ(FormatProgressLine(node, "5. Ra1-a2, "), "Pass 1SH:8008h,TR:1(1), 5. Ra1-a2, 12.5% 1234");
    node.Heur = 0;
    EXPECT_EQ(FormatProgressLine(node, ""), "Pass 1,TR:1(1), 12.5% 1234");
    // The console's line is that text, padded for the carriage return.
    char sz[256];
    BuildProgressLine(node, sz, sizeof sz);
    EXPECT_EQ(std::string(sz), "Pass 1,TR:1(1), 12.5% 1234             \r");
}

// While a quicker-mate probe is nested in a thread, its nodes carry the probe's heuristics: the line
// names those of the nearest grandparent (two plies up at a time) of a thread that runs no probe.
TEST(Progress, HeuristicsOfTheSearchAroundANestedQuickerMateProbe) {
    std::array<TChessboard, 5> aLine{};
    auto pOuter = std::make_unique<TSearchThreadData>(&aLine[0]);
    auto pProbe = std::make_unique<TSearchThreadData>(&aLine[2]);
    pProbe->m_State.m_Plain.m_nQuickerMateNesting = 1;
    for (std::size_t i = 0; i < aLine.size(); ++i) {
        aLine[i].m_board[4] = WHITE_KING;
        aLine[i].m_board[63] = BLACK_KING;
        aLine[i].m_ucSearchType = 1;
        aLine[i].m_pParent = i == 0 ? nullptr : &aLine[i - 1];
        aLine[i].m_pSearchData = i < 2 ? pOuter.get() : pProbe.get();
        aLine[i].Heur = i < 2 ? 0x10u : 0x8008u;
    }
    const struct {
        std::size_t m_nNode;
        std::uint32_t m_nHeur;
    } aCases[] = {
        {1, 0x10},     // outside the probe: the node's own
        {4, 0x10},     // in the probe: up 4, 2 (still nested), 0 (outer)
        {3, 0x10},     // up 1 (outer) from 3
        {2, 0x10},     // up to 0 (outer)
    };
    for (const auto& c : aCases) EXPECT_EQ(GetProgressHeuristics(aLine[c.m_nNode]), c.m_nHeur) << c.m_nNode;
    // The chain ends inside the probe: the last node reached.
    aLine[1].m_pSearchData = pProbe.get();
    aLine[0].m_pSearchData = pProbe.get();
    aLine[0].Heur = 0x20;
    EXPECT_EQ(GetProgressHeuristics(aLine[4]), 0x20u);
    EXPECT_EQ(GetProgressHeuristics(aLine[3]), 0x10u) << "node 1 is the last reached from 3";
    EXPECT_EQ(FormatProgressLine(aLine[4], ""), "Pass 1SH:20h, 0.0% 0");
}

}  // namespace
}  // namespace tarnwick
