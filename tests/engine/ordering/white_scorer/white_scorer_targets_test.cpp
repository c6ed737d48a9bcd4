// The scorer's prepared targets: the White king's walking distance, the rammed pawns, the lone
// holder of a promotion square, captures on a list, and the capture that frees a pawn's way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/make_move.h"
#include "engine/ordering/white_scorer/white_scorer_targets.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Squares count from a1 = 0 along the rank, eight to a rank: "d7" gives 3 + 8 * 6 = 51. Only the
// first two characters are read and nothing checks their range.
int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

struct TTargetRoot : TFenRoot {
    explicit TTargetRoot(const std::string& sFen) : TFenRoot(sFen, 5) { StartSearch(1); }
};

TEST(WhiteScorerTargets, WhiteKingApproachDistance) {
    // A distance of 0 means the kings already stand two squares apart, as near as the rules let
    // them come. From d1 to d5 is 4 king steps, so 4 - 2 = 2 is expected; 255 stands for no way at
    // all.
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nDistance; };
    const TRow aRows[] = {
        {"two king steps over free squares", "8/8/8/3k4/8/3K4/8/8 w - - 0 1", 0},
        {"four steps", "8/8/8/3k4/8/8/8/3K4 w - - 0 1", 2},
        // A Black rook's file is crossed but never walked along: the way round is longer.
        {"a guarded file in the way", "8/8/8/3k4/8/8/8/r2K4 w - - 0 1", 2},
        {"walled in by own pawns", "8/8/8/3k4/8/8/PP6/KB6 w - - 0 1", 255},
    };
    for (const TRow& r : aRows) {
        TTargetRoot root(r.m_szFen);
        // Copied before the call, so that the byte comparison below catches a change the search
        // for a way makes to the node and does not take back.
        const TChessboard before = *root.m_pNode;
        EXPECT_EQ(int(GetWhiteKingApproachDistance(*root.m_pNode)), r.m_nDistance) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, root.m_pNode, sizeof before), 0) << r.m_szWhat;
    }
}

TEST(WhiteScorerTargets, RammedPawnsAndPromotionHolder) {
    TTargetRoot rammed("4k3/8/8/1p4p1/1P6/6P1/8/4K3 w - - 0 1");
    TSquareList list;
    ListRammedBlackPawns(*rammed.m_pNode, list);
    ASSERT_EQ(list.Size(), 2u);  // b5 on b4, g5 two above g3
    EXPECT_TRUE(list.Contains(std::uint8_t(Sq("b5"))));
    EXPECT_TRUE(list.Contains(std::uint8_t(Sq("g5"))));
    // Needs the list filled above. The b4 pawn hits a5 and c5, the g3 pawn f4 and h4, and the king
    // is far off, so neither listed pawn can be taken.
    EXPECT_EQ(RateWhiteCapturesOnList(*rammed.m_pNode, list), 0);

    // The knight on d7 alone holds b8 and White cannot take it; with a White rook on d1 it can.
    TTargetRoot held("4k3/1P1n4/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(int(FindSeventhRankPromotionAttacker(*held.m_pNode)), Sq("d7"));
    TTargetRoot taken("4k3/1P1n4/8/8/8/8/8/3RK3 w - - 0 1");
    EXPECT_EQ(int(FindSeventhRankPromotionAttacker(*taken.m_pNode)), 255);
    TTargetRoot free("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    // 255 covers two cases: a holder White can take, as above, and no holder, as here, where the
    // king on e8 does not reach b8.
    EXPECT_EQ(int(FindSeventhRankPromotionAttacker(*free.m_pNode)), 255);
    EXPECT_EQ(int(FindPromotingPawnSquare(*free.m_pNode)), Sq("b7"));
    // The last argument is the man left out of account. The rook on d1 guards d7, so leaving out
    // the b7 pawn changes nothing, while leaving out the rook removes the only guard.
    EXPECT_TRUE(IsSquareDefendedByOtherWhiteMan(*taken.m_pNode, Sq("d7"), Sq("b7")));
    EXPECT_FALSE(IsSquareDefendedByOtherWhiteMan(*taken.m_pNode, Sq("d7"), Sq("d1")));
}

TEST(WhiteScorerTargets, WhiteKingRouteToBlackKing) {
    TTargetRoot open("8/8/8/3k4/8/8/3K4/8 w - - 0 1");
    const TWhiteKingRoute route = GetWhiteKingRouteToBlackKing(*open.m_pNode);
    // Unlike the approach distance, the length counts the step onto the Black king's own square:
    // d2 to d5 is 3.
    EXPECT_EQ(int(route.m_ucLength), 3);
    // Several first steps are equally short, such as c3, d3 and e3, so the test asks only for a
    // neighbour of d2.
    EXPECT_EQ(KingDistance(route.m_ucFirstStep, Sq("d2")), 1);
    // Walled in by its own men: no route.
    TTargetRoot walled("8/8/8/3k4/8/8/PP6/KB6 w - - 0 1");
    EXPECT_EQ(int(GetWhiteKingRouteToBlackKing(*walled.m_pNode).m_ucFirstStep), 255);
}

TEST(WhiteScorerTargets, RookHoldingBlackPawns) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bHolds; };
    const TRow aRows[] = {
        {"a2 and a3 on one file, d4 apart", "4k3/8/8/8/3p4/p7/p7/4K2R w - - 0 1", true},
        {"a pawn on b5 beside the a-file", "4k3/8/8/1p6/3p4/p7/p7/4K2R w - - 0 1", false},
        {"a pawn on b6, free", "4k3/8/1p6/8/3p4/p7/p7/4K2R w - - 0 1", false},
        {"a pawn on b6 blocked by b5", "4k3/8/1p6/1P6/3p4/p7/p7/4K2R w - - 0 1", true},
    };
    for (const TRow& r : aRows) {
        TTargetRoot root(r.m_szFen);
        // Set anew for each row, so files found in an earlier row cannot satisfy the checks below.
        int anFiles[2] = {-1, -1};
        EXPECT_EQ(IsRookHoldingBlackPawns(*root.m_pNode, anFiles), r.m_bHolds) << r.m_szWhat;
        // The files are checked only when the rook holds the pawns; a false result promises
        // nothing about the array. 0 is the a-file and 3 the d-file, in rising order.
        if (r.m_bHolds) {
            EXPECT_EQ(anFiles[0], 0) << r.m_szWhat;
            EXPECT_EQ(anFiles[1], 3) << r.m_szWhat;
        }
    }
}

