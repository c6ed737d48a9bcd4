// Static pattern tests of the special-heuristics detection: the cases that decide behaviour.
#include "engine/patterns/detection_patterns.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

TEST(DetectionPatterns, Counters) {
    const TChessboard b = FromFen("8/1p6/2n5/pp1k4/3p4/2P1P3/8/K7 w - -", 5);
    EXPECT_EQ(CountBlackMenNearBlackKing5x5(b), 4) << "b7 c6 b5 d4 (and not a5, three files away)";
    EXPECT_EQ(CountBlackPawnsNearBlackKing(b), 3);
    EXPECT_EQ(CountBlackPawnsNextToBlackKing(b), 1);
    EXPECT_EQ(CountWhitePawnsBelowBlackKing(b), 2);
    // The king on rank index 4 looks down to rank index 1.
    EXPECT_EQ(CountWhitePawnsBelowBlackKing(FromFen("8/8/8/3k4/8/8/3P4/K7 w - -", 5)), 1);
    EXPECT_EQ(CountWhitePawnsBelowBlackKing(FromFen("8/8/3k4/8/8/8/3P4/K7 w - -", 5)), 0);
    // a7 with a8 empty, h7 that can only take on g8, e7 blocked.
    EXPECT_EQ(CountPromotableWhitePawns(FromFen("4r1nR/P3P2P/4k3/8/8/8/8/K7 w - -", 5)), 2);
    EXPECT_EQ(CountPromotableWhitePawns(FromFen("k7/8/8/8/8/8/8/K7 w - -", 5)), 0);
    // Rook lines: the rook a4 is the first man left of b4, c4 and d4, the king c5's lower neighbours.
    EXPECT_EQ(CountBlackKingNeighboursOnRookLines(FromFen("8/8/8/2k5/R7/8/8/K7 w - -", 5)), 3);
    EXPECT_EQ(CountBlackRooksNearWhiteKing(FromFen("k7/8/8/8/8/8/r7/1Kr5 w - -", 5)), 2);
}

TEST(DetectionPatterns, MaterialPatterns) {
    // King near corner: d4 (sum 6) gives 7, a1 gives 1, sum 3 gives 3; any other material 0.
    EXPECT_EQ(GetKingNearCornerLimit(FromFen("8/7p/8/8/3k4/8/8/B6K w - -", 5)), 7);
    EXPECT_EQ(GetKingNearCornerLimit(FromFen("8/7p/8/8/8/8/8/k5BK w - -", 5)), 1);
    EXPECT_EQ(GetKingNearCornerLimit(FromFen("8/7p/8/8/8/1k6/8/6BK w - -", 5)), 3);
    EXPECT_EQ(GetKingNearCornerLimit(FromFen("8/7p/8/8/3k4/8/8/BB5K w - -", 5)), 0) << "bishops of both colours";
    EXPECT_EQ(GetKingNearCornerLimit(FromFen("8/p6p/8/8/3k4/8/8/B6K w - -", 5)), 0) << "pawns on two files";

    // Pins of immobile men: a bishop through a rook, a rook through a bishop; not through a pawn.
    const TChessboard pins = FromFen("k7/1r6/8/3B4/8/8/8/b3R2K w - -", 5);
    EXPECT_TRUE(PinsImmobileBlackPiece(pins, Sq("d5")));
    EXPECT_FALSE(PinsImmobileBlackPiece(FromFen("k7/1p6/8/3B4/8/8/8/K7 w - -", 5), Sq("d5")));
    EXPECT_TRUE(PinsImmobileBlackPiece(FromFen("k7/8/8/8/8/8/b7/R6K w - -", 5), Sq("a1")));

    // Boxed one square off the edge: queen and three more pieces, few flights.
    // The rook a1 and the queen b5 leave c7 and c8 (the b-file counts through the lifted king).
    TChessboard boxed = FromFen("8/1k6/8/1Q6/8/8/8/RNBK4 w - -", 5);
    EXPECT_TRUE(IsBlackKingBoxedOnSecondRing(boxed));
    TChessboard open = FromFen("8/1k6/8/1Q6/8/8/8/1NBK1R2 w - -", 5);
    EXPECT_FALSE(IsBlackKingBoxedOnSecondRing(open)) << "a7 and a8 free as well";
    TChessboard few = FromFen("8/1k6/8/1Q6/8/8/8/R2K4 w - -", 5);
    EXPECT_FALSE(IsBlackKingBoxedOnSecondRing(few)) << "fewer than four pieces";
}

