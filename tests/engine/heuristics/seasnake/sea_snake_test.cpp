// The sea-snake record, its position tests, the island map's values and White's candidates.
#include <gtest/gtest.h>

#include <string>

#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/heuristics/seasnake/sea_snake_candidates.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

struct TRoot {
    TChessboard m_node;
    TRoot(const char* szFen, int nPlies) : m_node(FromFen(szFen, nPlies)) { AttachSearchData(m_node); }
    ~TRoot() { FreeSearchData(m_node); }
    TSeaSnakeState& Record() { return ThreadState(m_node).m_SeaSnake; }
};

constexpr auto Pair = test_heuristics::ShuttleRecord;

TEST(SeaSnakeRecord, VoidRecordAndPieceSquare) {
    const TSeaSnakeState none;
    EXPECT_TRUE(none.IsVoid());
    EXPECT_EQ(none.m_ManCode, 255);
    EXPECT_EQ(none.m_WatchedManCode, 0);
    // The bishop of the king walk d1-d2-d3-e3 shuttles between g1 and h2.
    const TChessboard b = FromFen("8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 29);
    EXPECT_EQ(FindSeaSnakePieceSquare(b, none), 255);
    EXPECT_EQ(FindSeaSnakePieceSquare(b, Pair("g1", "h2", BLACK_BISHOP)), Sq("g1"));
    EXPECT_EQ(FindSeaSnakePieceSquare(b, Pair("h2", "g1", BLACK_BISHOP)), Sq("g1"));
}

TEST(SeaSnakeRecord, PawnPairFlankingBlackKing) {
    const struct {
        const char* szFen;
        bool bExpected;
    } aCases[] = {
        {"4k3/8/3P1P2/8/8/8/8/4K3 w - -", true},
        {"4k3/8/3P1P2/8/8/8/8/4KN2 w - -", false},   // White has a piece
        {"k7/8/1P6/8/8/8/8/4K3 w - -", false},        // king in the corner file
        {"4k3/8/3P4/8/8/8/8/4K3 w - -", false},       // one pawn only
        {"4k3/r7/3P1P2/8/8/8/8/4K3 w - -", false},    // the rook covers d7
        {"4k3/5n2/3P1P2/8/8/8/8/4K3 w - -", false},   // f7 is occupied
        {"4k3/8/3P1P2/8/8/8/8/4K3 w - -", true},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(IsPawnPairFlankingBlackKing(FromFen(c.szFen, 15)), c.bExpected) << c.szFen;
}

TEST(SeaSnakeRecord, BishopRegion) {
    const struct {
        const char* szFen;
        const char* szFirst;
        const char* szSecond;
        int nCount;
        bool bWide;
    } aCases[] = {
        // Hemmed in by its own pawns: the pair only.
        {"8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", "g1", "h2", 2, false},
        // A strip two ranks high along the first rank: eight squares, wide.
        {"K6k/8/8/8/8/pppppppp/8/6b1 w - -", "g1", "h2", 8, true},
        // The open board: the fill gives up.
        {"K6k/8/8/8/8/8/8/6b1 w - -", "g1", "h2", 0, false},
        // A gap at c3 lets it out of the strip: the fill gives up.
        {"K6k/8/8/8/8/pp1ppppp/8/6b1 w - -", "g1", "h2", 0, false},
        // A White man does not stop it (only Black men and White pawns' cover do).
        {"K6k/8/8/8/8/pppppppp/1B6/6b1 w - -", "g1", "h2", 8, true},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.szFen, 29);
        const TChessboard before = b;
        TSeaSnakeState r = Pair(c.szFirst, c.szSecond, BLACK_BISHOP);
        FillSeaSnakeBishopRegion(b, r);
        EXPECT_EQ(r.m_nBishopRegion, c.nCount) << c.szFen;
        EXPECT_EQ(r.m_bWideBishopRegion != 0, c.bWide) << c.szFen;
        if (c.nCount >= 2) {
            EXPECT_EQ(r.m_aBishopRegion[0], Sq(c.szFirst)) << c.szFen;
            EXPECT_EQ(r.m_aBishopRegion[1], Sq(c.szSecond)) << c.szFen;
        }
        EXPECT_TRUE(SameBytes(before, b)) << c.szFen;
    }
}

TEST(SeaSnakeRecord, BishopRegionAvoidsTheTurnBackSquare) {
    // With the turn-back square on b1, the squares next to it stay out unless Black covers them
    // without the bishop: a1 and c1 are uncovered, so the region ends at d2.
    TChessboard b = FromFen("K6k/8/8/8/8/pppppppp/8/6b1 w - -", 29);
    TSeaSnakeState r = Pair("g1", "h2", BLACK_BISHOP);
    r.m_IslandStep = Sq("b1");
    FillSeaSnakeBishopRegion(b, r);
    EXPECT_EQ(r.m_nBishopRegion, 5);
    EXPECT_TRUE(r.m_bWideBishopRegion);
    for (int i = 0; i < r.m_nBishopRegion; ++i) EXPECT_NE(r.m_aBishopRegion[std::size_t(i)], Sq("c1"));
}

TEST(SeaSnakeRecord, PickNearestSquare) {
    TSquareList64 list;
    EXPECT_EQ(PickNearestSquare(list, Sq("e4")), 255);
    list.Add(Sq("a1"));
    list.Add(Sq("g6"));  // distance 2 from e4
    list.Add(Sq("c2"));  // distance 2 too: the earlier one wins
    list.Add(Sq("h8"));
    EXPECT_EQ(PickNearestSquare(list, Sq("e4")), Sq("g6"));
}

TEST(IslandMap, StartsUnclassified) {
    const TIslandMap map;
    for (int s = 0; s < 64; ++s) EXPECT_EQ(map.Squares[std::size_t(s)], ISLAND_UNCLASSIFIED);
    EXPECT_EQ(map.RouteLength, 0);
    EXPECT_EQ(map.MarkedCount, 0);
    EXPECT_FALSE(map.IsOpen(0));
}

TEST(IslandMap, BlackPawnPinRule) {
    const struct {
        const char* szFen;
        const char* szPawn;
        int nDf;
        bool bFree;
    } aCases[] = {
        // The bishop a4 pins d7 along the diagonal to e8: only the capture along it stays free.
        {"4k3/3p4/8/8/B7/8/8/4K3 b - -", "d7", -1, true},
        {"4k3/3p4/8/8/B7/8/8/4K3 b - -", "d7", 1, false},
        {"4k3/3p4/8/8/B7/8/8/4K3 b - -", "d7", 0, false},
        {"4k3/3p4/8/8/8/8/8/4K3 b - -", "d7", 1, true},
        // The rook e1 pins e7 on the file: the push stays free, the captures do not.
        {"4k3/4p3/8/8/8/8/8/3KR3 b - -", "e7", 0, true},
        {"4k3/4p3/8/8/8/8/8/3KR3 b - -", "e7", 1, false},
        // Off every line with the king.
        {"4k3/8/1p6/8/B7/8/8/4K3 b - -", "b6", 1, true},
        // On the edge file with the king beside it on the diagonal: nothing can stand behind.
        {"1k6/p7/8/8/8/8/8/4K3 b - -", "a7", 1, true},
        // On the edge file shared with the king on the edge: the rook a1 pins it.
        {"k7/p7/8/8/8/8/8/R3K3 b - -", "a7", 1, false},
        {"k7/p7/8/8/8/8/8/4K3 b - -", "a7", 1, true},
    };
    for (const auto& c : aCases) {
        const TChessboard b = FromFen(c.szFen, 14);
        const std::uint8_t s = Sq(c.szPawn);
        EXPECT_EQ(IsBlackPawnMoveFreeOfPin(b, s & 7, s >> 3, c.nDf), c.bFree) << c.szFen << " " << c.nDf;
    }
}

int CountAllWhiteMoves(TChessboard node) {
    TMove a[kMoveListCapacity];
    return GenerateAllWhiteMoves(node, a);
}

TEST(SeaSnakeCandidates, HorizonGivesEveryMoveWithHeurUnchanged) {
    TRoot r("8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 5);
    r.Record() = Pair("g1", "h2", BLACK_BISHOP);
    r.m_node.Heur = SH_SEASNAKE | SH_KEEPKINGONTHEEDGE;
    r.m_node.HeurParams = ComputeHeurParams(r.m_node);
    const std::uint32_t uHeur = r.m_node.Heur, uParams = r.m_node.HeurParams;
    TMove a[kMoveListCapacity];
    const TSeaSnakeCandidates c = GenerateWhiteCandidateMoves(r.m_node, a);
    EXPECT_EQ(c.m_nCount, CountAllWhiteMoves(r.m_node));
    EXPECT_EQ(c.m_bMate, 0);
    EXPECT_EQ(r.m_node.Heur, uHeur);
    EXPECT_EQ(r.m_node.HeurParams, uParams);
    // The horizon grows with the worst refutation kind: 2 x 1 + 5 = 7 plies.
    TRoot deeper("8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 7);
    deeper.Record() = Pair("g1", "h2", BLACK_BISHOP);
    ThreadState(deeper.m_node).m_cSeaSnakeLevel = 1;
    deeper.m_node.Heur = SH_SEASNAKE;
    (void)GenerateWhiteCandidateMoves(deeper.m_node, a);
    EXPECT_EQ(deeper.m_node.Heur, SH_SEASNAKE);
}

TEST(SeaSnakeCandidates, PromotionBreakAndFallback) {
    const struct {
        const char* szFen;
        bool bPromotion;
    } aCases[] = {
        // The bishop has left g8/h8; the pawn g7 queens on the uncovered g8.
        {"8/6P1/8/8/8/k7/8/2K4b w - -", true},
        // The Black king covers g8: no break; the king walks on.
        {"8/6Pk/8/8/8/8/8/2K4b w - -", false},
        // The bishop still stands on h8: no break.
        {"7b/6P1/8/8/8/k7/8/2K5 w - -", false},
    };
    for (const auto& c : aCases) {
        TRoot r(c.szFen, 15);
        r.Record() = Pair("g8", "h8", BLACK_BISHOP);
        r.m_node.Heur = SH_SEASNAKE;
        r.m_node.HeurParams = ComputeHeurParams(r.m_node);
        TMove a[kMoveListCapacity];
        const TSeaSnakeCandidates res = GenerateWhiteCandidateMoves(r.m_node, a);
        // The break gives the heuristic up for good; without it the king's walk keeps it.
        EXPECT_EQ(r.m_node.Heur & SH_SEASNAKE, c.bPromotion ? 0u : SH_SEASNAKE) << c.szFen;
        EXPECT_EQ(r.m_node.HeurParams, ComputeHeurParams(r.m_node)) << c.szFen;
        EXPECT_EQ(res.m_bMate, 0) << c.szFen;
        if (c.bPromotion) {
            ASSERT_EQ(res.m_nCount, 1) << c.szFen;
            EXPECT_EQ(a[0].m_from, Sq("g7"));
            EXPECT_EQ(a[0].m_to, Sq("g8"));
            EXPECT_EQ(a[0].PromotionKind(), FIG_QUEEN);
        } else {
            // The walk: the king's legal moves and nothing else (the g7 pawn is no blocked pawn).
            TMove k[64];
            const int nKing = FilterLegalWhiteMoves(r.m_node, k, GenerateWhiteManMoves(r.m_node, Sq("c1"), k));
            EXPECT_EQ(res.m_nCount, nKing) << c.szFen;
            for (int i = 0; i < res.m_nCount; ++i) EXPECT_EQ(a[i].m_from, Sq("c1")) << c.szFen;
        }
    }
}

TEST(SeaSnakeCandidates, VoidRecordClearsTheSeaSnake) {
    TRoot r("8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 29);
    r.m_node.Heur = SH_SEASNAKE;
    TMove a[kMoveListCapacity];
    const TSeaSnakeCandidates res = GenerateWhiteCandidateMoves(r.m_node, a);
    EXPECT_EQ(r.m_node.Heur, 0u);
    EXPECT_EQ(res.m_nCount, CountAllWhiteMoves(r.m_node));
}


TEST(SeaSnakeCandidates, AfterABlackPromotion) {
    const struct {
        const char* szName;
        const char* szFen;  // Black to move; b2 queens on b1
        bool bRunnersHeld;
        int nCount;         // -1: only moves onto b1, at least one
    } aCases[] = {
        {"the king takes", "7k/8/8/8/8/8/Kp6/8 b - -", false, 1},
        {"the knight covers b1", "7k/8/8/8/8/8/Kp1n4/8 b - -", false, 0},
        {"out of reach", "7k/8/8/8/8/K7/1p6/8 b - -", false, 0},
        {"out of reach, runners held", "1R6/7k/8/8/8/K7/1p6/8 b - -", true, -1},
    };
    for (const auto& c : aCases) {
        TRoot r(c.szFen, 16);
        r.Record() = Pair("g8", "h8", BLACK_BISHOP);
        r.Record().m_bWatchedManSet = c.bRunnersHeld ? 1 : 0;
        TChessboard& child = PrepareChild(r.m_node);
        TMove promotion{Sq("b2"), Sq("b1"), FIG_QUEEN, 0};
        ASSERT_EQ(MakeBlackMove(child, promotion, 0), MAKE_DONE) << c.szName;
        child.Heur = SH_SEASNAKE;
        child.HeurParams = ComputeHeurParams(child);
        TMove a[kMoveListCapacity];
        const TSeaSnakeCandidates res = GenerateWhiteCandidateMoves(child, a);
        EXPECT_EQ(res.m_bMate, 0) << c.szName;
        if (c.nCount >= 0) {
            EXPECT_EQ(res.m_nCount, c.nCount) << c.szName;
        } else {
            EXPECT_GE(res.m_nCount, 1) << c.szName;
        }
        for (int i = 0; i < res.m_nCount; ++i) EXPECT_EQ(a[i].m_to, Sq("b1")) << c.szName;
    }
}

TEST(SeaSnakeCandidates, KeeperBishopStepsAlongTheKingsWalk) {
    // The bishop on b2 pins the rook g7; with the king to walk e1-e2-e3-e4-e5, the square after
    // e1 needs the bishop on c3. Away from the walk's end no probe runs: the step is the list.
    TRoot r("7k/6r1/b7/8/8/8/1B6/4K3 w - -", 21);
    r.Record() = Pair("a6", "b7", BLACK_BISHOP);
    r.Record().m_PinnedRookSquare = Sq("g7");
    r.Record().m_KeeperSquare = Sq("b2");
    TSearchStatePlain& td = ThreadState(r.m_node);
    const char* aRoute[] = {"e1", "e2", "e3", "e4", "e5"};
    td.m_nSeaSnakeRoute = 0;
    for (const char* sz : aRoute) {
        td.m_aSeaSnakeRouteKeepers[td.m_nSeaSnakeRoute].Clear();
        td.m_aucSeaSnakeRoute[td.m_nSeaSnakeRoute++] = Sq(sz);
    }
    td.m_aSeaSnakeRouteKeepers[1].Add(Sq("c3"));
    r.m_node.Heur = SH_SEASNAKE;
    r.m_node.HeurParams = ComputeHeurParams(r.m_node);
    TMove a[kMoveListCapacity];
    const TSeaSnakeCandidates c = GenerateWhiteCandidateMoves(r.m_node, a);
    ASSERT_EQ(c.m_nCount, 1);
    EXPECT_EQ(c.m_bMate, 0);
    EXPECT_EQ(a[0].m_from, Sq("b2"));
    EXPECT_EQ(a[0].m_to, Sq("c3"));
    // Two keeper squares for the next step: no single bishop move is forced.
    td.m_aSeaSnakeRouteKeepers[1].Add(Sq("d4"));
    const TSeaSnakeCandidates wide = GenerateWhiteCandidateMoves(r.m_node, a);
    EXPECT_FALSE(wide.m_nCount == 1 && a[0].m_from == Sq("b2"));
}

}  // namespace
}  // namespace tarnwick
