// Recognising the sea snake: the gate tests, the state of the shuttling piece, the jobs of White's
// men, the island's approach square, the king-square reply test, and the solve under the
// heuristic keeping the keys.
#include "engine/heuristics/seasnake/sea_snake_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/predicates.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/heuristics/seasnake/island_king_square.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/heuristics/seasnake/pawn_reply_filter.h"
#include "engine/heuristics/seasnake/sea_snake_compute.h"
#include "engine/heuristics/seasnake/sea_snake_island.h"
#include "engine/heuristics/seasnake/sea_snake_plan.h"
#include "engine/heuristics/seasnake/sea_snake_probes.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "tests/engine/heuristics/search_root.h"
#include "tests/engine/heuristics/solve_with_detection.h"

namespace tarnwick {
namespace {

using test_heuristics::SolvedKeys;
using test_heuristics::TScopedDetection;

using test_heuristics::TSearchRoot;

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

// Positions where a Black bishop shuttles between two squares while White's pawn pair flanks the
// Black king: the record's two squares, the approach square the king has to reach next to them.
struct TFoundCase {
    const char* m_szFen;
    const char* m_szFirst;
    const char* m_szSecond;
    const char* m_szTarget;
};
const TFoundCase kFound[] = {
    {"1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 w - -", "b8", "a7", "a6"},
    {"1b2k3/8/3P1P2/1K2P3/8/8/8/8 w - -", "b8", "a7", "a6"},
    // The approach next to the bishop's own square swaps the two squares.
    {"3k4/b7/1PP1P3/2P5/4K3/8/8/8 w - -", "b8", "a7", "b7"},
    {"6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - -", "a7", "b8", "c7"},
    {"4k3/8/3P1P1P/4K3/8/5p2/5P2/7b w - -", "g2", "h1", "h2"},
};

// The guard duties as text: White man, Black man and the squares, in map order.
std::string DutiesText(const std::map<std::uint8_t, std::map<std::uint8_t, TSquareList>>& duties) {
    std::string s;
    for (const auto& [w, mine] : duties)
        for (const auto& [b, squares] : mine) {
            s += SquareToString(w) + ">" + SquareToString(b) + ":";
            for (const std::uint8_t q : squares) s += SquareToString(q);
            s += " ";
        }
    return s;
}

TEST(SeaSnakeDetection, FindsTheShuttlingBishopAndTheKingsApproach) {
    for (const TFoundCase& c : kFound) {
        TSearchRoot r(c.m_szFen, 15);
        const TChessboard before = r.m_node;
        const TSeaSnakeDetection d = DetectSeaSnake(r.m_node);
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0) << c.m_szFen;
        const TSeaSnakeState& s = d.m_record;
        ASSERT_FALSE(s.IsVoid()) << c.m_szFen;
        EXPECT_EQ(s.m_FirstSquare, Sq(c.m_szFirst)) << c.m_szFen;
        EXPECT_EQ(s.m_SecondSquare, Sq(c.m_szSecond)) << c.m_szFen;
        EXPECT_EQ(s.m_TargetSquare, Sq(c.m_szTarget)) << c.m_szFen;
        EXPECT_EQ(s.m_ManCode, BLACK_BISHOP);
        EXPECT_EQ(s.m_bEdgeRulesLifted, 1) << "White has only pawns, two of them beside the Black king";
        EXPECT_EQ(s.m_PinnedRookSquare, 255);
        EXPECT_FALSE(d.m_bRejected);
        // The bishop stands on one of its two squares, the approach square is next to one of them,
        // and the king's route from its turn-back square ends on the approach square.
        const std::uint8_t b = r.m_node.m_board[s.m_FirstSquare] == BLACK_BISHOP ? s.m_FirstSquare : s.m_SecondSquare;
        EXPECT_EQ(r.m_node.m_board[b], BLACK_BISHOP) << c.m_szFen;
        EXPECT_TRUE(KingDistance(s.m_TargetSquare, s.m_FirstSquare) == 1 || KingDistance(s.m_TargetSquare, s.m_SecondSquare) == 1);
        if (s.m_IslandStep < 64) {
            ASSERT_GT(d.m_island.RouteLength, 0) << c.m_szFen;
            EXPECT_EQ(d.m_island.Route[0], s.m_IslandStep);
            EXPECT_EQ(d.m_island.Route[std::size_t(d.m_island.RouteLength - 1)], s.m_TargetSquare);
            EXPECT_TRUE(d.m_island.IsOpen(s.m_TargetSquare));
        }
        EXPECT_FALSE(d.m_island.IsOpen(s.m_FirstSquare));
        EXPECT_FALSE(d.m_island.IsOpen(s.m_SecondSquare));
        // Stored, the guard duties replace those the problem held; their White men are followed.
        TChessProblem problem;
        problem.m_SeaSnakeGuardDuties[0][1] = TSquareList{};
        r.m_node.m_pProblem = &problem;
        ApplySeaSnakeDetection(r.m_node);
        EXPECT_EQ(DutiesText(problem.m_SeaSnakeGuardDuties), DutiesText(d.m_duties)) << c.m_szFen;
        EXPECT_EQ(problem.m_TrackedMen.size(), d.m_duties.size()) << c.m_szFen;
        r.m_node.m_pProblem = nullptr;
    }
}

// The island step completes a record only where the king has a square to reach: with a Black
// man defending the bishop's other square (a rook, a knight) no finder gives one and the record
// is voided; the bishop's capture is no approach either when nothing can take it.
TEST(SeaSnakeIsland, NoApproachSquareVoidsTheRecord) {
    const struct {
        const char* m_szFen;
        const char* m_szFirst;
        const char* m_szSecond;
        const char* m_szTarget;  // nullptr: the record is voided
    } aCases[] = {
        {"1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 w - -", "b8", "a7", "a6"},
        {"rb2k3/8/3P1P2/2P5/2K5/8/5P2/8 w - -", "b8", "a7", nullptr},
        {"1b2k3/2n5/3P1P2/2P5/2K5/8/5P2/8 w - -", "b8", "a7", nullptr},
        {"1b2k3/8/1r1P1P2/2P5/2K5/8/5P2/8 w - -", "b8", "a7", nullptr},
        {"7k/4b1pp/8/8/8/3K4/8/5R2 w - -", "f8", "e7", nullptr},
    };
    for (const auto& c : aCases) {
        TSearchRoot r(c.m_szFen, 15);
        TSeaSnakeState record;
        record.m_FirstSquare = Sq(c.m_szFirst);
        record.m_SecondSquare = Sq(c.m_szSecond);
        record.m_ManCode = BLACK_BISHOP;
        const TChessboard before = r.m_node;
        const TSquareList none;
        (void)BuildSeaSnakeIsland(r.m_node, record, none, none, none, nullptr);
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0) << c.m_szFen;
        if (c.m_szTarget == nullptr) {
            EXPECT_TRUE(record.IsVoid()) << c.m_szFen;
        } else {
            ASSERT_FALSE(record.IsVoid()) << c.m_szFen;
            EXPECT_EQ(record.m_TargetSquare, Sq(c.m_szTarget)) << c.m_szFen;
        }
    }
}