TEST(DetectionPatterns, KingPawnWedge) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        bool m_bMatch;
    } aCases[] = {
        {"the wedge under a king on the d-file", "8/8/2p1p3/2PkP3/3P4/3K4/8/8 w - -", true},
        {"a Black pawn above the king spoils it", "8/3p4/2p1p3/2PkP3/3P4/3K4/8/8 w - -", false},
        // On the b-file the off-board look is left out: no bishop, so no match, and no read off
        // the board.
        {"the wedge on the b-file", "8/8/p1p5/PkP5/1P6/1K6/8/8 w - -", false},
        {"the wedge on the g-file", "8/8/5p1p/5PkP/6P1/6K1/8/8 w - -", false},
        {"a bishop beside both kings, the edge beyond", "kB6/2K5/8/8/8/8/8/8 w - -", true},
        {"the same bishop attacked by a knight", "kB6/2Kn4/8/8/8/8/8/8 w - -", false},
        {"the bishop away from the White king", "kB6/8/8/3K4/8/8/8/8 w - -", false},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(MatchesKingPawnWedgePattern(b), c.m_bMatch) << c.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szWhat;
    }
}

TEST(DetectionPatterns, EnPriseGuardsAndClusters) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        bool m_bByCount, m_bEnPrise;
    } aCases[] = {
        {"an undefended rook attacked once", "k7/8/8/3r4/8/8/8/K2R4 w - -", true, true},
        {"defended by two pawns", "k7/8/2p1p3/3r4/8/8/8/K2R4 w - -", true, false},
        {"its only defender is its king, two attackers", "8/8/2k5/3r3R/8/8/8/K2R4 w - -", true, true},
        {"its only defender a plain pawn, two attackers", "k7/8/4p3/3r3R/8/8/8/K2R4 w - -", true, false},
        {"by attack: attacked", "k7/8/4p3/3r4/8/8/8/K2R4 w - -", false, true},
        {"by attack: next to the White king, defended", "k7/8/4p3/3n4/4K3/8/8/8 w - -", false, false},
        {"by attack: next to the White king, undefended", "k7/8/8/3n4/4K3/8/8/8 w - -", false, true},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(IsAnyBlackPieceEnPrise(FromFen(c.m_szFen, 5), c.m_bByCount), c.m_bEnPrise) << c.m_szWhat;

    TSquareList guards;
    const TChessboard rank = FromFen("4k3/R7/8/8/8/5N2/8/K7 w - -", 5);
    ListWhiteGuardsOfBlackKingNeighbours(rank, guards);
    EXPECT_EQ(std::vector<int>(guards.begin(), guards.begin() + guards.Size()), (std::vector<int>{Sq("a7")}));
    EXPECT_FALSE(CanBlackTakeListedMan(rank, guards));
    EXPECT_TRUE(CanBlackTakeListedMan(FromFen("1b2k3/R7/8/8/8/8/8/K7 w - -", 5), guards)) << "the bishop b8 takes a7";
    const TChessboard knight = FromFen("4k3/R7/8/5N2/8/8/8/K7 w - -", 5);
    ListWhiteGuardsOfBlackKingNeighbours(knight, guards);
    EXPECT_EQ(guards.Size(), 2u) << "the rook and the knight f5, which guards e7";
    ListWhiteLineGuardsOfBlackKingNeighbours(knight, guards);
    EXPECT_EQ(guards.Size(), 1u) << "only the rook";

    EXPECT_TRUE(IsBlackKingClusteredByOwnMen(FromFen("2rqkbn1/2ppppp1/4p3/8/8/8/8/K7 w - -", 5)));
    EXPECT_FALSE(IsBlackKingClusteredByOwnMen(FromFen("3qkb2/3ppp2/8/8/8/8/8/K7 w - -", 5))) << "eight men or fewer";
}

TEST(DetectionPatterns, ActivityScores) {
    // A lone rook in the open: 14 squares, plus the bonus on the squares next to the Black king.
    const TChessboard b = FromFen("k7/8/8/8/8/8/8/3R3K w - -", 5);
    EXPECT_EQ(ScoreWhiteRookLines(b, 3, 0), 13) << "d-file 7, rank 1 three left and three right (the king on h1 stops it)";
    EXPECT_EQ(ScoreBlackRookLines(b, 3, 0), 14) << "for Black the White king's square counts";
    const TChessboard near = FromFen("k7/8/8/8/8/8/8/1R5K w - -", 5);
    EXPECT_EQ(ScoreWhiteRookLines(near, 1, 0), 7 + 6 + 2) << "b7 and b8 lie next to the king";
    // Three heavy pieces against none dominate at once.
    TChessboard heavy = FromFen("k7/8/8/8/8/8/8/QRR4K w - -", 5);
    EXPECT_TRUE(IsWhiteActivityDominant(heavy));
    TChessboard bare = FromFen("k7/8/8/8/8/8/8/N6K w - -", 5);
    EXPECT_FALSE(IsWhiteActivityDominant(bare));
}

}  // namespace
}  // namespace tarnwick
