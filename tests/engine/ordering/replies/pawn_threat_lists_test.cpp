// Black's pawns as the danger of an ending: the threat and watch lists, White's capture flags, the
// knight against pawns, the loose-pawn counters and the Black king's distance to its pawns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ordering/replies/pawn_threat_lists.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

std::string ListText(const TSquareList& list) {
    std::string s;
    for (const std::uint8_t sq : list) {
        if (!s.empty()) s += ' ';
        s += char('a' + (sq & 7));
        s += char('1' + (sq >> 3));
    }
    return s;
}

TEST(PawnThreatLists, ThreatAndWatchLists) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szThreats; const char* m_szWatch; };
    const TRow aRows[] = {
        // The lists file the breakthrough test's answers: a pawn White does not stop on its way
        // down is a threat; a stopped one is watched only when a lone piece in front stops it.
        {"a free pawn", "8/8/8/8/8/p7/8/4k2K w - - 0 1", "a3", ""},
        {"the White king beside its way stops it", "8/8/8/8/8/p7/8/1K2k3 w - - 0 1", "", ""},
        {"a king two files off holds none of its squares now", "8/8/8/8/8/p7/8/2K1k3 w - - 0 1", "a3", ""},
        {"a pawn a White pawn attacks is listed: White can win it", "8/8/8/8/8/p7/1P6/4k2K w - - 0 1", "a3", ""},
        {"a lone knight in front makes it watched", "8/8/8/8/8/p7/8/N3k2K w - - 0 1", "", "a3"},
        {"of two pawns on a file only the lower is listed", "8/8/8/8/8/p7/p7/4k2K w - - 0 1", "a2", ""},
        {"the double step from the starting rank", "8/p7/8/8/8/8/8/4k2K w - - 0 1", "a7", ""},
    };
    for (const TRow& row : aRows) {
        TFenRoot root(row.m_szFen, 4);
        TSquareList threats, watch;
        ListBlackPawnThreats(*root.m_pNode, threats, nullptr, watch);
        EXPECT_EQ(ListText(threats), row.m_szThreats) << row.m_szWhat;
        EXPECT_EQ(ListText(watch), row.m_szWatch) << row.m_szWhat;
    }
}

TEST(PawnThreatLists, CaptureFlagsPerThreat) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nFlag; };
    const TRow aRows[] = {
        {"nothing takes the pawn", "8/8/8/8/8/p7/8/4k2K w - - 0 1", 0},
        {"the rook takes it for good", "8/8/8/8/8/p6R/8/4k2K w - - 0 1", 2},
        {"the rook takes it but a knight takes back", "8/8/8/8/8/p6R/2n5/4k2K w - - 0 1", 1},
        {"in check from elsewhere only the king could take", "8/8/8/8/8/p6R/8/4k1rK w - - 0 1", 0},
    };
    for (const TRow& row : aRows) {
        TFenRoot root(row.m_szFen, 4);
        TSquareList threats, watch;
        std::uint8_t aucFlags[TSquareList::kCapacity];
        std::memset(aucFlags, 0xEE, sizeof aucFlags);
        const TChessboard before = *root.m_pNode;
        CanWhiteCaptureBlackPawnThreat(*root.m_pNode, threats, aucFlags, watch);
        ASSERT_EQ(ListText(threats), "a3") << row.m_szWhat;
        EXPECT_EQ(aucFlags[0], row.m_nFlag) << row.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, root.m_pNode, sizeof before), 0) << row.m_szWhat;
    }
}

TEST(PawnThreatLists, KnightStopsPawn) {
    struct TRow { const char* m_szKnight; const char* m_szPawn; bool m_bStops; };
    const TRow aRows[] = {
        {"a1", "b3", false},  // one file off, on the first rank, not below the pawn by two
        {"b1", "b3", true},   // straight below
        {"b5", "b3", true},   // two ranks behind on the file
        {"b6", "b3", false},  // three behind
        {"a1", "c4", true},   // two files off, low enough
        {"e1", "b3", false},  // three files off
        {"c5", "b3", false},  // one file off, two ranks behind
        {"c4", "b3", true},   // one file off, one rank behind
    };
    for (const TRow& row : aRows)
        EXPECT_EQ(CanKnightStopPawn(Sq(row.m_szKnight), Sq(row.m_szPawn)), row.m_bStops)
            << row.m_szKnight << " against " << row.m_szPawn;
}

TEST(PawnThreatLists, KnightRatingAgainstPawns) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szKnight; int m_nRating; };
    const TRow aRows[] = {
        {"no pawn to stop", "8/8/8/8/8/8/8/N3k2K w - - 0 1", "a1", 2},
        {"the knight stops the listed pawn", "8/8/8/8/p7/8/8/1N2k2K w - - 0 1", "b1", 1},
        {"a Black pawn takes the knight", "8/8/8/8/1p6/N7/8/4k2K w - - 0 1", "a3", 0},
        {"the knight is too far", "8/8/8/8/p7/8/8/4k1NK w - - 0 1", "g1", 0},
    };
    for (const TRow& row : aRows) {
        TFenRoot root(row.m_szFen, 4);
        TSquareList threats, watch;
        ListBlackPawnThreats(*root.m_pNode, threats, nullptr, watch);
        EXPECT_EQ(RateWhiteKnightAgainstPawns(*root.m_pNode, Sq(row.m_szKnight), 255, threats, watch), row.m_nRating)
            << row.m_szWhat;
    }
}

