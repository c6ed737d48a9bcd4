// Small node predicates and the Black capture question of the move scoring.
#include "engine/search/node/node_detection_tests.h"

#include <gtest/gtest.h>

#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "engine/search/node/node_scoring.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(NodePredicates, EnPassantDiscoveredCheck) {
    // d7-d5 beside the pawn e5; e5xd6 clears the fifth rank between the rook a5 and the king h5.
    test::TPlayedLine line("8/3p4/8/R3P2k/8/8/8/4K3 b - - 0 1", 3);
    TChessboard& b = line.Play("d7d5");
    const TChessboard before = b;
    EXPECT_TRUE(EnPassantGivesDiscoveredCheck(b, MakeMove(String2Square("e5"), String2Square("d6"))));
    EXPECT_TRUE(SameBytes(before, b));
    // With a second man on the rank nothing is uncovered.
    test::TPlayedLine blocked("8/3p4/8/RN2P2k/8/8/8/4K3 b - - 0 1", 3);
    TChessboard& c = blocked.Play("d7d5");
    EXPECT_FALSE(EnPassantGivesDiscoveredCheck(c, MakeMove(String2Square("e5"), String2Square("d6"))));
}

TEST(NodePredicates, PinnedBlackPieceOnRank) {
    // The knight d4 stands on the king's file d8, pinned by the rook d1; walking from a4 to the right.
    const TChessboard pinned = FromFen("3k4/8/8/8/3n4/8/8/K2R4 w - -", 5);
    EXPECT_EQ(FindPinnedBlackPieceOnRank(pinned, String2Square("a4")), String2Square("d4"));
    // A White man first: 0.
    const TChessboard white = FromFen("3k4/8/8/8/1N1n4/8/8/K2R4 w - -", 5);
    EXPECT_EQ(FindPinnedBlackPieceOnRank(white, String2Square("a4")), 0);
    // A pinned man on the king's own rank: 0.
    const TChessboard own = FromFen("R2n1k2/8/8/8/8/8/8/K7 w - -", 5);
    EXPECT_EQ(FindPinnedBlackPieceOnRank(own, String2Square("a8")), 0);
}

TEST(NodePredicates, RookLineThroughOneMan) {
    const TChessboard one = FromFen("k7/8/8/8/R2p4/8/8/K7 w - -", 5);
    EXPECT_TRUE(IsSquareOnWhiteRookLine(one, 5, 3));   // f4 behind one pawn
    const TChessboard two = FromFen("k7/8/8/8/R2pp3/8/8/K7 w - -", 5);
    EXPECT_FALSE(IsSquareOnWhiteRookLine(two, 5, 3));  // two men between
    EXPECT_FALSE(IsSquareOnWhiteRookLine(one, 5, 4));  // neither rank nor file
}

TEST(NodePredicates, SmallOnes) {
    const TChessboard b = FromFen("8/8/8/3k4/8/8/8/K7 w - -", 5);
    EXPECT_EQ(FindDiagonalNeighbourNextToBlackKing(b, String2Square("c3")), String2Square("d4"));
    EXPECT_EQ(FindDiagonalNeighbourNextToBlackKing(b, String2Square("h1")), 255);

    // A knight that has just arisen by underpromotion: false below the root, true at the root.
    test::TPlayedLine line("8/8/8/8/8/8/p7/2k2K2 b - - 0 1", 4);
    TChessboard& after = line.Play("a2a1n");
    EXPECT_TRUE(after.m_nBlackKnights == 1);
    EXPECT_FALSE(HasBlackPieceNotJustPromoted(after));
    TChessboard root = after;
    root.m_nRootMoves = root.m_nMoves;
    EXPECT_TRUE(HasBlackPieceNotJustPromoted(root));

    TChessboard ffm = FromFen("k7/8/8/8/8/8/8/K7 w - -", 5);
    AttachSearchData(ffm);
    ffm.Heur = SH_FINDFORCEDMATE;
    ThreadState(ffm).FFMPassLevel = 3;
    EXPECT_FALSE(IsDeepFFMPass(ffm));
    ThreadState(ffm).FFMPassLevel = 4;
    EXPECT_TRUE(IsDeepFFMPass(ffm));
    FreeSearchData(ffm);
}