TEST(SeaSnakeDetection, GivesNoPatternWhereTheGateCloses) {
    const struct {
        const char* m_szFen;
        int m_nPlies;
        const char* m_szWhy;
    } aCases[] = {
        {"1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 w - -", 13, "fewer than fifteen plies"},
        {"4k3/8/8/8/8/8/r7/R3K2Q w - -", 29, "queens and rooks only"},
        {"1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 b - -", 28, "Black to move"},
        {"1b2k3/8/3P1P2/2P5/8/2K5/5P1p/8 w - -", 29, "a Black pawn runs to promotion"},
        {"1b2k3/8/3P1P2/2P5/2K5/8/5P2/b7 w - -", 29, "two shuttling bishops"},
        {"1b2k3/8/3P1P2/2P5/8/8/5P2/2K1r3 w - -", 29, "White in check"},
    };
    for (const auto& c : aCases) {
        TSearchRoot r(c.m_szFen, c.m_nPlies);
        EXPECT_TRUE(DetectSeaSnake(r.m_node).m_record.IsVoid()) << c.m_szWhy;
        ApplySeaSnakeDetection(r.m_node);
        EXPECT_EQ(r.m_node.Heur & SH_SEASNAKE, 0u) << c.m_szWhy;
        EXPECT_TRUE(r.Td().m_SeaSnake.IsVoid()) << c.m_szWhy;
    }
    TSearchRoot r("1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 w - -", 29);
    ApplySeaSnakeDetection(r.m_node);
    EXPECT_NE(r.m_node.Heur & SH_SEASNAKE, 0u);
    EXPECT_EQ(r.Td().m_SeaSnake.m_FirstSquare, Sq("b8"));
    EXPECT_EQ(r.Td().m_ucSeaSnakeTarget, r.Td().m_SeaSnake.m_TargetSquare);
}

