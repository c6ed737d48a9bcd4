// When the cut of the Black queen's repeated checks is dropped at the root: without a Black queen,
// and where White's material outweighs twice Black's beyond one queen (Black keeping two pieces
// or more); short searches keep it.
#include "engine/search/shortcuts/queen_check_twice.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/make_move.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/search_thread_data.h"
#include "registers/temporary/temporary_register.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

TEST(QueenCheckTwice, MaterialDecidesWhetherTheCutStays) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nPlies;
        bool m_bNeeded;
    } kCases[] = {
        {"no Black queen", "kr6/8/8/8/8/8/8/KQ6 w - -", 19, false},
        // Black: queen and rook, 14; the bound is 2 x (14 - 9) = 10.
        {"queen against queen and rook: 9, not above 10", "kr5q/8/8/8/8/8/8/KQ6 w - -", 19, true},
        {"queen and pawn: 10, not above 10", "kr5q/8/8/8/8/8/P7/KQ6 w - -", 19, true},
        {"queen and two pawns: 11, above 10", "kr5q/8/8/8/8/8/PP6/KQ6 w - -", 19, false},
        {"a lone Black queen is no piece pair", "k6q/8/8/8/8/8/PP6/KQQ5 w - -", 9, true},
        {"a short search keeps the cut", "k6q/8/8/8/8/8/8/KQ6 w - -", 9, true},
        {"a Black king with two free flights keeps the cut", "7k/8/8/8/8/8/8/KQ5q w - -", 19, true},
    };
    for (const auto& c : kCases) {
        const TChessboard b = FromFen(c.m_szFen, c.m_nPlies);
        EXPECT_EQ(IsQueenCheckTwiceHeuristicNeeded(b), c.m_bNeeded) << c.m_szWhat;
    }
}

// The probe decides when the tests leave it open: with White's first move in square order a mate
// in one it proves the mate (the cut goes); the problem's register and the thread's root pointer
// are as they were, whatever the probe found or stored. The replies keep their own order: the
// reply scorers (when another test of the process installed them) prove the second row's mate
// within the budget.
TEST(QueenCheckTwice, ProbeUsesARegisterOfItsOwn) {
    struct TScorersOff {
        bool m_bWas = AreBlackReplyScorersEnabled();
        TScorersOff() { SetBlackReplyScorersEnabled(false); }
        ~TScorersOff() { SetBlackReplyScorersEnabled(m_bWas); }
    } scorersOff;
    const struct {
        const char* m_szName;
        const char* m_szFen;
        bool m_bNeeded;
    } kRows[] = {
        {"the queen's first move mates", "K6k/5Qpp/8/8/8/8/8/1q6 w - - 0 1", false},
        {"nothing proved within the budget", "7k/5Qpp/8/8/8/2K5/8/1q6 w - - 0 1", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 9);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        TAggregatedTemporaryChessboardRegister* pRegister = root.m_problem.EnsureTempRegister();
        ASSERT_NE(pRegister, nullptr);
        pRegister->StoreResult(17, node, true);
        const std::uint32_t nElements = pRegister->ElementsIn(), nHash = pRegister->HashSize();
        const std::uint8_t ucKnown = pRegister->FindResult(17, node);
        TSearchStatePlain& td = node.m_pSearchData->m_State.m_Plain;
        TChessboard* const pRoot = td.m_pRootNode;
        const TChessboard before = node;
        EXPECT_EQ(IsQueenCheckTwiceHeuristicNeeded(node), row.m_bNeeded);
        EXPECT_EQ(pRegister->ElementsIn(), nElements);
        EXPECT_EQ(pRegister->HashSize(), nHash);
        EXPECT_EQ(pRegister->FindResult(17, node), ucKnown);
        EXPECT_EQ(td.m_pRootNode, pRoot);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
    }
}

