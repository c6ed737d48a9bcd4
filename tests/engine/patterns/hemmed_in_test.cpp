// Hemmed-in White pieces and the stuck blocker of a supported Black pawn.
#include "engine/patterns/hemmed_in.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

TEST(HemmedPieces, DecidingCases) {
    // Stuck pawns: a Black man in front and none to take.
    EXPECT_TRUE(IsStuckWhitePawn(FromFen("k7/8/8/8/8/1p6/1P6/K7 w - -", 5), Sq("b2")));
    EXPECT_FALSE(IsStuckWhitePawn(FromFen("k7/8/8/8/8/pp6/1P6/K7 w - -", 5), Sq("b2"))) << "it can take on a3";
    // A knight in the corner whose two jump squares hold stuck pawns is counted; with one of them
    // free it is not. A queen is never counted.
    EXPECT_EQ(CountBlockedInWhitePieces(FromFen("k7/8/8/8/1p6/1Pp5/2P5/N6K w - -", 5)), 1);
    EXPECT_EQ(CountBlockedInWhitePieces(FromFen("k7/8/8/8/8/1Pp5/2P5/N6K w - -", 5)), 0);
    EXPECT_EQ(CountBlockedInWhitePieces(FromFen("k7/8/8/8/8/1p6/1P6/Q6K w - -", 5)), 0);
    // A bishop with an inner empty diagonal neighbour is free.
    EXPECT_FALSE(IsWhiteBishopHemmedIn(FromFen("k7/8/8/8/8/8/8/2B4K w - -", 5), Sq("c1")));
    // A bishop on a1 behind a stuck pawn b2 is hemmed in.
    EXPECT_TRUE(IsWhiteBishopHemmedIn(FromFen("k7/8/8/8/8/1p6/1P6/B6K w - -", 5), Sq("a1")));
    // The supported Black pawn: none without Black pawns; a knight in front of b2 backed by c3.
    EXPECT_FALSE(IsWhitePieceBlockingSupportedBlackPawn(FromFen("k7/8/8/8/8/8/8/KN6 w - -", 5)));
    EXPECT_TRUE(IsWhitePieceBlockingSupportedBlackPawn(FromFen("k7/8/8/8/8/2p5/1p6/KN6 w - -", 5)));
    EXPECT_FALSE(IsWhitePieceBlockingSupportedBlackPawn(FromFen("k7/8/8/8/8/8/1p6/KN6 w - -", 5))) << "unsupported";
    // A rook in the corner behind its stuck pawn a2, beside its king b1, which a Black pawn b2 backed
    // by a3 shuts in: hemmed in; without that pawn the king's square leaves the rook a way.
    EXPECT_TRUE(IsWhiteRookHemmedIn(FromFen("k7/8/8/8/8/p7/Pp6/RK6 w - -", 5), Sq("a1")));
    EXPECT_FALSE(IsWhiteRookHemmedIn(FromFen("k7/8/8/8/8/p7/P7/RK6 w - -", 5), Sq("a1")));
    EXPECT_FALSE(IsWhiteRookHemmedIn(FromFen("k7/8/8/8/8/8/8/R6K w - -", 5), Sq("a1"))) << "open lines";
    // Knights and bishops reaching a square, pins honoured.
    EXPECT_TRUE(CanWhiteKnightReach(FromFen("k7/8/8/8/8/8/1N6/K7 w - -", 5), 2, 3));
    EXPECT_FALSE(CanWhiteKnightReach(FromFen("k7/8/8/8/3b4/8/1N6/K7 w - -", 5), 2, 3)) << "pinned";
    EXPECT_TRUE(CanWhiteBishopReach(FromFen("k7/8/8/8/8/8/1B6/K7 w - -", 5), 4, 4));
    // The bishop b2 pinned on the long diagonal reaches c3 along it but not a3.
    EXPECT_TRUE(CanWhiteBishopReach(FromFen("k6q/8/8/8/8/8/1B6/K7 w - -", 5), 2, 2));
    EXPECT_FALSE(CanWhiteBishopReach(FromFen("k6q/8/8/8/8/8/1B6/K7 w - -", 5), 0, 2));
}

TEST(HemmedPieces, WalledInAndTrapped) {
    // The knight a1 behind its blocked pawns b3 and c2 is trapped; a knight with a free jump is not.
    TChessboard knight = FromFen("k7/8/8/8/1p6/1Pp5/2P5/N6K w - -", 5);
    EXPECT_TRUE(IsWhitePieceTrapped(knight, Sq("a1")));
    EXPECT_EQ(CountTrappedWhitePieces(knight), 1);
    TChessboard free = FromFen("k7/8/8/8/8/8/8/N6K w - -", 5);
    EXPECT_FALSE(IsWhitePieceTrapped(free, Sq("a1")));
    // Kings and pawns are never counted.
    TChessboard pawns = FromFen("k7/8/8/8/8/1p6/1P6/K7 w - -", 5);
    EXPECT_EQ(CountTrappedWhitePieces(pawns), 0);
    // The rook a1 between its pawn a2 and its king b1: walled in only where the king counts as a wall.
    TChessboard rook = FromFen("k7/8/8/8/8/8/P7/RK6 w - -", 5);
    EXPECT_TRUE(IsWhiteManWalledIn(rook, Sq("a1")));
    EXPECT_FALSE(IsWhitePieceWalledIn(rook, Sq("a1")));
    TChessboard walled = FromFen("k7/8/8/8/8/8/P7/RN5K w - -", 5);
    EXPECT_TRUE(IsWhitePieceWalledIn(walled, Sq("a1")));
    EXPECT_TRUE(IsWhitePieceTrapped(walled, Sq("a1")));
}

}  // namespace
}  // namespace tarnwick
