// The king's walk over its island under the sea snake: the distance tables, the choice between
// walking on and losing a tempo, the candidate list at the root, and the moves against the
// shuttling piece below it.
#include "engine/heuristics/seasnake/island_candidates.h"
#include "engine/heuristics/seasnake/sea_snake_position_island.h"

#include <gtest/gtest.h>

#include <utility>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/sea_snake_candidates.h"
#include "engine/heuristics/seasnake/sea_snake_detection.h"
#include "engine/heuristics/seasnake/island_king_square.h"
#include "engine/heuristics/seasnake/sea_snake_island.h"
#include "engine/heuristics/seasnake/sea_snake_pendulum.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/heuristics/positions/sea_snake_zugzwang.h"
#include "engine/state/move_lists.h"
#include "problem/chess_problem.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using test_heuristics::TSearchRoot;

int Sq(const char* sz) { return int(String2Square(sz)); }

std::string Name(const TMove& m) { return SquareToString(m.m_from) + SquareToString(m.m_to); }

// The bishop on b8 shuttles to a7; the White king has to reach a6.
constexpr const char* kBishopPair = "1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 w - -";

TEST(IslandTables, DistancesFollowTheOpenSquaresAndReachTheKingsOwnSquare) {
    // A wall on the d-file with one gap on d1: the way round is long.
    std::array<std::int8_t, 64> aIsland{};
    aIsland.fill(1);
    for (int r = 1; r < 8; ++r) aIsland[std::size_t(3 + 8 * r)] = 0;
    aIsland[std::size_t(Sq("h8"))] = 0;  // closed: known only through its neighbours
    const TIslandTables t = BuildIslandTables(aIsland, Sq("a8"));
    EXPECT_EQ(t.m_aDistance[std::size_t(Sq("a8"))], 0);
    EXPECT_EQ(t.m_aDistance[std::size_t(Sq("c5"))], 3);
    EXPECT_EQ(t.m_aDistance[std::size_t(Sq("e8"))], 7 + 7);  // down to d1 and up again
    EXPECT_EQ(t.m_aDistance[std::size_t(Sq("d5"))], 3);      // a wall square beside the region
    EXPECT_EQ(t.m_aDistance[std::size_t(Sq("h8"))], t.m_aDistance[std::size_t(Sq("g7"))] + 1);
    EXPECT_EQ(t.m_aStep[std::size_t(Sq("a8"))], 255);
    // Every step goes one square nearer.
    for (int s = 0; s < 64; ++s) {
        const int nStep = t.m_aStep[std::size_t(s)];
        if (nStep == 255) continue;
        EXPECT_EQ(KingDistance(s, nStep), 1) << SquareToString(s);
        EXPECT_EQ(t.m_aDistance[std::size_t(nStep)] + 1, t.m_aDistance[std::size_t(s)]) << SquareToString(s);
    }
    EXPECT_EQ(IslandDistance(Sq("c1"), Sq("e1"), aIsland), 2);
    EXPECT_EQ(IslandDistance(Sq("c8"), Sq("e8"), aIsland), 14);
    aIsland[std::size_t(Sq("d1"))] = 0;
    EXPECT_EQ(IslandDistance(Sq("c1"), Sq("e1"), aIsland), 255);
}

// A square of the route cache lets the king step only where its entry says: c6 is open only
// because the king's step to d7 wins from there, so its way to a8 leads through d7.
TEST(IslandTables, TheRouteCacheRestrictsTheKingsNextSteps) {
    std::array<std::int8_t, 64> aIsland{};
    aIsland.fill(1);
    TSquareList onlyD7;
    onlyD7.Add(std::uint8_t(Sq("d7")));
    const TIslandRoutes routes{{std::uint8_t(Sq("c6")), onlyD7}};
    const TIslandTables plain = BuildIslandTables(aIsland, Sq("a8"));
    const TIslandTables t = BuildIslandTables(aIsland, Sq("a8"), &routes);
    EXPECT_EQ(plain.m_aDistance[std::size_t(Sq("c6"))], 2);
    EXPECT_EQ(plain.m_aStep[std::size_t(Sq("c6"))], Sq("b7"));
    EXPECT_EQ(t.m_aDistance[std::size_t(Sq("c6"))], t.m_aDistance[std::size_t(Sq("d7"))] + 1);
    EXPECT_EQ(t.m_aDistance[std::size_t(Sq("c6"))], 4);
    EXPECT_EQ(t.m_aStep[std::size_t(Sq("c6"))], Sq("d7"));
    EXPECT_EQ(t.m_pRoutes, &routes);
    // Squares without an entry keep their shortest way.
    EXPECT_EQ(t.m_aDistance[std::size_t(Sq("b6"))], 2);
    EXPECT_EQ(t.m_aDistance[std::size_t(Sq("d5"))], 4);  // round c6: through c5 or d6
    // An entry that lists no square on the way leaves the square without a distance.
    TSquareList onlyOff;
    onlyOff.Add(std::uint8_t(Sq("h1")));
    const TIslandRoutes cut{{std::uint8_t(Sq("c6")), onlyOff}};
    const TIslandTables c = BuildIslandTables(aIsland, Sq("a8"), &cut);
    EXPECT_EQ(c.m_aDistance[std::size_t(Sq("c6"))], -1);
    EXPECT_EQ(c.m_aStep[std::size_t(Sq("c6"))], 255);
}