TEST(NodePredicates, BlackTakesOnSquare) {
    // Black to move; the White knight c7 next to the king b8 is unprotected: the king takes.
    TChessboard b = FromFen("1k6/2N5/8/8/8/8/8/K7 b - -", 4);
    EXPECT_TRUE(CanBlackTakeOnSquare(b, String2Square("c7")));
    // Protected by the pawn b6: the king cannot, nothing else can.
    TChessboard p = FromFen("1k6/2N5/1P6/8/8/8/8/K7 b - -", 4);
    EXPECT_FALSE(CanBlackTakeOnSquare(p, String2Square("c7")));
    // The White pawn has just double-stepped beside a Black pawn: en passant takes it.
    test::TPlayedLine line("k7/8/8/8/3p4/8/4P3/K7 w - - 0 1", 3);
    TChessboard& ep = line.Play("e2e4");
    EXPECT_TRUE(CanBlackTakeOnSquare(ep, String2Square("e4")));
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(DetectionTests, SeparatedBishopAndLowPawns) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        bool m_bSeparated;
    };
    const TCase aCases[] = {
        {"bishop h8 behind the pawn g7 blocked by g6", "7b/6p1/6P1/8/8/8/8/K6k w - -", true},
        {"the pawn g7 can still advance", "7b/6p1/8/8/8/8/8/K6k w - -", false},
        {"a White man next to the bishop", "7b/6N1/8/8/8/8/8/K6k w - -", false},
        {"the blocked pawn could take on f6", "7b/6p1/5NP1/8/8/8/8/K6k w - -", false},
    };
    for (const auto& c : aCases) {
        const TChessboard b = FromFen(c.m_szFen, 5);
        std::uint8_t aPath[64] = {};
        TSquareList border;
        TSquareList64 region;
        EXPECT_EQ(FindSeparatedBishopRegion(b.m_board, 7, 7, aPath, 0, border, region), c.m_bSeparated) << c.m_szName;
    }
    const TChessboard pawns = FromFen("k7/8/8/8/8/p7/1p1p4/K7 w - -", 5);
    EXPECT_EQ(CountBlackPawnsOnLowRanks(pawns, 1), 2);
    EXPECT_EQ(CountBlackPawnsOnLowRanks(pawns, 2), 3);
}

TEST(DetectionTests, CustomForcedMateDepth) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        std::uint32_t m_uHeur;
        int m_nBlackMaterial;
        int m_nCustom, m_nCount;  // expected flag and count (the depth set below is 2)
    };
    const TCase aCases[] = {
        // Edge pattern: two White officers, kings three apart, the king on the edge.
        {"edge", "3k4/8/3K4/8/8/8/8/R6R w - -", SH_KEEPKINGONTHEEDGE, 0, 1, 2},
        // ... raised to 3 under a promoted-man rule against much material with three low pawns.
        {"edge, low pawns", "3k4/8/3K4/8/8/8/ppp5/R6R w - -", SH_KEEPKINGONTHEEDGE | SH_DONTLETPROMOTEDQUEENMOVE, 25, 1, 3},
        // Kings four apart: no edge pattern, and no promotion pattern either.
        {"edge, kings apart", "3k4/8/8/8/3K4/8/8/R6R w - -", SH_KEEPKINGONTHEEDGE, 0, 0, 0},
        // Promotion pattern without a White queen: the custom depth.
        {"promotion", "7k/6pp/8/8/8/8/ppp5/K6R w - -",
         SH_DONTLETBLACKQUEENCHECKTWICE | SH_DONTLETPROMOTEDFIGUREMOVE, 0, 1, 2},
        // ... but a safe White promotion at once leaves it alone.
        {"promotion, White promotes", "7k/3P2pp/8/8/8/8/ppp5/K6R w - -",
         SH_DONTLETBLACKQUEENCHECKTWICE | SH_DONTLETPROMOTEDFIGUREMOVE, 0, 0, 0},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 13);
        AttachSearchData(b);
        b.Heur = c.m_uHeur;
        TSearchStatePlain& td = ThreadState(b);
        td.m_ucFFMDepth = 2;
        DecideCustomFFMDepth(b, c.m_nBlackMaterial);
        EXPECT_EQ(int(td.m_bFFMCustom), c.m_nCustom) << c.m_szName;
        if (c.m_nCustom) {
            EXPECT_EQ(int(td.m_ucFFMCustomDepth), c.m_nCount) << c.m_szName;
        }
        FreeSearchData(b);
    }
}

