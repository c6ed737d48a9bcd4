// White capturers, interposers, check answers and move geometry: the edge cases that decide
// behaviour, and CanWhiteMeetCheck against the legal move count on perft trees.
#include "engine/search/node/node_white_men.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(WhiteMen, CapturersWithLookThroughAndPinMarks) {
    // King e1, pawn d2 pinned by the bishop a5, bishop c1, a Black man on e3.
    const TChessboard b = FromFen("k7/8/8/b7/8/4n3/3P4/2B1K3 w - -", 5);
    std::uint8_t s = 0;
    ASSERT_TRUE(FindWhiteCapturerWithKing(b, 4, 2, &s));
    EXPECT_EQ(s, String2Square("c1") + CAPTURER_BEHIND);
    ASSERT_TRUE(FindWhiteCapturerPinMarked(b, 4, 2, &s));
    EXPECT_EQ(s, String2Square("d2") + CAPTURER_PINNED);
    // The king next to the square comes first, defended or not.
    const TChessboard k = FromFen("k7/8/8/8/8/3p4/4p3/3QK3 w - -", 5);
    ASSERT_TRUE(FindWhiteCapturerWithKing(k, 4, 1, &s));
    EXPECT_EQ(s, String2Square("e1"));
    // Nothing reaches the square.
    const TChessboard none = FromFen("k7/8/8/8/8/8/8/4K3 w - -", 5);
    EXPECT_FALSE(FindWhiteCapturerWithKing(none, 0, 4, &s));
}

TEST(WhiteMen, Interposers) {
    int f = 0, r = 0;
    const TChessboard two = FromFen("k7/8/8/8/8/4P3/4P3/K7 w - -", 5);
    ASSERT_TRUE(ListWhiteInterposersLegal(two, 4, 3, &f, &r));
    EXPECT_EQ(SquareOf(f, r), String2Square("e3"));
    const TChessboard one = FromFen("k7/8/8/8/8/8/4P3/K7 w - -", 5);
    ASSERT_TRUE(ListWhiteInterposersLegal(one, 4, 3, &f, &r));
    EXPECT_EQ(SquareOf(f, r), String2Square("e2"));
}

TEST(WhiteMen, CanMeetCheckAgreesWithLegalMoves) {
    // Double check with the king boxed in: no answer.
    TChessboard dbl = FromFen("k3r3/8/8/8/8/5n2/3P1P2/3QKB2 w - -", 5);
    ASSERT_EQ(dbl.m_cWhiteKingCheck, CHECK_DOUBLE);
    EXPECT_FALSE(CanWhiteMeetCheck(dbl));
    EXPECT_TRUE(LegalMoves(dbl).empty());
    int nChecks = 0;
    for (const char* szFen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
                              "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - -",
                              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"}) {
        TChessboard root = FromFen(szFen, 8);
        WalkTree(root, 3, [&](TChessboard& b) {
            if (!b.WhiteToMove() || !b.IsWhiteInCheck()) return;
            ++nChecks;
            ASSERT_EQ(CanWhiteMeetCheck(b), !LegalMoves(b).empty()) << GetFENString(b, false);
        });
    }
    EXPECT_GT(nChecks, 50);
}

TEST(WhiteMen, MoveGeometry) {
    const TChessboard b = FromFen("k7/1P6/8/8/8/8/8/4K2R w K -", 5);
    EXPECT_TRUE(DoesMoveAttackSquare(b, MakeMove(4, 6), String2Square("f5")));
    EXPECT_FALSE(DoesMoveAttackSquare(b, MakeMove(4, 6), String2Square("g5")));
    TMove a[2];
    ASSERT_EQ(GetPromotionsAttackingSquare(b, 1, 6, 1, 7, 4, 4, a), 2);
    EXPECT_EQ(MovesText(a, 2), "b7b8q b7b8b");
    ASSERT_EQ(GetPromotionsAttackingSquare(b, 1, 6, 1, 7, 2, 5, a), 1);
    EXPECT_EQ(MovesText(a, 1), "b7b8n");
    // The rook h1 sees h7 once the man on h4 has gone.
    const TChessboard v = FromFen("k7/8/8/8/7N/8/8/K6R w - -", 5);
    EXPECT_TRUE(AttacksThroughVacatedSquare(v, 7, 3, 7, 0, 7, 6));
    EXPECT_FALSE(AttacksThroughVacatedSquare(v, 6, 3, 7, 0, 7, 6));
}

}  // namespace
}  // namespace tarnwick