// The king walk of the hinted problem (the knight on f3, the bishop shuttling g1-h2): the state
// sees the shuttle where the bishop's move does not lose, but nothing else of Black's can move and
// there is neither a pinned rook nor a pawn pair, so the detection gives no pattern, and with the
// bishop lifted Black would be stalemated besides. Neither the root nor the first-move search
// sets the sea snake; these positions are ordered by the problem's hints.
TEST(SeaSnakeDetection, TheHintedKingWalkIsNoPattern) {
    for (const char* szFen : {"8/8/8/8/8/3K1NpB/5pPb/5k1n w - -", "8/8/8/8/8/4KNpB/5pP1/5kbn w - -"}) {
        TSearchRoot r(szFen, 29);
        TSeaSnakeLists lists;
        const TSeaSnakeState s = ComputeSeaSnakeState(r.m_node, lists);
        ASSERT_FALSE(s.IsVoid()) << szFen;
        EXPECT_EQ(std::min(s.m_FirstSquare, s.m_SecondSquare), Sq("g1")) << szFen;
        EXPECT_EQ(std::max(s.m_FirstSquare, s.m_SecondSquare), Sq("h2")) << szFen;
        EXPECT_FALSE(HasMobileBlackPawn(r.m_node)) << szFen;
        EXPECT_EQ(CountMobileBlackOfficers(r.m_node), 1) << szFen;
        EXPECT_TRUE(IsBlackStalematedWithManLifted(r.m_node, s.m_FirstSquare)) << szFen;
        EXPECT_TRUE(DetectSeaSnake(r.m_node).m_record.IsVoid()) << szFen;
        ApplySeaSnakeDetection(r.m_node);
        EXPECT_EQ(r.m_node.Heur & SH_SEASNAKE, 0u) << szFen;
        EXPECT_EQ(r.Td().m_nSeaSnakeKeyMoves, 0) << szFen;
    }
}

TEST(SeaSnakeState, BlackToMoveIsReadAfterAPassAndNeverInCheck) {
    {
        TSearchRoot w("1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 w - -", 15);
        TSearchRoot b("1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 b - -", 16);
        TSeaSnakeLists lw, lb;
        const TSeaSnakeState sw = ComputeSeaSnakeState(w.m_node, lw);
        const TSeaSnakeState sb = ComputeSeaSnakeState(b.m_node, lb);
        EXPECT_EQ(sw.m_FirstSquare, Sq("b8"));
        EXPECT_EQ(sw.m_SecondSquare, Sq("a7"));
        EXPECT_EQ(sb.m_FirstSquare, sw.m_FirstSquare);
        EXPECT_EQ(sb.m_SecondSquare, sw.m_SecondSquare);
    }
    TSearchRoot c("1b2k3/8/3P1P2/2P5/2K5/8/4RP2/8 b - -", 16);
    TSeaSnakeLists l;
    EXPECT_TRUE(ComputeSeaSnakeState(c.m_node, l).IsVoid());
}

// Each man's test may search a short mate: a run asked to stop leaves the state at once, with no
// pattern, instead of finishing the tests of every man first.
TEST(SeaSnakeState, AStoppedRunLeavesWithNoPattern) {
    TSearchRoot r("1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 w - -", 15);
    TChessProblem problem;
    r.m_node.m_pProblem = &problem;
    TSeaSnakeLists lists;
    EXPECT_EQ(ComputeSeaSnakeState(r.m_node, lists).m_FirstSquare, Sq("b8"));
    problem.RequestStop();
    TSeaSnakeLists stopped;
    EXPECT_TRUE(ComputeSeaSnakeState(r.m_node, stopped).IsVoid());
    r.m_node.m_pProblem = nullptr;
}