TEST(IslandStep, ThePlyParityDecidesWhetherTheKingLosesATempo) {
    TSearchRoot root(kBishopPair, 29);
    ApplySeaSnakeDetection(root.m_node);
    const TSeaSnakeState record = root.Td().m_SeaSnake;
    ASSERT_EQ(record.m_TargetSquare, Sq("a6"));
    ASSERT_EQ(record.m_SecondSquare, Sq("a7"));
    ASSERT_TRUE(root.Td().m_bSeaSnakeIslandSet);
    const TIslandTables t = BuildIslandTables(root.Td().m_aSeaSnakeIsland, record.m_TargetSquare);

    struct TCase {
        const char* m_szFen;
        int m_nPlies;
        int m_nTempo;
        int m_nStep;  // -1: any neighbour of the king
    };
    const TCase kCases[] = {
        // Two steps from a6 with 29 plies to go: the walk arrives a move early.
        {kBishopPair, 29, 1, -1},
        {kBishopPair, 27, 1, -1},
        // Three steps: straight on, over b4.
        {"1b2k3/8/3P1P2/2P5/8/2K5/5P2/8 w - -", 29, 0, Sq("b4")},
        // The piece stands in front and the king on the approach square: onto the piece's square.
        {"4k3/b7/K2P1P2/2P5/8/8/5P2/8 w - -", 29, 0, Sq("a7")},
    };
    for (const TCase& c : kCases) {
        TSearchRoot r(c.m_szFen, c.m_nPlies);
        bool bPawn = false;
        std::uint8_t nStep = 255;
        const int nTempo = ChooseIslandStep(r.m_node, record, &t, FindSeaSnakePieceSquare(r.m_node, record), bPawn, nStep);
        EXPECT_EQ(nTempo, c.m_nTempo) << c.m_szFen << " " << c.m_nPlies;
        if (c.m_nStep >= 0) {
            EXPECT_EQ(nStep, c.m_nStep) << c.m_szFen;
        } else {
            ASSERT_LT(nStep, 64) << c.m_szFen;
            EXPECT_EQ(KingDistance(nStep, r.m_node.WhiteKingSquare()), 1) << c.m_szFen;
            EXPECT_GE(t.m_aIsland[nStep], 1) << c.m_szFen;
        }
    }
}

// A Black pawn that can still push into the island's route: three steps from a6 the walk would go
// straight on over b4, but with the pawn beside the king's route a tempo is lost on a triangle
// instead, and with the pawn away from it the king heads for the pawn first; with the pendulum
// check flag set the parity decides again.
TEST(IslandStep, ABlackPawnByTheRouteMakesATempoWalk) {
    TSearchRoot root(kBishopPair, 29);
    ApplySeaSnakeDetection(root.m_node);
    const TSeaSnakeState record = root.Td().m_SeaSnake;
    const TIslandTables t = BuildIslandTables(root.Td().m_aSeaSnakeIsland, record.m_TargetSquare);
    ASSERT_GE(t.m_aIsland[std::size_t(Sq("a4"))], 1);
    ASSERT_GE(t.m_aIsland[std::size_t(Sq("g4"))], 1);
    struct TCase {
        const char* szWhy;
        const char* szFen;
        const char* szRoute;  // the island's route, squares of two characters
        bool bPendulumCheck;
        int nTempo;
        int nStep;  // -1: a neighbour of the king nearer g4; -2: any neighbour on the island
    };
    const TCase kCases[] = {
        {"no pawn by the route", "1b2k3/8/3P1P2/2P5/p7/2K5/5P2/8 w - -", "", false, 0, Sq("b4")},
        {"the a4 pawn by the king's route", "1b2k3/8/3P1P2/2P5/p7/2K5/5P2/8 w - -", "b4a5a6", false, 1, -2},
        {"the pendulum check flag", "1b2k3/8/3P1P2/2P5/p7/2K5/5P2/8 w - -", "b4a5a6", true, 0, Sq("b4")},
        {"the g4 pawn away from it", "1b2k3/8/3P1P2/2P5/6p1/2K5/5P2/8 w - -", "f4", false, 1, -1},
    };
    for (const TCase& c : kCases) {
        TSearchRoot r(c.szFen, 29);
        TSearchStatePlain& td = r.Td();
        td.m_nSeaSnakeIslandRoute = 0;
        for (const char* p = c.szRoute; *p; p += 2)
            td.m_aucSeaSnakeIslandRoute[td.m_nSeaSnakeIslandRoute++] = std::uint8_t(Sq(std::string(p, 2).c_str()));
        td.m_bSeaSnakePendulumCheck = c.bPendulumCheck ? 1 : 0;
        bool bPawn = false;
        std::uint8_t nStep = 255;
        const int nTempo = ChooseIslandStep(r.m_node, record, &t, FindSeaSnakePieceSquare(r.m_node, record), bPawn, nStep);
        EXPECT_EQ(nTempo, c.nTempo) << c.szWhy;
        const int nKing = r.m_node.WhiteKingSquare();
        if (c.nStep >= 0) {
            EXPECT_EQ(nStep, c.nStep) << c.szWhy;
        } else {
            ASSERT_LT(nStep, 64) << c.szWhy;
            EXPECT_EQ(KingDistance(nStep, nKing), 1) << c.szWhy;
            if (c.nStep == -1) {
                EXPECT_LT(KingDistance(nStep, Sq("g4")), KingDistance(nKing, Sq("g4"))) << c.szWhy;
            }
        }
    }
}

