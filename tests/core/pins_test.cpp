#include <gtest/gtest.h>

#include <cstring>

#include "core/pins.h"
#include "tests/core/reference_checks.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;

TEST(Pins, AgreeWithTheNaiveScan) {
    // Many random boards, so that en-passant shapes (a pawn beside an enemy pawn on the fifth or
    // fourth rank) occur often.
    for (TChessboard& b : RandomPositions(20000, 11)) ASSERT_EQ(CheckPins(b), "");
}

TEST(Pins, EdgeCases) {
    TChessboard b = NodeFromFen("4k3/8/8/4n3/8/8/8/K3R3 w - - 0 1");
    EXPECT_TRUE(IsPinnedToBlackKing(b, 4, 4));
    b = NodeFromFen("4k3/8/8/4n3/8/8/8/K3B3 w - - 0 1");
    EXPECT_FALSE(IsPinnedToBlackKing(b, 4, 4));

    b = NodeFromFen("4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(IsWhiteManPinned(b, 4, 3));  // the rook moves along the file
    b = NodeFromFen("4r2k/8/8/8/4N3/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(IsWhiteManPinned(b, 4, 3));
    b = NodeFromFen("4r2k/8/8/8/4P3/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(IsWhiteManPinned(b, 4, 3));  // a pawn on a file pin counts as pinned

    b = NodeFromFen("4k3/8/8/4p3/8/8/8/K3R3 b - - 0 1");
    EXPECT_FALSE(IsBlackManPinned(b, 4, 4));  // e4 empty: the pawn can still advance
    b = NodeFromFen("4k3/8/8/4p3/4R3/8/8/K7 b - - 0 1");
    EXPECT_TRUE(IsBlackManPinned(b, 4, 4));  // the pinner itself stands below the pawn
}

TEST(Pins, EnPassantExposure) {
    // The White king on a5, pawns b5 (White) and c5 (Black, just arrived), a Black rook on h5.
    TChessboard b = NodeFromFen("4k3/8/8/KPp4r/8/8/8/8 w - - 0 1");
    TMove m = MakeMove(33, 42);
    EXPECT_TRUE(IsWhiteMoveExposingKing(b, &m));
    EXPECT_FALSE(EnPassantGivesDiscoveredCheck(b, 33, 42));
}

// A move that is no en-passant capture gets the pin test alone. The promotion capture e2xd1 beside
// the Black king on d2 once named the king's own square as the captured pawn's (a direction of
// -1 read out of the ray tables).
TEST(Pins, MovesThatAreNoEnPassantCaptureGetThePinTestAlone) {
    struct TCase {
        const char* m_pFen;
        int m_nFrom, m_nTo;
        bool m_bExposing;
    };
    const TCase aCases[] = {
        {"4K3/8/8/8/8/8/3kp3/3B4 b - - 0 1", 12, 3, false},    // e2xd1 beside the king, no pin
        {"7K/8/8/8/8/8/3kp2R/3B4 b - - 0 1", 12, 3, true},     // e2xd1 leaves the rank pin of h2
        {"7K/8/8/8/8/8/3kp2R/3B4 b - - 0 1", 12, 4, true},     // e2-e1 leaves it too
        {"7K/8/8/8/8/8/3kp2R/3B1R2 b - - 0 1", 12, 5, true},   // e2xf1 as well
        {"7K/8/8/8/8/8/3kp3/3B4 b - - 0 1", 12, 3, false},     // the same without the rook
        {"7K/8/8/8/8/8/8/k2b3R b - - 0 1", 3, 12, true},       // a bishop leaving a rank pin
        {"7K/8/8/8/8/8/8/k2r3R b - - 0 1", 3, 5, false},       // a rook moving along it
    };
    for (const TCase& c : aCases) {
        TChessboard b = NodeFromFen(c.m_pFen);
        const TChessboard before = b;
        const TMove m = MakeMove(c.m_nFrom, c.m_nTo);
        EXPECT_EQ(IsBlackMoveExposingKing(b, &m), c.m_bExposing) << c.m_pFen << " " << c.m_nFrom << "-" << c.m_nTo;
        EXPECT_EQ(IsBlackMoveLeavingPin(b, &m), c.m_bExposing) << c.m_pFen;
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << c.m_pFen;
    }
}

TEST(Pins, LineHelpers) {
    TChessboard b = NodeFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(IsLineClearWithPiece(b, 0, 0, 0, 7, BLACK_KNIGHT, 45));   // f6 is off the a-file
    EXPECT_FALSE(IsLineClearWithPiece(b, 0, 0, 0, 7, BLACK_KNIGHT, 32));  // a5 blocks it
    EXPECT_EQ(b.m_board[32], 0);
    EXPECT_EQ(b.m_board[45], 0);

    b = NodeFromFen("q3k3/8/8/8/8/8/6r1/4K3 w - - 0 1");
    const std::uint8_t list[] = {1, 14, 20};
    EXPECT_TRUE(HasListedBlackRookMover(b.m_board, 3, list));  // g2 holds the rook
    EXPECT_FALSE(HasListedBlackRookMover(b.m_board, 1, list));

    b = NodeFromFen("4k3/6p1/8/8/8/2b5/8/4K3 w - - 0 1");
    EXPECT_EQ(FindFirstBlackManOnLongDiagonal(b.m_board, 27), 18);  // d4 is on a1-h8: c3 comes first
    EXPECT_EQ(FindFirstBlackManOnLongDiagonal(b.m_board, 1), 255);  // b1 is on neither: h1-a8 is empty
    b = NodeFromFen("4k3/8/8/8/8/2b5/8/4K3 w - - 0 1");
    EXPECT_EQ(FindFirstBlackManOnLongDiagonal(b.m_board, 1), 255);
    b = NodeFromFen("4k3/8/8/8/4b3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(FindFirstBlackManOnLongDiagonal(b.m_board, 1), 28);  // e4 on the h1-a8 diagonal
}

}  // namespace
}  // namespace tarnwick