// The promotion pattern step by step: the custom depth only when White has no safe promotion of
// its own (White to move: at once, with a pawn step in reserve, or in check; Black to move: after
// every reply). Every row has three Black pawns on the 2nd rank, Black's queen checks and promoted
// men limited, and no White queen, so a row that gets past the promotion steps sets the depth.
TEST(DetectionTests, CustomForcedMateDepthPromotionSteps) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        int m_nPlies;
        int m_nCustom;
    };
    const TCase aCases[] = {
        {"no White pawn", "7k/6pp/8/8/K7/8/5ppp/8 w - -", 13, 1},
        // White to move, the seventh rank.
        {"safe push b8", "7k/1P4pp/8/8/K7/8/5ppp/8 w - -", 13, 0},
        {"push into the rook's rank", "4r2k/1P4pp/8/8/K7/8/5ppp/8 w - -", 13, 1},
        {"push blocked, capture of c8 free", "1nb4k/1P4pp/8/8/K7/8/5ppp/8 w - -", 13, 0},
        {"pawn pinned on the king's rank", "7k/KP1r2pp/8/8/8/8/5ppp/8 w - -", 13, 1},
        {"in check from c8, the pawn takes the checker", "2r4k/1P4pp/8/8/8/8/5ppp/2K5 w - -", 13, 0},
        {"in check from a1, a promotable pawn", "7k/1P4pp/8/8/8/8/5ppp/r2K4 w - -", 13, 0},
        // White to move, the sixth rank.
        {"b6-b7 with b8 in reserve", "7k/6pp/1P6/8/K7/8/5ppp/8 w - -", 13, 0},
        {"b6-b7 with one ply left", "7k/6pp/1P6/8/K7/8/5ppp/8 w - -", 1, 1},
        {"Black king beside, both squares held by White", "k7/2K5/1P6/8/8/8/5ppp/8 w - -", 13, 0},
        // Black to move.
        {"every reply leaves b8 free", "7k/1P4pp/8/8/K7/8/5ppp/8 b - -", 12, 0},
        {"Re8 covers b8", "7k/1P4pp/8/4r3/K7/8/5ppp/8 b - -", 12, 1},
        {"Black to move, no White pawn", "7k/6pp/8/8/K7/8/5ppp/8 b - -", 12, 1},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, c.m_nPlies);
        AttachSearchData(b);
        b.Heur = SH_DONTLETBLACKQUEENCHECKTWICE | SH_DONTLETPROMOTEDFIGUREMOVE;
        TSearchStatePlain& td = ThreadState(b);
        td.m_ucFFMDepth = 2;
        const TChessboard before = b;
        DecideCustomFFMDepth(b, 3);
        EXPECT_EQ(int(td.m_bFFMCustom), c.m_nCustom) << c.m_szName;
        if (c.m_nCustom) {
            EXPECT_EQ(int(td.m_ucFFMCustomDepth), 2) << c.m_szName;
        }
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
        FreeSearchData(b);
    }
}

}  // namespace
}  // namespace tarnwick