// Losing a tempo, the king's route to c6 takes the second square that leaves Black no check: from
// c2 over c3 the d-pawn could check on d4, over d3 it cannot. With c4 a square a tempo route must
// not cross the king walks on by that square.
TEST(IslandStep, TheRoutesSecondSquareLeavesBlackNoCheck) {
    std::array<std::int8_t, 64> aIsland{};
    aIsland.fill(1);
    aIsland[std::size_t(Sq("b3"))] = 0;
    aIsland[std::size_t(Sq("b4"))] = 0;
    aIsland[std::size_t(Sq("c4"))] = 2;
    const TIslandTables t = BuildIslandTables(aIsland, Sq("c6"));
    ASSERT_EQ(t.m_aStep[std::size_t(Sq("c2"))], Sq("c3"));
    ASSERT_EQ(t.m_aStep[std::size_t(Sq("c3"))], Sq("c4"));
    TSeaSnakeState record;
    record.m_TargetSquare = std::uint8_t(Sq("c6"));
    for (const auto& [szFen, nStep] : {std::pair{"7k/8/8/3p4/8/8/2K5/8 w - -", Sq("d3")},
                                       std::pair{"7k/8/8/8/8/8/2K5/8 w - -", Sq("c3")}}) {
        TSearchRoot r(szFen, 29);
        const TChessboard before = r.m_node;
        bool bPawn = false;
        std::uint8_t nGot = 255;
        EXPECT_EQ(ChooseIslandStep(r.m_node, record, &t, 255, bPawn, nGot), 0) << szFen;
        EXPECT_EQ(nGot, nStep) << szFen;
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0) << szFen;
    }
}

TEST(IslandCandidates, TheRootListIsTheKingsWalkWithTheStepFirst) {
    TSearchRoot r(kBishopPair, 29);
    ApplySeaSnakeDetection(r.m_node);
    ASSERT_NE(r.m_node.Heur & SH_SEASNAKE, 0u);
    TMove a[256];
    const TSeaSnakeCandidates c = GenerateWhiteCandidateMoves(r.m_node, a);
    EXPECT_EQ(c.m_bMate, 0);
    EXPECT_NE(r.m_node.Heur & SH_SEASNAKE, 0u) << "the walk keeps the heuristic on";

    // Exactly the legal king moves (the position has no blocked pawns on the island).
    TMove aKing[64];
    const int nKing = FilterLegalWhiteMoves(r.m_node, aKing, GenerateWhiteManMoves(r.m_node, Sq("c4"), aKing));
    std::set<std::string> want, got;
    for (int i = 0; i < nKing; ++i) want.insert(Name(aKing[i]));
    for (int i = 0; i < c.m_nCount; ++i) got.insert(Name(a[i]));
    EXPECT_EQ(got, want);
    // Sorted best first, and the king's chosen step leads.
    for (int i = 1; i < c.m_nCount; ++i) EXPECT_LE(std::int8_t(a[i - 1].m_score), std::int8_t(a[i].m_score));
    const TIslandTables t = BuildIslandTables(r.Td().m_aSeaSnakeIsland, r.Td().m_SeaSnake.m_TargetSquare);
    bool bPawn = false;
    std::uint8_t nStep = 255;
    (void)ChooseIslandStep(r.m_node, r.Td().m_SeaSnake, &t, Sq("b8"), bPawn, nStep);
    ASSERT_GT(c.m_nCount, 0);
    EXPECT_EQ(a[0].m_to, nStep);

    // A switch is acted on between first moves only: the walk is listed as before. A stop for
    // the thread leaves nothing to search and marks the thread interrupted, so that the empty
    // list is no verdict.
    TChessProblem problem;
    r.m_node.m_pProblem = &problem;
    ASSERT_TRUE(problem.Run().m_RunControl.TrySetRunState(RunState::Switch, kAllThreads));
    TMove aSwitch[kMoveListCapacity];
    const TSeaSnakeCandidates underSwitch = GenerateWhiteCandidateMoves(r.m_node, aSwitch);
    std::set<std::string> switched;
    for (int i = 0; i < underSwitch.m_nCount; ++i) switched.insert(Name(aSwitch[i]));
    EXPECT_EQ(switched, want);
    EXPECT_EQ(r.Td().m_bSearchInterrupted, 0);
    ASSERT_TRUE(problem.Run().m_RunControl.TrySetRunState(RunState::Stop, kAllThreads));
    EXPECT_EQ(GenerateWhiteCandidateMoves(r.m_node, a).m_nCount, 0);
    EXPECT_EQ(r.Td().m_bSearchInterrupted, 1);
    r.Td().m_bSearchInterrupted = 0;
    r.m_node.m_pProblem = nullptr;
}

