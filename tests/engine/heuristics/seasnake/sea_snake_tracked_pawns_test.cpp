// The tracked White pawns of the sea snake: which to follow, how their captures rate, how
// captures are ordered, their pushes, and the check test of a Black slider.
#include "engine/heuristics/seasnake/sea_snake_tracked_pawns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/types.h"
#include "engine/search/main/solve.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using test_heuristics::TSearchRoot;

int Sq(const char* sz) { return String2Square(sz); }

struct TRateCase {
    const char* m_szFen;
    const char* m_szPawn;
    const char* m_szTarget;
    int m_nExpected;
    const char* m_szWhy;
};
const TRateCase kRateCases[] = {
    {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4", "d5", 1, "Black has no pawns"},
    {"4k3/3p4/4P3/8/8/8/8/4K3 w - -", "e6", "d7", 1, "onto the seventh rank"},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4", "d5", 1, "no Black pawn can take back"},
    {"4k3/8/2p5/3p4/4P3/8/4P3/4K3 w - -", "e4", "d5", -1, "a White pawn behind on the file"},
    {"4k3/2p5/2p5/3p4/4P3/8/8/4K3 w - -", "e4", "d5", 0, "the retaking pawn's file has a second Black pawn"},
    {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - -", "e4", "d5", -1, "the retaking pawn stands alone on its file"},
    // The capturing pawn is blocked by a Black pawn in front of it: who else can take onto its file.
    {"4k3/8/8/3pp3/4P3/8/8/4K3 w - -", "e4", "d5", 0, "blocked, nobody behind"},
    {"4k3/8/8/3pp3/4P3/8/4P3/4K3 w - -", "e4", "d5", -1, "blocked, a White pawn behind on the file"},
    {"4k3/8/8/3pp3/4P3/8/3P4/4K3 w - -", "e4", "d5", -1, "blocked, a White pawn can take onto the file"},
};

TEST(SeaSnakeTrackedPawns, CaptureRatings) {
    for (const TRateCase& c : kRateCases) {
        TSearchRoot r(c.m_szFen, 17);
        const int p = Sq(c.m_szPawn), t = Sq(c.m_szTarget);
        EXPECT_EQ(int(RateTrackedPawnCapture(r.m_node, FileOf(p), RankOf(p), FileOf(t), RankOf(t))), c.m_nExpected)
            << c.m_szFen << ": " << c.m_szWhy;
    }
}

TEST(SeaSnakeTrackedPawns, EntombedBishopPawnRefusesTheCapture) {
    TSearchRoot r("4k3/8/2p5/3p4/4P3/8/8/4K3 w - -", 17);
    r.Td().m_SeaSnakeEntombedPawns.Add(std::uint8_t(Sq("c6")));
    EXPECT_EQ(int(RateTrackedPawnCapture(r.m_node, 4, 3, 3, 4)), 0);
}

TEST(SeaSnakeTrackedPawns, WhichPawnsAreFollowed) {
    {
        TSearchRoot r("4k3/4p3/8/8/4P3/8/8/4K3 w - -", 17);
        TSquareList list;
        AddPawnToCaptureList(r.m_node, list, 4, 3);
        EXPECT_EQ(list.m_count, 0) << "a Black pawn blocks the file";
    }
    {
        TSearchRoot r("4k3/8/8/8/4P3/8/8/4K3 w - -", 17);
        TSquareList list;
        AddPawnToCaptureList(r.m_node, list, 4, 3);
        AddPawnToCaptureList(r.m_node, list, 4, 3);
        EXPECT_EQ(list.m_count, 1) << "a free file, added once";
        r.Td().m_SeaSnakeGuards.Add(std::uint8_t(Sq("e4")));
        TSquareList guarded;
        AddPawnToCaptureList(r.m_node, guarded, 4, 3);
        EXPECT_EQ(guarded.m_count, 0) << "a guard stays at its post";
    }
}

TEST(SeaSnakeTrackedPawns, RefusedCaptureSortsLastAndFreeCaptureFirst) {
    // e2 is pinned by the rook: its capture is refused. g2xh3 on files Black cannot use leads.
    TSearchRoot r("4r1k1/8/8/8/8/3p3p/4P1P1/4K3 w - -", 17);
    const TChessboard before = r.m_node;
    TMove aMoves[3] = {MakeMove(Sq("e2"), Sq("d3")), MakeMove(Sq("g2"), Sq("g3")), MakeMove(Sq("g2"), Sq("h3"))};
    ScoreAndSortPawnCaptures(r.m_node, aMoves, 3);
    EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0);
    EXPECT_EQ(MoveToLongAlgebraic(aMoves[0]), "g2h3");
    EXPECT_EQ(int(std::int8_t(aMoves[0].m_score)), -15);
    EXPECT_EQ(MoveToLongAlgebraic(aMoves[1]), "g2g3");
    EXPECT_EQ(MoveToLongAlgebraic(aMoves[2]), "e2d3");
    EXPECT_EQ(aMoves[2].m_score, 127);
}

TEST(SeaSnakeTrackedPawns, PushesAndPromotions) {
    {
        TSearchRoot r("7k/1P6/8/8/8/8/8/K7 w - -", 17);
        TSquareList pawns;
        pawns.Add(std::uint8_t(Sq("b7")));
        TMove aMoves[16];
        ASSERT_EQ(GenerateTrackedPawnPushes(r.m_node, pawns, 255, aMoves, nullptr, 255), 4);
        const std::uint8_t aKinds[4] = {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(aMoves[i].m_to, Sq("b8"));
            EXPECT_EQ(aMoves[i].PromotionKind(), aKinds[i]) << i;
        }
    }
    {
        // Beside a Black pawn two ranks ahead neither step is offered: the double step lands next
        // to it and the single step walks into its capture.
        TSearchRoot r("7k/8/8/8/2p5/8/3P4/K7 w - -", 17);
        TSquareList pawns;
        pawns.Add(std::uint8_t(Sq("d2")));
        TMove aMoves[16];
        EXPECT_EQ(GenerateTrackedPawnPushes(r.m_node, pawns, 255, aMoves, nullptr, 255), 0);
        TSearchRoot free("7k/8/8/8/8/8/3P4/K7 w - -", 17);
        EXPECT_EQ(GenerateTrackedPawnPushes(free.m_node, pawns, 255, aMoves, nullptr, 255), 2);
    }
    {
        // A stop pawn stays while a free Black piece would cover the square ahead once it is
        // lifted; the lift leaves the node as it was.
        TSearchRoot r("7k/8/8/8/8/8/3P4/K2r4 w - -", 17);
        r.Td().m_SeaSnakeStopPawns.Add(std::uint8_t(Sq("d2")));
        TSquareList pawns;
        pawns.Add(std::uint8_t(Sq("d2")));
        const TChessboard before = r.m_node;
        TMove aMoves[16];
        const int n = GenerateTrackedPawnPushes(r.m_node, pawns, 255, aMoves, nullptr, 255);
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0);
        ASSERT_EQ(n, 1) << "the double step is still offered";
        EXPECT_EQ(MoveToLongAlgebraic(aMoves[0]), "d2d4");
        r.Td().m_SeaSnakePieceList.Add(std::uint8_t(Sq("d1")));
        EXPECT_EQ(GenerateTrackedPawnPushes(r.m_node, pawns, 255, aMoves, nullptr, 255), 2) << "a frozen rook does not hold it";
    }
    {
        // A push onto a square where a pawn push mates is not offered (it is the refutation's own
        // move, found by the search in any case).
        TSearchRoot r("7k/8/8/8/8/8/3P4/K7 w - -", 17);
        r.Td().m_SeaSnakePushMates.Add(std::uint8_t(Sq("d3")));
        TSquareList pawns;
        pawns.Add(std::uint8_t(Sq("d2")));
        TMove aMoves[16];
        const int n = GenerateTrackedPawnPushes(r.m_node, pawns, 255, aMoves, nullptr, 255);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(MoveToLongAlgebraic(aMoves[0]), "d2d4");
    }
}

TEST(SeaSnakeTrackedPawns, BlackSliderChecks) {
    struct TCase {
        const char* m_szFen;
        const char* m_szPiece;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"7k/8/8/8/8/8/8/r2N2K1 w - -", "a1", true},    // takes the knight between with check
        {"7k/8/8/8/8/8/8/r1NN2K1 w - -", "a1", false},  // two men between
        {"7k/8/8/8/r7/8/8/6K1 w - -", "a4", true},      // a free corner (g4 or a1)
        {"7k/8/8/8/8/8/8/6K1 w - -", "a4", false},      // no man there
        {"7k/8/8/8/8/8/8/1b4K1 w - -", "b1", false},    // a bishop on the other colour
        {"7k/8/8/8/8/8/8/b5K1 w - -", "a1", true},      // the diagonals meet on d4
        {"4k3/8/8/8/4r3/8/8/4R1K1 w - -", "e4", false}, // pinned to its king along the file
    };
    for (const TCase& c : aCases) {
        TSearchRoot r(c.m_szFen, 17);
        EXPECT_EQ(CanBlackSliderCheckWhiteKing(r.m_node, Sq(c.m_szPiece)), c.m_bExpected) << c.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick
