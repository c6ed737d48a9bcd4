// Detection tests that search or make moves, and the wrong-bishop flag.
#include "engine/heuristics/detection_probes.h"

#include <gtest/gtest.h>

#include "core/detection_patterns.h"
#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "engine/search/node_dlfu.h"
#include "engine/search/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

using TRoot = test_heuristics::TSearchRoot;

TEST(DetectionProbes, MateWithoutThePromotingPawn) {
    TRoot deep("7k/6pp/8/8/8/8/1p6/4R2K w - -", 15);
    const TChessboard before = deep.m_node;
    EXPECT_TRUE(IsMateWithoutPromotingBlackPawn(deep.m_node));
    EXPECT_TRUE(SameBytes(before, deep.m_node));
    TRoot shallow("7k/6pp/8/8/8/8/1p6/4R2K w - -", 13);
    EXPECT_FALSE(IsMateWithoutPromotingBlackPawn(shallow.m_node)) << "13 plies";
    TRoot near("8/8/8/8/8/8/1pk5/4R2K w - -", 15);
    EXPECT_FALSE(IsMateWithoutPromotingBlackPawn(near.m_node)) << "the pawn next to its king";
    TRoot shortPlies("k7/pp6/8/8/8/8/8/K7 w - -", 11);
    EXPECT_FALSE(AreBlackPawnPushesCoveredByBishops(shortPlies.m_node)) << "fewer than 16 plies";
}

TEST(DetectionProbes, CapturableSoleGuard) {
    // d7, next to the king e8, is guarded only by the knight b6, which the pawn c7 takes.
    TRoot r("4k3/2p5/1N6/8/8/8/8/K7 w - -", 9);
    TSquareList list;
    EXPECT_TRUE(FindCapturableSoleGuard(r.m_node, list));
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_TRUE(list.Contains(std::uint8_t(Sq("b6"))));
    TRoot safe("4k3/8/1N6/8/8/8/8/K7 w - -", 9);
    EXPECT_FALSE(FindCapturableSoleGuard(safe.m_node, list));
}

TEST(DetectionProbes, WrongBishopAndSweepingRook) {
    // A dark bishop and a-file pawns: a8 is light, the bishop wrong; h-file pawns: h8 dark, right.
    TChessboard wrong = FromFen("k7/8/8/8/8/8/P7/K1B5 w - -", 5);
    UpdateWrongBishopRookPawnFlag(wrong);
    EXPECT_TRUE(wrong.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP);
    TChessboard right = FromFen("k7/8/8/8/8/8/7P/K1B5 w - -", 5);
    right.m_usNodeFlags |= NODE_FLAG_WRONG_BISHOP;
    UpdateWrongBishopRookPawnFlag(right);
    EXPECT_FALSE(right.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP) << "cleared";
    TChessboard knight = FromFen("k7/8/8/8/8/8/P7/K1BN4 w - -", 5);
    UpdateWrongBishopRookPawnFlag(knight);
    EXPECT_FALSE(knight.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP);

    // The rook on the 1st rank against a king without flights and pawns only on its file: the key
    // figure is preferred; the rook above the 1st rank prefers the sweep.
    TChessboard low = FromFen("8/8/8/8/8/8/K5bp/R6k w - -", 5);
    EXPECT_FALSE(PrefersSweepingRookToKeyFigure(low));
    TChessboard high = FromFen("8/8/8/8/8/8/R5bp/K6k w - -", 5);
    EXPECT_TRUE(PrefersSweepingRookToKeyFigure(high));
}

TEST(DetectionProbes, GuardListEntriesGoWhenTheirProbeFails) {
    // Probes answer "escaped" until the search enforces the heuristics: one entry asked goes
    // alone, then the rest go and the heuristic with them.
    TChessboard b = FromFen("k7/8/2b5/8/4n3/8/8/K5R1 w - -", 9);
    AttachSearchData(b);
    const std::uint8_t aSquares[2] = {std::uint8_t(SquareOf(2, 5)), std::uint8_t(SquareOf(4, 3))};
    SetDLFUSquares(b, 2, aSquares);
    ASSERT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(PruneDLFUSquaresByProbe(b, 1), 1);
    EXPECT_EQ(int(ThreadState(b).m_DLFU.m_ucCount), 1);
    EXPECT_EQ(b.DLFUSquares[0], SquareOf(2, 5));
    EXPECT_EQ(b.DLFUSquares[1], 255);
    EXPECT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(PruneDLFUSquaresByProbe(b, 255), 1);
    EXPECT_EQ(int(ThreadState(b).m_DLFU.m_ucCount), 0);
    EXPECT_FALSE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(PruneDLFUSquaresByProbe(b, 255), 0);
    FreeSearchData(b);
}

TEST(DetectionProbes, SeaSnakeSquaresLeaveTheGuardList) {
    // Guard list c6, e4, b5: the shuttling bishop's squares c6 and b5 go, e4 stays in its place.
    TRoot root("k7/8/2b5/1n6/4n3/8/8/K5R1 w - -", 9);
    TChessboard& b = root.m_node;
    const std::uint8_t aSquares[3] = {std::uint8_t(Sq("c6")), std::uint8_t(Sq("e4")), std::uint8_t(Sq("b5"))};
    SetDLFUSquares(b, 3, aSquares);
    root.Td().m_SeaSnake.m_FirstSquare = std::uint8_t(Sq("c6"));
    root.Td().m_SeaSnake.m_SecondSquare = std::uint8_t(Sq("b5"));
    RemoveSeaSnakeSquaresFromDLFU(b);
    EXPECT_EQ(int(root.Td().m_DLFU.m_ucCount), 3) << "no pair given and no sea snake: nothing changes";
    b.Heur |= SH_SEASNAKE;
    RemoveSeaSnakeSquaresFromDLFU(b);
    ASSERT_EQ(int(root.Td().m_DLFU.m_ucCount), 1);
    EXPECT_EQ(b.DLFUSquares[0], Sq("e4"));
    EXPECT_EQ(root.Td().m_DLFU.m_aucSquares[0], Sq("e4"));
    EXPECT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    const std::uint8_t aPair[2] = {std::uint8_t(Sq("e4")), 255};
    RemoveSeaSnakeSquaresFromDLFU(b, aPair);
    EXPECT_EQ(int(root.Td().m_DLFU.m_ucCount), 0);
    EXPECT_FALSE(b.Heur & SH_DONTLETFIGUREUNBLOCK) << "the emptied list takes the heuristic with it";
}

TEST(DetectionProbes, BlackMenJoinTheGuardListInSquareOrder) {
    TRoot root("k7/1p6/2b5/8/4n3/8/8/K5R1 w - -", 9);
    TChessboard& b = root.m_node;
    EXPECT_EQ(AddBlackPiecesToDLFU(b), 2);
    EXPECT_EQ(root.Td().m_DLFU.m_aucSquares[0], Sq("e4"));
    EXPECT_EQ(root.Td().m_DLFU.m_aucSquares[1], Sq("c6"));
    EXPECT_EQ(AddBlackPiecesToDLFU(b), 0) << "already listed";
}

}  // namespace
}  // namespace tarnwick