// A White man with guard duties adds the moves that keep them to the king's walk (without duties
// the list is the king's moves alone, see above): the pawn c5 that alone keeps the Black king off
// d7 steps to c6, from where it still covers d7; the pawn f2 has no duty and stays.
TEST(IslandCandidates, TheGuardsMovesThatKeepTheirDutiesJoinTheWalk) {
    {
        TSearchRoot r(kBishopPair, 29);
        TChessProblem problem;
        r.m_node.m_pProblem = &problem;
        ApplySeaSnakeDetection(r.m_node);
        ASSERT_NE(r.m_node.Heur & SH_SEASNAKE, 0u);
        TSquareList d7;
        d7.Add(std::uint8_t(Sq("d7")));
        problem.m_SeaSnakeGuardDuties[std::uint8_t(Sq("c5"))][std::uint8_t(Sq("e8"))] = d7;
        TMove a[256];
        const TSeaSnakeCandidates c = GenerateWhiteCandidateMoves(r.m_node, a);
        std::set<std::string> got;
        for (int i = 0; i < c.m_nCount; ++i) got.insert(Name(a[i]));
        EXPECT_EQ(got.count("C5C6"), 1u);
        EXPECT_EQ(got.count("F2F3") + got.count("F2F4"), 0u);
        r.m_node.m_pProblem = nullptr;
    }
}

// Without an island the walk is ordered over the squares Black does not attack on which the king
// can stand: with Black's king shut in every such square keeps the island's lead (-20); with the
// Black king free no square holds, and none has it.
TEST(IslandCandidates, WithoutAnIslandTheKingsSquaresAreJudgedByTheReplyTest) {
    for (const bool bShutIn : {true, false}) {
        TSearchRoot r(bShutIn ? "7k/7P/5PP1/8/3K4/8/8/8 w - -" : "k7/8/8/8/3K4/8/8/8 w - -", 29);
        TSeaSnakeState record;
        record.m_TargetSquare = std::uint8_t(Sq("h1"));
        TMove a[kMoveListCapacity];
        const int n = GenerateIslandCandidates(r.m_node, record, 255, nullptr, 0, a);
        ASSERT_EQ(n, 8) << bShutIn;
        for (int i = 0; i < n; ++i) {
            const int nToTarget = KingDistance(a[i].m_to, Sq("h1"));
            EXPECT_EQ(std::int8_t(a[i].m_score), 9 * nToTarget - (bShutIn ? 20 : 0)) << Name(a[i]) << " " << bShutIn;
        }
    }
}

TEST(PendulumCapture, WhoMayTakeTheShuttlingPiece) {
    struct TCase {
        const char* m_szFen;
        const char* m_szPiece;
        const char* m_szAttacker;
        bool m_bGuard;
        bool m_bUseful;
    };
    const TCase kCases[] = {
        {"4k3/b7/8/8/8/8/8/R1K5 w - -", "a7", "a1", false, true},
        {"4k3/b7/8/8/8/8/8/R1K5 w - -", "a7", "a1", true, false},   // a guard stays at its post
        {"8/3bk3/8/8/8/8/8/R2RK3 w - -", "d7", "d1", false, false},  // next to the Black king
        {"4k3/b7/1K6/8/8/8/8/8 w - -", "a7", "b6", false, true},
        {"2n1k3/b7/1K6/8/8/8/8/8 w - -", "a7", "b6", false, false},  // covered by the knight
        // A guarding rook on the king's file may take the one man between.
        {"4k3/8/8/4b3/8/8/8/K3R3 w - -", "e5", "e1", true, true},
        {"4k3/4p3/8/4b3/8/8/8/K3R3 w - -", "e5", "e1", true, false},
    };
    for (const TCase& c : kCases) {
        const TChessboard node = testing_oracle::FromFen(c.m_szFen, 15);
        TSquareList guards;
        if (c.m_bGuard) guards.Add(std::uint8_t(Sq(c.m_szAttacker)));
        EXPECT_EQ(IsPendulumCaptureUseful(node, Sq(c.m_szPiece), Sq(c.m_szAttacker), guards), c.m_bUseful)
            << c.m_szFen << " " << c.m_szAttacker;
    }
    TChessboard node = testing_oracle::FromFen("4k3/b7/1K6/8/8/8/8/R7 w - -", 15);
    TMove a[256];
    const int n = GeneratePendulumCaptures(node, Sq("a7"), TSquareList{}, a);
    std::set<std::string> got;
    for (int i = 0; i < n; ++i) got.insert(Name(a[i]));
    EXPECT_EQ(got, (std::set<std::string>{"A1A7", "B6A7"}));
}