// A Black node of the probe without a reply: checkmate is refuted, stalemate is not. A White node
// whose register holds "no mate under these heuristics" answers no mate, outside the exhaustive
// pass, though a mate in one stands on the board.
TEST(QueenCheckTwice, ProbeNodeAnswers) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szMove;
        bool m_bRefuted;
    } kBlackRows[] = {
        {"checkmated", "k7/8/1K6/8/8/8/7Q/8 w - - 0 1", "h2h8", true},
        {"stalemated", "k7/8/8/2Q5/8/8/8/K7 w - - 0 1", "c5b6", false},
    };
    for (const auto& row : kBlackRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 2);
        root.StartSearch(1);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove m = MakeMove(Square(row.m_szMove), Square(row.m_szMove + 2));
        ASSERT_TRUE(MakeWhiteMove(child, m));
        TQueenCheckProbeRun run;
        EXPECT_EQ(FindMateCuttingRepeatedQueenChecks(child, run), row.m_bRefuted);
        EXPECT_FALSE(run.m_bAborted);
    }

    TFenRoot root("k7/8/1K6/8/8/8/7Q/8 w - - 0 1", 6);  // 11 plies: the register answers
    root.StartSearch(1);
    TChessboard& node = *root.m_pNode;
    node.m_nMoves = 3;
    node.Heur = SH_KEEPKINGONTHEEDGE;
    TAggregatedTemporaryChessboardRegister searched(nullptr), known(nullptr);
    searched.SetHashSize(0x4000, false);
    known.SetHashSize(0x4000, false);
    TQueenCheckProbeRun run;
    run.m_pRegister = &searched;
    EXPECT_TRUE(FindMateCuttingRepeatedQueenChecks(node, run));
    known.StoreSubRegisterResult(3, node);
    ASSERT_EQ(known.FindResult(3, node), 255);
    TQueenCheckProbeRun runKnown;
    runKnown.m_pRegister = &known;
    EXPECT_FALSE(FindMateCuttingRepeatedQueenChecks(node, runKnown));
}

TEST(QueenCheckTwice, QueenNetAndHangingQueen) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        bool m_bNet;
    } kNets[] = {
        {"h-side net", "8/5QPk/8/6K1/8/8/8/8 b - - 0 1", true},
        {"a-side net", "8/kPQ5/8/1K6/8/8/8/8 b - - 0 1", true},
        {"the White king too far", "8/5QPk/8/8/8/8/8/K7 b - - 0 1", false},
        {"g8 occupied", "6r1/5QPk/8/6K1/8/8/8/8 b - - 0 1", false},
        {"the queen guarded by a Black knight", "8/5QPk/3n4/6K1/8/8/8/8 b - - 0 1", false},
    };
    for (const auto& row : kNets) {
        SCOPED_TRACE(row.m_szName);
        EXPECT_EQ(IsSeventhRankQueenPawnNet(FromFen(row.m_szFen, 10)), row.m_bNet);
    }

    // After the Black queen's move to d4 (White to move).
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move, the queen on d8
        bool m_bHanging;
    } kQueens[] = {
        {"a pawn attacks her", "3q3k/8/8/8/8/4P3/8/K7 b - - 0 1", true},
        {"a rook attacks her, guarded or not", "3q3k/8/8/3p4/8/8/8/K2R4 b - - 0 1", true},
        {"the White queen attacks her unguarded", "3q3k/8/8/8/8/8/8/K5Q1 b - - 0 1", true},
        {"the White queen attacks her guarded", "3q3k/8/8/4p3/8/8/8/K5Q1 b - - 0 1", false},
        {"nobody attacks her", "3q3k/8/8/8/8/8/8/K7 b - - 0 1", false},
    };
    for (const auto& row : kQueens) {
        SCOPED_TRACE(row.m_szName);
        TChessboard node = FromFen(row.m_szFen, 10);
        TChessboard child = node;
        child.m_pParent = &node;
        TMove m = MakeMove(Square("d8"), Square("d4"));
        ASSERT_NE(MakeBlackMove(child, m, 0), 0);
        EXPECT_EQ(IsLastMovedQueenHanging(child), row.m_bHanging);
    }
}

// After a Black queen check that White blocked with the bishop now pinning the queen, the queen's
// capture of the bishop checks again. Unguarded, that repeated check is cut (counted as refuted)
// and the other replies are mated at once; a White pawn guarding the bishop makes the check lose
// the queen, so it is searched, and White has no mate after it.
TEST(QueenCheckTwice, RepeatedQueenCheckIsCutOneThatLosesTheQueenIsSearched) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move, in check from the queen that just went to b7
        bool m_bRefuted;
    } kRows[] = {
        {"the repeated check is cut", "k7/pq1N4/P7/5B2/8/8/6K1/7R w - - 0 1", true},
        {"the check that loses the queen is searched", "k7/pq1N4/P7/5B2/8/3P4/6K1/7R w - - 0 1", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 2);
        root.StartSearch(1);
        TChessboard& checked = *root.m_pNode;
        ASSERT_TRUE(checked.IsWhiteInCheck());
        TChessboard before = checked;  // the position before the queen's check
        checked.m_pParent = &before;
        checked.m_lastMove = MakeMove(Square("b8"), Square("b7"));
        TChessboard& node = PrepareChild(checked);
        TMove block = MakeMove(Square("f5"), Square("e4"));
        ASSERT_TRUE(MakeWhiteMove(node, block));
        ASSERT_EQ(node.m_nMoves, 2);
        TQueenCheckProbeRun run;
        EXPECT_EQ(FindMateCuttingRepeatedQueenChecks(node, run), row.m_bRefuted);
        EXPECT_FALSE(run.m_bAborted);
        checked.m_pParent = nullptr;
    }
}

}  // namespace
}  // namespace tarnwick
