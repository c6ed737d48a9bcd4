// Mobility tests of single men: pins by the edge rule, blocked Black men now and for good, the
// White king's flights, denied squares and trapped knights.
#include "engine/search/node/node_mobility.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(Mobility, BlackRookAndKnight) {
    // Rook a1 on the king c3's diagonal: the line leaves the board at a1, so no pin is asked.
    const TChessboard rook = FromFen("8/8/8/8/8/2k5/8/r3K3 w - -", 5);
    EXPECT_TRUE(CanBlackRookMove(rook, 0, 0));
    // A rook pinned on a file may still move along it.
    const TChessboard pinned = FromFen("4k3/8/4r3/8/8/8/8/K3R3 w - -", 5);
    EXPECT_TRUE(CanBlackRookMove(pinned, 4, 5));
    // A rook pinned on a diagonal cannot move orthogonally.
    const TChessboard diag = FromFen("7k/8/5r2/8/8/8/1B6/K7 w - -", 5);
    EXPECT_FALSE(CanBlackRookMove(diag, 5, 5));
    // Knight: all destinations held by Black men; then pinned with free destinations.
    const TChessboard held = FromFen("k7/1p6/2p5/n7/2p5/1p6/8/K7 w - -", 5);
    EXPECT_FALSE(CanBlackKnightMove(held, 0, 4));
    const TChessboard knight = FromFen("4k3/8/4n3/8/8/8/8/K3R3 w - -", 5);
    EXPECT_FALSE(CanBlackKnightMove(knight, 4, 5));
    const TChessboard free = FromFen("4k3/8/4n3/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(CanBlackKnightMove(free, 4, 5));
}

TEST(Mobility, BlockedNowAndForGood) {
    // The Black pawn e5 stands in front of a White pawn: blocked now, free in the long run
    // (White men do not stop the walk down the file).
    const TChessboard b = FromFen("k1b5/1p6/1P6/4p3/4P3/8/8/K7 w - -", 5);
    EXPECT_FALSE(AreBlackPiecesBlocked(b)) << "the bishop c8 can move";
    const TChessboard pawn = FromFen("k7/8/8/4p3/4P3/8/8/K7 w - -", 5);
    EXPECT_TRUE(AreBlackPiecesBlocked(pawn));
    EXPECT_FALSE(AreBlackPiecesBlockedLongTerm(pawn));
    // A Black man further down the file stops the pawn e5, but that man must be blocked too.
    EXPECT_FALSE(AreBlackPiecesBlockedLongTerm(FromFen("k7/8/8/4p3/4P3/8/4p3/K7 w - -", 5)))
        << "the pawn e2 itself walks on";
    // The White king further down stops it as well.
    EXPECT_TRUE(AreBlackPiecesBlockedLongTerm(FromFen("k7/8/8/4p3/4P3/8/8/4K3 w - -", 5)));
    // The Black king in front never blocks a pawn.
    EXPECT_FALSE(AreBlackPiecesBlocked(FromFen("8/8/8/4p3/4k3/8/8/K7 w - -", 5)));
}

TEST(Mobility, WhiteKingFlights) {
    // The rook a1 attacks along the first rank through the king's own square e1: f1 and g1 do not count.
    TChessboard b = FromFen("k7/8/8/8/8/8/3PPP2/r3K3 w - -", 5);
    const TChessboard before = b;
    EXPECT_EQ(CountWhiteKingFlightSquares(b), 0);
    EXPECT_TRUE(SameBytes(before, b));
    TChessboard open = FromFen("k7/8/8/8/8/8/8/4K3 w - -", 5);
    EXPECT_EQ(CountWhiteKingFlightSquares(open), 5);
}

TEST(Mobility, DeniedSquaresAndTrappedKnight) {
    // The knight a1: b3 guarded by the pawn c4, c2 guarded by the pawn d3.
    const TChessboard b = FromFen("k7/8/8/8/2p5/3p4/8/N6K w - -", 5);
    EXPECT_TRUE(IsSquareDeniedByBlackPawns(b, 1, 2));
    EXPECT_TRUE(IsSquareDeniedByBlackPawns(b, 2, 1));
    EXPECT_TRUE(IsWhiteKnightTrapped(b, 0));
    const TChessboard one = FromFen("k7/8/8/8/2p5/8/8/N6K w - -", 5);
    EXPECT_FALSE(IsWhiteKnightTrapped(one, 0));
    // A Black piece on the square: never denied.
    const TChessboard piece = FromFen("k7/8/8/8/2p5/1n6/8/N6K w - -", 5);
    EXPECT_FALSE(IsSquareDeniedByBlackPawns(piece, 1, 2));
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(Mobility, TrappedQueen) {
    // Qa1 behind the blocked pawn a2, the knight b1 on a square the pawn c2 guards, and b2 guarded
    // by the pawn c3, which the pawn d4 guards in turn.
    TChessboard trapped = FromFen("7k/8/8/8/3p4/p1p5/P1p5/QN5K w - -", 5);
    const TChessboard before = trapped;
    EXPECT_TRUE(IsWhiteQueenTrapped(trapped, 0));
    EXPECT_TRUE(SameBytes(before, trapped));
    // Without the pawn d4 the slide over b2 reaches c3 and gets out.
    TChessboard free = FromFen("7k/8/8/8/8/p1p5/P1p5/QN5K w - -", 5);
    EXPECT_FALSE(IsWhiteQueenTrapped(free, 0));
    // A free inner neighbour: not trapped.
    TChessboard open = FromFen("7k/8/8/8/8/8/8/Q6K w - -", 5);
    EXPECT_FALSE(IsWhiteQueenTrapped(open, 0));
}

TEST(Mobility, NoMovePosition) {
    // Black's rook and bishop are hemmed in by their own men, the pawns by White's; the White king
    // stands behind e5, which d6 defends under the rook's guard. Only the queen can move.
    const char* szFen = "3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/8 w - -";
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nPlies;
        bool m_bNoMove;
    } aCases[] = {
        {"nothing but the queen moves", szFen, 9, true},
        {"fewer than 8 plies", szFen, 7, false},
        {"two White queens", "3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/7Q w - -", 9, false},
        {"the bishop has a free square", "3b3k/2pr4/2PpP3/3Pp3/4K3/8/Q7/8 w - -", 9, false},
        {"e5 defended only by an unguarded pawn", "k5br/5p1p/3p1P1P/3Pp3/4K3/8/8/1Q6 w - -", 9, false},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, c.m_nPlies);
        const TChessboard before = b;
        EXPECT_EQ(IsNoMovePosition(b, 0), c.m_bNoMove) << c.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szWhat << ": the queen is back";
    }
    // The unguarded-pawn case fails on the White side alone: Black is blocked.
    TChessboard b = FromFen("k5br/5p1p/3p1P1P/3Pp3/4K3/8/8/1Q6 w - -", 9);
    EXPECT_TRUE(AreBlackPiecesBlocked(b));
}

}  // namespace
}  // namespace tarnwick