TEST(CheckingPieceReturn, TheRookGoesBackOnlyAfterACapturingCheckAndAKingStep) {
    struct TCase {
        const char* m_szGrand;
        const char* m_szParent;
        const char* m_szNode;
        const char* m_szWhite;
        const char* m_szBlack;
        bool m_bSeaSnake;
        bool m_bReturn;
    };
    const TCase kCases[] = {
        {"3k4/8/8/3n4/8/8/8/K2R4 w - -", "3k4/8/8/3R4/8/8/8/K7 b - -", "8/4k3/8/3R4/8/8/8/K7 w - -", "d1d5", "d8e7",
         true, true},
        // The grandparent was not under the sea snake.
        {"3k4/8/8/3n4/8/8/8/K2R4 w - -", "3k4/8/8/3R4/8/8/8/K7 b - -", "8/4k3/8/3R4/8/8/8/K7 w - -", "d1d5", "d8e7",
         false, false},
        // The check took nothing.
        {"3k4/8/8/8/8/8/8/K2R4 w - -", "3k4/8/8/3R4/8/8/8/K7 b - -", "8/4k3/8/3R4/8/8/8/K7 w - -", "d1d5", "d8e7",
         true, false},
        // Black did not answer with a king step.
        {"3k4/8/8/3n4/8/8/6b1/K2R4 w - -", "3k4/8/8/3R4/8/8/6b1/K7 b - -", "3k4/8/8/3b4/8/8/8/K7 w - -", "d1d5",
         "g2d5", true, false},
    };
    auto MoveOf = [](const char* sz) {
        return TMove{std::uint8_t(String2Square(std::string(sz, 2).c_str())),
                     std::uint8_t(String2Square(std::string(sz + 2, 2).c_str())), 0, 0};
    };
    for (const TCase& c : kCases) {
        TChessboard grand = testing_oracle::FromFen(c.m_szGrand, 17);
        TChessboard parent = testing_oracle::FromFen(c.m_szParent, 16);
        TChessboard node = testing_oracle::FromFen(c.m_szNode, 15);
        if (c.m_bSeaSnake) grand.Heur |= SH_SEASNAKE;
        parent.m_pParent = &grand;
        node.m_pParent = &parent;
        parent.m_lastMove = MoveOf(c.m_szWhite);
        node.m_lastMove = MoveOf(c.m_szBlack);
        TMove a[4];
        const int n = GenerateCheckingPieceReturn(node, a);
        ASSERT_EQ(n, c.m_bReturn ? 1 : 0) << c.m_szNode;
        if (n == 1) {
            EXPECT_EQ(Name(a[0]), "D5D1");
            EXPECT_EQ(a[0].m_score, 1);
        }
    }
}

TEST(WinningCaptures, OnlyCapturesAfterWhichEveryReplyIsMatedJoin) {
    struct TCase {
        const char* m_szParent;
        const char* m_szNode;
        const char* m_szBlack;
        std::set<std::string> m_want;
    };
    const TCase kCases[] = {
        // The rook came to a7: the queen takes it with mate; the king may not take it.
        {"k7/8/1K6/8/8/8/r7/Q7 b - -", "k7/r7/1K6/8/8/8/8/Q7 w - -", "a2a7", {"A1A7"}},
        // Far from the White king the rook is taken with no mate to follow.
        {"k7/8/8/8/8/8/r7/Q3K3 b - -", "k7/8/8/8/8/r7/8/Q3K3 w - -", "a2a3", {}},
        // A pawn move asks for nothing.
        {"k7/1p6/8/1K6/8/8/8/Q7 b - -", "k7/8/1p6/1K6/8/8/8/Q7 w - -", "b7b6", {}},
    };
    for (const TCase& c : kCases) {
        TChessboard parent = testing_oracle::FromFen(c.m_szParent, 16);
        TSearchRoot r(c.m_szNode, 15);
        r.m_node.m_nRootMoves = 16;
        r.m_node.m_pParent = &parent;
        r.m_node.m_lastMove = TMove{std::uint8_t(String2Square(std::string(c.m_szBlack, 2).c_str())),
                                    std::uint8_t(String2Square(std::string(c.m_szBlack + 2, 2).c_str())), 0, 0};
        TMove a[64];
        const int n = GenerateWinningCaptures(r.m_node, TSeaSnakeState{}, a);
        std::set<std::string> got;
        for (int i = 0; i < n; ++i) got.insert(Name(a[i]));
        EXPECT_EQ(got, c.m_want) << c.m_szNode;
        r.m_node.m_pParent = nullptr;
    }
}

