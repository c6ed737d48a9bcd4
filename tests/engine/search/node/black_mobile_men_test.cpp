// The mobile Black men, the lone mobile rook or queen, and the guarded pieces walled in after
// Black's last move.
#include "engine/search/node/black_mobile_men.h"

#include <gtest/gtest.h>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(BlackMobileMen, CountsMenWithALegalMoveAfterAWhitePass) {
    // King h8 shut in by the rook g1 and the pawn h6, the pawn h7 blocked: only the rook a5 moves.
    const char* pFen = "7k/7p/7P/r7/8/2K5/8/6R1";
    TChessboard white = FromFen(std::string(pFen) + " w - -", 5);
    TChessboard black = FromFen(std::string(pFen) + " b - -", 4);
    TSquareList list;
    EXPECT_EQ(ListMobileBlackMen(white, &list), 1);
    ASSERT_EQ(list.m_count, 1);
    EXPECT_EQ(list.m_squares[0], String2Square("a5"));
    EXPECT_EQ(ListMobileBlackMen(black, nullptr), 1) << "the same with Black to move";
    EXPECT_TRUE(IsOnlyBlackRookOrQueenMobile(white));
    EXPECT_TRUE(IsOnlyBlackRookOrQueenMobile(black));
    TChessboard knight = FromFen("7k/7p/7P/r7/8/2K5/8/n5R1 w - -", 5);
    EXPECT_EQ(ListMobileBlackMen(knight, nullptr), 2);
    EXPECT_FALSE(IsOnlyBlackRookOrQueenMobile(knight)) << "the knight a1 moves too";
    TChessboard bishop = FromFen("7k/7p/7P/b7/8/2K5/8/6R1 w - -", 5);
    EXPECT_FALSE(IsOnlyBlackRookOrQueenMobile(bishop)) << "a bishop is not the pattern";
    TChessboard flight = FromFen("7k/7p/7P/r7/8/2K5/8/5R2 w - -", 5);
    EXPECT_EQ(ListMobileBlackMen(flight, nullptr), 2) << "the king reaches g7 or g8 now";
    EXPECT_FALSE(IsOnlyBlackRookOrQueenMobile(flight));
}

TEST(BlackMobileMen, LastMoveNextToAWalledInGuardedPiece) {
    const struct {
        const char* m_pFen;
        bool m_bExpected;
        const char* m_pWhy;
    } aCases[] = {
        // The rook a8 and the knight g8 are guarded; Black's knight comes to b8 beside the rook.
        {"r2k2n1/p3p3/2n2p1p/8/8/8/8/4K3 w - - 0 1", true, "both walled in: a7, b8; e7, f6, h6"},
        {"r2k2n1/p3p3/2n4p/8/8/8/8/4K3 w - - 0 1", false, "f6 is free for the knight g8"},
    };
    for (const auto& c : aCases) {
        test::TPlayedLine line(c.m_pFen, 3);
        line.Play("e1e2");
        TChessboard& node = line.Play("c6b8");
        TSearchThreadData data(&node);
        node.m_pSearchData = &data;
        TDLFUList& dl = ThreadState(node).m_DLFU;
        dl.m_ucCount = 2;
        dl.m_aucSquares[0] = dl.m_aucOrigins[0] = std::uint8_t(String2Square("a8"));
        dl.m_aucSquares[1] = dl.m_aucOrigins[1] = std::uint8_t(String2Square("g8"));
        EXPECT_EQ(LastMoveTouchesDLFUSquare(node), c.m_bExpected) << c.m_pWhy;
        EXPECT_EQ(node.DLFUSquares[0], String2Square("a8"));
        EXPECT_EQ(node.DLFUSquares[1], String2Square("g8"));
        // No listed piece that could have used b8, or no list at all: false.
        dl.m_aucSquares[0] = dl.m_aucOrigins[0] = std::uint8_t(String2Square("a7"));
        EXPECT_FALSE(LastMoveTouchesDLFUSquare(node)) << "the pawn a7 could not step to b8; a knight never counts";
        dl.m_ucCount = 0;
        EXPECT_FALSE(LastMoveTouchesDLFUSquare(node));
        node.m_pSearchData = nullptr;
    }
}

}  // namespace
}  // namespace tarnwick