TEST(PawnThreatLists, AttackedPawnCounters) {
    {
        TFenRoot root("R6K/8/8/8/8/8/8/4k3 w - - 0 1", 4);
        TAttackedPawnCounts c;
        EXPECT_EQ(CountAttackedBlackPawns(*root.m_pNode, c, nullptr), 0);
        EXPECT_EQ(c.m_nLooseDistance, 8);
        EXPECT_EQ(c.m_nUnprotectedDistance, 8);
    }
    {
        // a2 attacked by the rook, blocked below by nothing Black can use: low, loose and helpless
        // once the rook on a1 stands in its way.
        TFenRoot root("7k/8/8/8/8/8/p7/R6K w - - 0 1", 4);
        TAttackedPawnCounts c;
        EXPECT_EQ(CountAttackedBlackPawns(*root.m_pNode, c, nullptr), 1);
        EXPECT_EQ(c.m_nAttacked, 1);
        EXPECT_EQ(c.m_nLoose, 1);
        EXPECT_EQ(c.m_nLowLoose, 1);
        EXPECT_EQ(c.m_nHelpless, 1);
        EXPECT_EQ(c.m_nUnprotectedDistance, 7);
    }
    {
        // b3 protected by the pawn on c4 (no White pawn below it): attacked but not loose.
        TFenRoot root("7k/8/8/8/2p5/1p6/8/1R5K w - - 0 1", 4);
        TAttackedPawnCounts c;
        EXPECT_EQ(CountAttackedBlackPawns(*root.m_pNode, c, nullptr), 1);
        EXPECT_EQ(c.m_nAttacked, 1);
        EXPECT_EQ(c.m_nLoose, 0);
    }
}

TEST(PawnThreatLists, UndefendedPawnsAndChains) {
    TFenRoot root("7k/8/2p5/8/1p4p1/6P1/2N5/7K w - - 0 1", 4);
    TSquareList blocked, free;
    ClassifyUndefendedBlackPawns(*root.m_pNode, blocked, free);
    // c6: the knight on c2 stands on its way; b4: nothing stops it; g4: rammed by g3.
    EXPECT_EQ(ListText(blocked), "g4 c6");
    EXPECT_EQ(ListText(free), "b4");
    TFenRoot guarded("7k/8/4n3/2p5/2p5/8/8/7K w - - 0 1", 4);
    EXPECT_TRUE(IsBlackPawnChainGuarded(*guarded.m_pNode, Sq("c3")));   // c4, c5 with the knight a jump from c5
    EXPECT_FALSE(IsBlackPawnChainGuarded(*guarded.m_pNode, Sq("b3")));  // nothing above b3
}

TEST(PawnThreatLists, RookBetweenSplitPawnsAndKingDistance) {
    TFenRoot split("8/8/8/8/8/8/1p3p2/3R1K1k w - - 0 1", 4);
    TSquareList list, dangerous;
    (void)list.Add(std::uint8_t(Sq("b2")));
    (void)list.Add(std::uint8_t(Sq("f2")));
    EXPECT_EQ(FindRookFileBetweenSplitPawns(*split.m_pNode, list), 3);
    TFenRoot near("8/8/8/8/8/8/1p3p2/3R1K1k w - - 0 1", 4);
    TSquareList one;
    (void)one.Add(std::uint8_t(Sq("b2")));
    EXPECT_EQ(FindRookFileBetweenSplitPawns(*near.m_pNode, one), 0);

    // The Black king on h8 is far from its pawn on a2: 255; next to it: 0.
    TFenRoot far("7k/8/8/8/8/8/p7/4K3 w - - 0 1", 4);
    TSquareList a2;
    (void)a2.Add(std::uint8_t(Sq("a2")));
    const TChessboard before = *far.m_pNode;
    EXPECT_EQ(RateBlackKingDistanceToPawns(*far.m_pNode, a2), 255);
    EXPECT_EQ(std::memcmp(&before, far.m_pNode, sizeof before), 0);
    TFenRoot close("8/8/8/8/8/1k6/p7/4K3 w - - 0 1", 4);
    EXPECT_EQ(RateBlackKingDistanceToPawns(*close.m_pNode, a2), 0);
    TSquareList none;
    EXPECT_EQ(RateBlackKingDistanceToPawns(*close.m_pNode, none), 1);

    CollectDangerousBlackPawns(*far.m_pNode, none, dangerous);
    EXPECT_EQ(ListText(dangerous), "a2");
}

}  // namespace
}  // namespace tarnwick