TEST(IslandCandidates, AFrozenManThatMovesIsTakenOrTheHeuristicEnds) {
    struct TCase {
        const char* m_szFen;
        const char* m_szBlack;
        std::set<std::string> m_want;  // empty: the pattern is given up, every White move
    };
    const TCase kCases[] = {
        {"4k2b/8/8/8/1p6/2K5/8/8 w - -", "b5b4", {"C3B4"}},
        {"4k2b/8/8/8/1p6/8/8/6K1 w - -", "b5b4", {}},
    };
    for (const TCase& c : kCases) {
        const TChessboard parent = testing_oracle::FromFen(c.m_szFen, 30);
        TSearchRoot r(c.m_szFen, 29);
        r.m_node.m_nRootMoves = 30;
        r.m_node.m_pParent = const_cast<TChessboard*>(&parent);
        r.m_node.m_lastMove = TMove{std::uint8_t(String2Square(std::string(c.m_szBlack, 2).c_str())),
                                    std::uint8_t(String2Square(std::string(c.m_szBlack + 2, 2).c_str())), 0, 0};
        TSeaSnakeState& record = r.Td().m_SeaSnake;
        record.m_FirstSquare = std::uint8_t(Sq("h8"));
        record.m_SecondSquare = std::uint8_t(Sq("g7"));
        record.m_ManCode = BLACK_BISHOP;
        r.Td().m_SeaSnakeListedMen.Add(std::uint8_t(Sq("b5")));
        r.m_node.Heur = SH_SEASNAKE;
        TMove a[kMoveListCapacity];
        const TSeaSnakeCandidates res = GenerateWhiteCandidateMoves(r.m_node, a);
        std::set<std::string> got;
        for (int i = 0; i < res.m_nCount; ++i) got.insert(Name(a[i]));
        if (c.m_want.empty()) {
            EXPECT_EQ(r.m_node.Heur & SH_SEASNAKE, 0u) << c.m_szFen;
            EXPECT_EQ(res.m_nCount, 5) << c.m_szFen;  // the king's five moves on g1
        } else {
            EXPECT_NE(r.m_node.Heur & SH_SEASNAKE, 0u) << c.m_szFen;
            EXPECT_EQ(got, c.m_want) << c.m_szFen;
        }
        r.m_node.m_pParent = nullptr;
    }
}

TEST(FileAboveContested, BlackMenOnTheFileAndAttackersOutsideTheFrozenList) {
    struct TCase {
        const char* m_szFen;
        const char* m_szFrozen;   // nullptr: none
        const char* m_szLeftOut;  // nullptr: none
        bool m_bContested;
        const char* m_szWhy;
    };
    const TCase kCases[] = {
        {"8/8/8/8/8/8/3P3k/4K3 w - -", nullptr, nullptr, false, "an open file"},
        {"4k3/8/8/8/8/8/3P4/4K3 w - -", nullptr, nullptr, true, "the Black king covers d7 and d8"},
        {"8/8/8/r7/8/8/3P3k/4K3 w - -", nullptr, nullptr, true, "the rook covers d5"},
        {"8/8/8/r7/8/8/3P3k/4K3 w - -", "a5", nullptr, false, "the rook is frozen"},
        {"8/8/8/r7/8/8/3P3k/4K3 w - -", nullptr, "a5", false, "the rook is left out"},
        {"8/8/8/8/8/3p4/3P3k/4K3 w - -", nullptr, nullptr, false, "a man on the next square does not count"},
        {"8/8/8/3p4/8/8/3P3k/4K3 w - -", nullptr, nullptr, true, "a man further up does"},
    };
    for (const TCase& c : kCases) {
        TSearchRoot r(c.m_szFen, 15);
        if (c.m_szFrozen) r.Td().m_SeaSnakePieceList.Add(std::uint8_t(Sq(c.m_szFrozen)));
        EXPECT_EQ(IsFileAboveContestedByBlack(r.m_node, 3, 1, c.m_szLeftOut ? Sq(c.m_szLeftOut) : 255), c.m_bContested)
            << c.m_szWhy;
    }
}