TEST(SeaSnakeProbes, SmallTests) {
    {
        // The knight on e7 shields its king from the rook on e1; lifted, it would be check.
        TSearchRoot r("4k3/4n3/8/8/8/8/8/K3R3 w - -", 15);
        EXPECT_EQ(IsMateWithoutBlackMan(r.m_node, Sq("e7")), -1);
        // The rook on d2 shields the White king from the Black queen on d8.
        TSearchRoot s("3qk3/8/8/8/8/8/3r4/3K4 w - -", 15);
        EXPECT_EQ(IsMateWithoutBlackMan(s.m_node, Sq("d2")), 0);
        // Without the rook on a6 the queen mates at once.
        TSearchRoot t("7k/8/r5K1/8/8/8/8/1Q6 w - -", 15);
        EXPECT_EQ(IsMateWithoutBlackMan(t.m_node, Sq("a6")), 1);
        const TChessboard before = t.m_node;
        EXPECT_FALSE(IsBlackStalematedWithManLifted(t.m_node, Sq("a6")));
        EXPECT_EQ(std::memcmp(&before, &t.m_node, sizeof before), 0);
    }
    {
        // With the bishop lifted Black has no move left.
        TSearchRoot r("k7/2K5/1P6/8/8/8/8/7b w - -", 15);
        EXPECT_TRUE(IsBlackStalematedWithManLifted(r.m_node, Sq("h1")));
    }
    {
        TSearchRoot r("4k3/8/8/8/8/7p/8/K7 w - -", 15);
        EXPECT_TRUE(HasRunawayBlackPawn(r.m_node));
        TSearchRoot s("4k3/8/8/8/8/7p/6K1/8 w - -", 15);
        EXPECT_FALSE(HasRunawayBlackPawn(s.m_node)) << "the king stands next to the pawn's path";
        TSearchRoot t("4k3/8/8/8/8/7p/8/K5R1 w - -", 15);
        EXPECT_FALSE(HasRunawayBlackPawn(t.m_node)) << "the rook covers the path";
    }
    {
        TSearchRoot r("4k3/8/8/8/8/8/8/K7 w - -", 15);
        EXPECT_EQ(CountMobileBlackOfficers(r.m_node), 0);
        TSearchRoot s("4k3/8/8/8/1b6/8/8/K6r w - -", 15);
        std::uint8_t nNoted = 255;
        EXPECT_EQ(CountMobileBlackOfficers(s.m_node, &nNoted), 2);
        EXPECT_EQ(nNoted, Sq("b4")) << "the last one counted";
        EXPECT_EQ(FindMobileBlackOfficer(s.m_node, &nNoted), 1);
        EXPECT_EQ(nNoted, Sq("h1")) << "the scan runs from a1";
    }
    {
        // Every move of the dark bishop lets the g-pawn queen safely: the bishop is not active.
        // With the pawn three steps away it is.
        TSearchRoot r("k7/6P1/8/8/1p6/b7/8/7K w - -", 15);
        EXPECT_EQ(CountActiveBlackOfficers(r.m_node), 0);
        TSearchRoot s("k7/8/8/6P1/1p6/b7/8/7K w - -", 15);
        EXPECT_EQ(CountActiveBlackOfficers(s.m_node), 1);
    }
}

TEST(SeaSnakePlan, WhiteMenAndTheirSquares) {
    {
        TSquareList64 out;
        // A rook's lines stop on the first man, a pinned bishop keeps to the pin line, a pinned
        // knight controls nothing.
        TSearchRoot p("4k3/8/8/8/1q6/2B5/8/4K1N1 w - -", 15);
        ListControlledSquares(p.m_node, Sq("c3"), out);
        EXPECT_TRUE(out.Contains(Sq("b4")));
        EXPECT_TRUE(out.Contains(Sq("d2")));
        EXPECT_FALSE(out.Contains(Sq("d4")));
        EXPECT_FALSE(out.Contains(Sq("b2")));
        TSearchRoot n("4k3/8/8/8/8/8/8/q1N1K3 w - -", 15);
        ListControlledSquares(n.m_node, Sq("c1"), out);
        EXPECT_EQ(out.m_count, 0u);
        TSearchRoot q("4k3/8/8/8/8/8/8/K1R2n2 w - -", 15);
        ListControlledSquares(q.m_node, Sq("c1"), out);
        EXPECT_TRUE(out.Contains(Sq("f1")));
        EXPECT_FALSE(out.Contains(Sq("g1")));
        EXPECT_TRUE(out.Contains(Sq("c8")));
        EXPECT_TRUE(out.Contains(Sq("b1")));
    }
    {
        bool bFlag = true;
        TSearchRoot r("4k3/8/4p3/8/8/8/4P3/K7 w - -", 15);
        EXPECT_FALSE(IsActiveWhitePawn(r.m_node, Sq("e2"), &bFlag)) << "a Black pawn ahead blocks it";
        EXPECT_FALSE(bFlag);
        TSearchRoot s("4k3/8/8/8/8/3n4/4P3/K7 w - -", 15);
        EXPECT_TRUE(IsActiveWhitePawn(s.m_node, Sq("e2"), &bFlag)) << "it can take the knight";
    }
    {
        TSearchRoot r("7k/8/8/8/8/8/p1p5/1b5K w - -", 15);
        const TSquareList pawns = CollectEntombedBishopPawns(r.m_node);
        EXPECT_EQ(pawns.m_count, 2u);
        EXPECT_TRUE(pawns.Contains(Sq("a2")));
        EXPECT_TRUE(pawns.Contains(Sq("c2")));
        TSearchRoot s("7k/8/8/8/8/8/p7/1b5K w - -", 15);
        EXPECT_EQ(CollectEntombedBishopPawns(s.m_node).m_count, 0u) << "c2 is free";
    }
}

TEST(SeaSnakeIsland, RepliesOfTheShuttlingPieceAndTheFlankedKingArePassedOver) {
    // Black to move; the bishop swings b8-a7 and the king may step beside White's pawn pair. With
    // the White king on c4 no other Black man can move: every reply examined is held.
    TSearchRoot r("1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 b - -", 16);
    TSeaSnakeState record;
    record.m_FirstSquare = Sq("b8");
    record.m_SecondSquare = Sq("a7");
    record.m_ManCode = BLACK_BISHOP;
    const TChessboard before = r.m_node;
    EXPECT_TRUE(AreBlackRepliesHeldWithKingOn(r.m_node, 2, 3, record, nullptr));
    EXPECT_FALSE(AreBlackRepliesHeldWithKingOn(r.m_node, 2, 3, TSeaSnakeState{}, nullptr))
        << "without a record the bishop's moves are escapes";
    EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0);
    // A Black pawn's free step that can take nothing afterwards is no defence: passed over.
    TSearchRoot p("1b2k3/7p/3P1P2/2P5/2K5/8/5P2/8 b - -", 16);
    EXPECT_TRUE(AreBlackRepliesHeldWithKingOn(p.m_node, 2, 3, record, nullptr));
    // One that lands beside a White man and uncovers a rook's check is examined: the rook's check
    // is not met by a mate, so it escapes.
    TSearchRoot q("1b2k3/8/3P1P2/2P5/2K2p1r/8/4P3/8 b - -", 16);
    EXPECT_FALSE(AreBlackRepliesHeldWithKingOn(q.m_node, 2, 3, record, nullptr));
}

// The pawn-reply filter: a Black pawn move is examined only when the pawn lands where it could
// take a White man (not the king; pins count), Black's pieces have no check before it and one
// has a check after it (with White passing, or White's pawn taking a checking pawn).
TEST(SeaSnakeIsland, PawnRepliesExaminedOnlyWhereTheyCanMatter) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szMove;
        bool m_bCaptureSquare, m_bPiecesActive, m_bAfter, m_bExamined;
    };
    const TRow aRows[] = {
        {"a step that uncovers the rook's check", "4k3/8/8/8/2K2p1r/8/4P3/8 b - -", "f4f3", true, false, true, true},
        {"the same step with nothing to take", "4k3/8/8/8/2K2p1r/8/8/8 b - -", "f4f3", false, false, true, false},
        {"a rook that checks already", "4k3/8/8/7r/2K2p2/8/4P3/8 b - -", "f4f3", true, true, true, false},
        {"no Black piece at all", "4k3/8/8/8/2K2p2/8/4P3/8 b - -", "f4f3", true, false, false, false},
        {"the king is no target (its check stands)", "n3k3/8/8/8/5p2/8/4K3/8 b - -", "f4f3", false, false, true, false},
        {"pinned on the file after the capture", "4k3/8/8/8/3p4/4N3/3P1P2/4R1K1 b - -", "d4e3", false, false, false, false},
        {"the same unpinned", "4k3/8/8/8/3p4/4N3/3P1P2/R5K1 b - -", "d4e3", true, false, false, false},
    };
    for (const TRow& r : aRows) {
        TSearchRoot root(r.m_szFen, 16);
        TChessboard& node = root.m_node;
        const TMove move = MakeMove(Sq(std::string(r.m_szMove, 2).c_str()), Sq(r.m_szMove + 2));
        const int nTo = move.m_to;
        const TChessboard before = node;
        EXPECT_EQ(TestBlackPawnCaptureSquare(node, FileOf(nTo), RankOf(nTo)), r.m_bCaptureSquare) << r.m_szWhat;
        EXPECT_EQ(AssessBlackPieces(node), r.m_bPiecesActive) << r.m_szWhat;
        EXPECT_EQ(EvaluateAfterMoveAndPass(node, move) != 0, r.m_bAfter) << r.m_szWhat;
        EXPECT_EQ(IsBlackPawnReplyExamined(node, move, AssessBlackPieces(node)), r.m_bExamined) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << r.m_szWhat;
    }
    // Black's pieces are judged by their own checks: the bishop that would uncover the rook's check
    // on the king gives none itself, so the pieces count as idle; the rook with an open corner
    // square checks.
    {
        TSearchRoot idle("4k3/8/8/8/2K2b1r/8/8/8 b - -", 16);
        EXPECT_FALSE(AssessBlackPieces(idle.m_node));
        TSearchRoot active("4k3/8/8/7r/2K5/8/8/8 b - -", 16);
        EXPECT_TRUE(AssessBlackPieces(active.m_node));
    }
    // A pawn's check: White's pawn takes the checker and the position after the capture is
    // judged; when that pawn is pinned the check stands and the move counts.
    struct TCheckRow {
        const char* m_szFen;
        std::uint8_t m_ucAfter;
    };
    const TCheckRow aChecks[] = {
        {"n3k3/8/8/8/4p3/8/3K1P2/8 b - -", 0},   // f2xe3, and the knight has no check
        {"4k2r/8/8/8/4p3/8/3K1P2/8 b - -", 1},   // f2xe3, and the rook checks from d8
        {"n3k3/8/8/8/4p3/8/3K1P1r/8 b - -", 1},  // f2 is pinned along the rank
    };
    for (const TCheckRow& c : aChecks) {
        TSearchRoot root(c.m_szFen, 16);
        EXPECT_EQ(EvaluateAfterMoveAndPass(root.m_node, MakeMove(Sq("e4"), Sq("e3"))), c.m_ucAfter) << c.m_szFen;
    }
}

// The solve as the command line runs it with --heuristics on, against the plain solve.
TEST(SeaSnakeSolve, TheHeuristicKeepsTheKeys) {
    const TScopedDetection scoped;
    const char* szFen = "6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - - 0 1";
    const std::string sPlain = SolvedKeys(szFen, 8, 1, false, nullptr);
    EXPECT_EQ(sPlain, "c5c6 f6f7 ");
    for (const int nThreads : {1, 3}) {
        std::uint32_t uHeur = 0;
        EXPECT_EQ(SolvedKeys(szFen, 8, nThreads, true, &uHeur), sPlain) << "threads " << nThreads;
        EXPECT_NE(uHeur & SH_SEASNAKE, 0u) << "the detection must find the pattern at the root";
    }
    // With a mobile Black pawn on the other wing, the island tests meet pawn replies (the filter
    // passes most of them over): the keys stay those of the plain solve.
    const char* szPawn = "6k1/b7/4KP1P/2Pp4/3P3p/8/7P/8 w - - 0 1";
    const std::string sPlainPawn = SolvedKeys(szPawn, 8, 1, false, nullptr);
    EXPECT_EQ(sPlainPawn, "c5c6 e6e7 e6f5 f6f7 h2h3 ");
    std::uint32_t uHeur = 0;
    EXPECT_EQ(SolvedKeys(szPawn, 8, 1, true, &uHeur), sPlainPawn);
    // With a White pawn on g2 the step h4-h3 could take it, and Black's bishop has no check: the
    // filter plays the step (and a White pass) before it decides. The keys stay the plain ones.
    const char* szTarget = "6k1/b7/4KP1P/2Pp4/3P3p/8/6PP/8 w - - 0 1";
    const std::string sPlainTarget = SolvedKeys(szTarget, 8, 1, false, nullptr);
    EXPECT_EQ(SolvedKeys(szTarget, 8, 1, true, &uHeur), sPlainTarget);
    EXPECT_NE(uHeur & SH_SEASNAKE, 0u);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(IslandKingSquare, ForcingWinAndShortMateEscapes) {
    const TSeaSnakeState none;
    {
        // White to move mates at once (Qb7#): a forcing win, and the node comes back unchanged.
        TSearchRoot r("k7/8/1K6/8/8/8/8/1Q6 w - -", 9);
        const TChessboard before = r.m_node;
        EXPECT_TRUE(HasWhiteForcingWin(r.m_node, 0, nullptr, none));
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0);
        // A lone king cannot win.
        TSearchRoot s("k7/8/1K6/8/8/8/8/8 w - -", 9);
        EXPECT_FALSE(HasWhiteForcingWin(s.m_node, 0, nullptr, none));
    }
    {
        // Black to move: the king has a free square, so it escapes; with the only move excluded
        // nothing is left to escape with.
        TSearchRoot r("k7/8/8/8/8/8/8/K7 b - -", 8);
        EXPECT_TRUE(CanBlackEscapeShortMate(r.m_node, -1));
        TSearchRoot s("k7/2K5/8/8/8/8/8/1R6 b - -", 8);
        // Ka7 is the only move and Ra1 mates: no escape.
        EXPECT_FALSE(CanBlackEscapeShortMate(s.m_node, -1));
        EXPECT_FALSE(CanBlackEscapeShortMate(s.m_node, ExcludedMove(MakeMove(Sq("a8"), Sq("a7")))));
    }
    {
        // Every Black reply (Ka7 only) is mated at once; with a free rook Black escapes.
        TSearchRoot r("k7/2K5/8/8/8/8/8/1R6 b - -", 8);
        EXPECT_TRUE(AreAllBlackRepliesMatedQuickly(r.m_node, none));
        TSearchRoot s("k7/2K5/8/8/8/8/7r/1R6 b - -", 8);
        EXPECT_FALSE(AreAllBlackRepliesMatedQuickly(s.m_node, none));
        // The rook on h2 exempted as the tracked man: its moves to empty squares are passed over,
        // its capture of the White rook is not.
        const std::uint8_t aPair[2] = {Sq("h2"), 255};
        TSearchRoot t("k7/2K5/8/8/8/8/7r/1R6 b - -", 8);
        EXPECT_TRUE(AreAllBlackRepliesMatedQuickly(t.m_node, none, aPair)) << "only Ka7 is left, and Ra1 mates";
        TSearchRoot u("k7/2K5/8/8/8/8/8/1R5r b - -", 8);
        const std::uint8_t aPair2[2] = {Sq("h1"), 255};
        EXPECT_FALSE(AreAllBlackRepliesMatedQuickly(u.m_node, none, aPair2)) << "the capture on b1 is examined";
        // A stalemated Black has no reply: true.
        TSearchRoot v("k7/2Q5/1K6/8/8/8/8/8 b - -", 8);
        EXPECT_TRUE(AreAllBlackRepliesMatedQuickly(v.m_node, none));
    }
}

TEST(IslandKingSquare, BlackPawnTests) {
    // Pawns with a free push or a capture count once each; a pinned pawn does not.
    {
        // d7 is pinned by the bishop and has nothing to take; c5 may push and take.
        TSearchRoot r("4k3/3p4/8/1Bp5/1P6/8/8/6K1 w - -", 9);
        EXPECT_EQ(CountMobileBlackPawns(r.m_node, -1), 1);
        // A pawn pinned on its file still pushes along the pin.
        TSearchRoot s("4k3/4p3/8/8/8/8/8/4R1K1 w - -", 9);
        EXPECT_EQ(CountMobileBlackPawns(s.m_node, -1), 1);
    }
    {
        TSearchRoot r("k7/8/8/8/8/8/8/K7 w - -", 9);
        EXPECT_EQ(CountMobileBlackPawns(r.m_node, -1), 0);
    }
    {
        TSearchRoot r("4k3/8/3p4/8/8/8/8/B3K3 w - -", 9);
        EXPECT_EQ(CountMobileBlackPawns(r.m_node, -1), 1);
        EXPECT_EQ(CountMobileBlackPawns(r.m_node, Sq("d6")), 0) << "the pawn left out";
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Every routine that lifts, moves or places men gives the node back byte for byte.
TEST(SeaSnakeByteIdentity, RoutinesLeaveTheNodeAsTheyFoundIt) {
    const char* aFens[] = {
        "1b2k3/8/3P1P2/2P5/2K5/8/5P2/8 w - -",
        "4k3/8/3P1P1P/4K3/8/5p2/5P2/7b w - -",
        "8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -",
        "r3k3/2Qp3R/1p6/1b2K3/4p3/8/5p2/8 w - -",
    };
    for (const char* szFen : aFens) {
        TSearchRoot r(szFen, 15);
        TChessboard& n = r.m_node;
        const TChessboard before = n;
        auto Same = [&](const char* szWhat) {
            EXPECT_EQ(std::memcmp(&before, &n, sizeof before), 0) << szWhat << " " << szFen;
        };
        TSeaSnakeLists lists;
        const TSeaSnakeState s = ComputeSeaSnakeState(n, lists);
        Same("ComputeSeaSnakeState");
        TSeaSnakeState record = s;
        if (record.IsVoid()) {
            record.m_FirstSquare = std::uint8_t(n.BlackKingSquare() == 0 ? 1 : 0);
            record.m_SecondSquare = 9;
            record.m_ManCode = BLACK_BISHOP;
        }
        (void)IsSeaSnakeCandidate(n);
        Same("IsSeaSnakeCandidate");
        (void)CountActiveBlackOfficers(n);
        Same("CountActiveBlackOfficers");
        (void)IsWhiteKingHuntedByChecks(n);
        Same("IsWhiteKingHuntedByChecks");
        for (int q = 0; q < 64; ++q) {
            if (IsBlackMan(n.m_board[q]) && n.m_board[q] != BLACK_KING) {
                (void)IsMateWithoutBlackMan(n, q);
                Same("IsMateWithoutBlackMan");
                (void)IsBlackStalematedWithManLifted(n, q);
                Same("IsBlackStalematedWithManLifted");
            }
            if (n.m_board[q] == EMPTY) {
                TSquareList steps;
                (void)AreBlackRepliesHeldWithKingOn(n, q & 7, q >> 3, record, &steps);
                Same("AreBlackRepliesHeldWithKingOn");
            }
        }
        (void)FindApproachSquare(n, record.m_FirstSquare, record.m_SecondSquare, record);
        Same("FindApproachSquare");
        (void)FindApproachSquareNextToBlackMan(n);
        Same("FindApproachSquareNextToBlackMan");
        (void)FindBreakablePinnedBlackRook(n, record);
        Same("FindBreakablePinnedBlackRook");
        TSquareList blocked;
        TGuardDutiesMap duties;
        TSeaSnakeRoute route;
        TSeaSnakeState planned = record;
        (void)PlanSeaSnakeMen(n, planned, lists.m_refutations.m_guards, lists.m_watchers, blocked, lists.m_frozenMobile,
                              duties, route);
        Same("PlanSeaSnakeMen");
        TSeaSnakeState island = record;
        (void)BuildSeaSnakeIsland(n, island, lists.m_refutations.m_guards, blocked, lists.m_refutations.m_mateByCapture,
                                  nullptr);
        Same("BuildSeaSnakeIsland");
        (void)HasWhiteForcingWin(n, 0, nullptr, record);
        Same("HasWhiteForcingWin");
    }
}

}  // namespace
}  // namespace tarnwick