TEST(WhiteScorerTargets, WhiteWinsBlackPiece) {
    // The value of the taker decides when the target is defended: with b6 guarding a5, a queen for
    // a rook loses material, a knight for a rook gains it.
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bWins; };
    const TRow aRows[] = {
        {"a loose rook", "4k3/8/8/8/r7/8/8/R3K3 w - - 0 1", true},
        {"a rook the queen cannot take for free", "4k3/8/1p6/r7/8/8/8/Q3K3 w - - 0 1", false},
        {"the same rook falls to a knight", "4k3/8/1p6/r7/8/1N6/8/4K3 w - - 0 1", true},
        {"the king takes a loose checking rook", "8/8/8/8/8/7k/8/3rK3 w - - 0 1", true},
        {"nothing to take", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        TTargetRoot root(r.m_szFen);
        const TChessboard before = *root.m_pNode;
        EXPECT_EQ(CanWhiteWinBlackPiece(*root.m_pNode), r.m_bWins) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, root.m_pNode, sizeof before), 0) << r.m_szWhat;
    }
}

TEST(WhiteScorerTargets, CaptureFreesPawnPath) {
    // In the first row the capturing rook itself ends on b7, in front of the pawn, and the way
    // still counts as freed, since only the Black blocker matters.
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szFrom; const char* m_szTo; bool m_bFrees; };
    const TRow aRows[] = {
        {"the blocker of b6 taken", "4k3/1n5R/1P6/8/8/8/8/4K3 w - - 0 1", "h7", "b7", true},
        {"a man elsewhere taken", "4k3/1n6/1P6/7n/8/8/8/4K2R w - - 0 1", "h1", "h5", false},
    };
    for (const TRow& r : aRows) {
        TTargetRoot root(r.m_szFen);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove move = MakeMove(Sq(r.m_szFrom), Sq(r.m_szTo));
        // The test below sees only the child, so the capture must have been played there first. A
        // refused move ends the whole test, not just its row.
        ASSERT_TRUE(MakeWhiteMove(child, move)) << r.m_szWhat;
        EXPECT_EQ(DidCaptureFreeWhitePawnPath(child), r.m_bFrees) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