TEST(IslandCandidates, TheBlackKingLeavingThePawnPairEndsTheHeuristic) {
    for (const bool bPairFlag : {true, false}) {
        const TChessboard parent = testing_oracle::FromFen("4k3/8/3P1P2/8/8/8/8/4K3 b - -", 30);
        TSearchRoot r("3k4/8/3P1P2/8/8/8/8/4K3 w - -", 29);
        r.m_node.m_nRootMoves = 30;
        r.m_node.m_pParent = const_cast<TChessboard*>(&parent);
        r.m_node.m_lastMove = TMove{std::uint8_t(Sq("e8")), std::uint8_t(Sq("d8")), 0, 0};
        TSeaSnakeState& record = r.Td().m_SeaSnake;
        record.m_FirstSquare = std::uint8_t(Sq("h8"));
        record.m_SecondSquare = std::uint8_t(Sq("g7"));
        record.m_ManCode = BLACK_BISHOP;
        record.m_bEdgeRulesLifted = bPairFlag ? 1 : 0;
        r.m_node.Heur = SH_SEASNAKE;
        // The king's island of this position: every square open.
        std::array<std::int8_t, 64> aOpen;
        aOpen.fill(1);
        const TSeaSnakeSquares squares = IslandKeySquares(record);
        IslandAnalyses(r.m_node).Store(r.m_node, aOpen, record.m_FirstSquare, record.m_SecondSquare,
                                       record.m_TargetSquare, TAnalysisMap{}, &squares);
        TChessboard copy = r.m_node;
        TMove all[kMoveListCapacity];
        const int nAll = GenerateAllWhiteMoves(copy, all);
        TMove a[kMoveListCapacity];
        const TSeaSnakeCandidates res = GenerateWhiteCandidateMoves(r.m_node, a);
        if (bPairFlag) {
            EXPECT_EQ(r.m_node.Heur & SH_SEASNAKE, 0u);
            EXPECT_EQ(res.m_nCount, nAll);
        } else {
            // Without the pair in the record the king walks on: its moves only.
            EXPECT_NE(r.m_node.Heur & SH_SEASNAKE, 0u);
            EXPECT_LT(res.m_nCount, nAll);
            for (int i = 0; i < res.m_nCount; ++i) EXPECT_EQ(a[i].m_from, Sq("e1"));
        }
        r.m_node.m_pParent = nullptr;
    }
}

// Below the root with no island known for the position (nor for the one two plies up) and the
// White king not in check, the pattern is over: far from the horizon no candidates, only what a
// probe proves; near it every White move. The sea snake is off for good either way.
TEST(IslandCandidates, NoIslandBelowTheRootGivesThePatternUp) {
    for (const int nPlies : {29, 13}) {
        const TChessboard parent = testing_oracle::FromFen("4k3/8/3P1P2/8/8/8/8/4K3 b - -", nPlies + 1);
        TSearchRoot r("3k4/8/3P1P2/8/8/8/8/4K3 w - -", nPlies);
        r.m_node.m_nRootMoves = std::uint16_t(nPlies + 1);
        r.m_node.m_pParent = const_cast<TChessboard*>(&parent);
        r.m_node.m_lastMove = TMove{std::uint8_t(Sq("e8")), std::uint8_t(Sq("d8")), 0, 0};
        TSeaSnakeState& record = r.Td().m_SeaSnake;
        record.m_FirstSquare = std::uint8_t(Sq("h8"));
        record.m_SecondSquare = std::uint8_t(Sq("g7"));
        record.m_ManCode = BLACK_BISHOP;
        r.m_node.Heur = SH_SEASNAKE;
        TChessboard copy = r.m_node;
        TMove all[kMoveListCapacity];
        const int nAll = GenerateAllWhiteMoves(copy, all);
        TMove a[kMoveListCapacity];
        const TSeaSnakeCandidates res = GenerateWhiteCandidateMoves(r.m_node, a);
        EXPECT_EQ(r.m_node.Heur & SH_SEASNAKE, 0u) << nPlies;
        EXPECT_EQ(res.m_nCount, nPlies > 13 ? 0 : nAll) << nPlies;
        EXPECT_EQ(res.m_bMate, 0) << nPlies;  // two pawns need more than seven moves here
        r.m_node.m_pParent = nullptr;
    }
}

TEST(PieceZugzwang, ABlackPieceMoveThatEscapesAMateInTwo) {
    struct TCase {
        const char* m_szFen;
        int m_nWant;
        const char* m_szWhy;
    };
    const TCase kCases[] = {
        {"7k/7P/6K1/8/8/8/p7/8 w - -", 0, "the king cannot move and pawns do not count"},
        {"7k/7P/6K1/8/8/8/8/r7 w - -", 1, "the rook moves freely"},
        {"7k/7P/6K1/8/8/8/8/r7 b - -", 1, "Black to move: no pass first"},
        // White in check: after the pass every legal piece move counts.
        {"7k/8/8/8/8/8/8/r3K3 w - -", 1, "the checking rook answers at once"},
    };
    for (const TCase& c : kCases) {
        TSearchRoot r(c.m_szFen, c.m_szFen[std::strlen(c.m_szFen) - 5] == 'w' ? 15 : 14);
        const TChessboard before = r.m_node;
        EXPECT_EQ(HasBlackPieceMoveAvoidingMateInTwo(r.m_node), c.m_nWant) << c.m_szWhy;
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0) << c.m_szWhy;
    }
}

// Below the root the king takes the shuttling piece only where it can stand afterwards: on the
// square the king approaches (the record's second) Black is left without a move there; the
// piece's own square (the first) is no square for the king.
TEST(IslandCandidates, TheKingTakesTheShuttlingPieceOnlyWhereItCanStand) {
    const TChessboard parent = testing_oracle::FromFen("1b5k/7P/1K3PP1/8/8/8/8/8 b - -", 30);
    for (const bool bApproached : {true, false}) {
        TSearchRoot r("7k/b6P/1K3PP1/8/8/8/8/8 w - -", 29);
        r.m_node.m_nRootMoves = 30;
        r.m_node.m_pParent = const_cast<TChessboard*>(&parent);
        r.m_node.m_lastMove = TMove{std::uint8_t(Sq("b8")), std::uint8_t(Sq("a7")), 0, 0};
        r.Td().m_SeaSnake = bApproached ? test_heuristics::ShuttleRecord("b8", "a7", BLACK_BISHOP)
                                        : test_heuristics::ShuttleRecord("a7", "b8", BLACK_BISHOP);
        r.m_node.Heur = SH_SEASNAKE;
        TMove a[kMoveListCapacity];
        const TSeaSnakeCandidates res = GenerateWhiteCandidateMoves(r.m_node, a);
        std::set<std::string> got;
        for (int i = 0; i < res.m_nCount; ++i) got.insert(Name(a[i]));
        if (bApproached) {
            EXPECT_EQ(got, (std::set<std::string>{"B6A7"}));
        } else {
            EXPECT_EQ(got.count("B6A7"), 0u);
        }
        r.m_node.m_pParent = nullptr;
    }
}

TEST(IslandCandidates, TheShuttlingPieceGoneFromItsSquaresIsTaken) {
    const TChessboard parent = testing_oracle::FromFen("2b1k3/8/8/8/8/8/8/R3K3 b - -", 30);
    TSearchRoot r("4k3/8/b7/8/8/8/8/R3K3 w - -", 29);
    r.m_node.m_nRootMoves = 30;
    r.m_node.m_pParent = const_cast<TChessboard*>(&parent);
    r.m_node.m_lastMove = TMove{std::uint8_t(Sq("c8")), std::uint8_t(Sq("a6")), 0, 0};
    TSeaSnakeState& record = r.Td().m_SeaSnake;
    record.m_FirstSquare = std::uint8_t(Sq("c8"));
    record.m_SecondSquare = std::uint8_t(Sq("b7"));
    record.m_ManCode = BLACK_BISHOP;
    r.m_node.Heur = SH_SEASNAKE;
    TMove a[kMoveListCapacity];
    const TSeaSnakeCandidates res = GenerateWhiteCandidateMoves(r.m_node, a);
    EXPECT_EQ(r.m_node.Heur & SH_SEASNAKE, 0u);
    ASSERT_EQ(res.m_nCount, 1);
    EXPECT_EQ(Name(a[0]), "A1A6");
    r.m_node.m_pParent = nullptr;
}

TEST(ApproachByCapture, TheKingStandsWhereTheCaptureOfThePieceMates) {
    TSeaSnakeState record;
    record.m_FirstSquare = std::uint8_t(Sq("f8"));
    record.m_SecondSquare = std::uint8_t(Sq("e7"));
    record.m_ManCode = BLACK_BISHOP;
    struct TCase {
        const char* m_szFen;
        int m_nApproach;
    };
    const TCase kCases[] = {
        // Rf1xf8 mates wherever the king stands: its own square is the nearest.
        {"5b1k/6pp/8/8/8/3K4/8/5R2 w - -", Sq("d3")},
        // The bishop on its other square, e7, where nothing can take it, and f8 empty: no approach.
        {"7k/4b1pp/8/8/8/3K4/8/5R2 w - -", 255},
        // The king blocks the rook's file: nothing takes on either square.
        {"5b1k/6pp/8/8/8/5K2/8/5R2 w - -", 255},
        // With h7 free the king has to cover it: g6 is the only such square not attacked.
        {"5b1k/6p1/8/8/8/3K4/8/5R2 w - -", Sq("g6")},
    };
    for (const TCase& c : kCases) {
        TSearchRoot r(c.m_szFen, 15);
        const TChessboard before = r.m_node;
        EXPECT_EQ(FindApproachSquareByCapture(r.m_node, record), c.m_nApproach) << c.m_szFen;
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0) << c.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick
