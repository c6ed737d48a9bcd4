// The shut-in Black officers round the Black king: which men the analysis lists, what it leaves
// in the thread data at the root, the extra men of the queen endings, and the small tests both
// use. Every call must leave the board as it came.
#include "engine/heuristics/detection/king_area_men.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/pawn_path_free.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/heuristics/detection/king_area_extra.h"
#include "problem/chess_problem.h"
#include "engine/search/modes/marked_guard_squares.h"
#include "engine/search/modes/node_dlfu.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using TNode = test_heuristics::TSearchRoot;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

std::set<int> Squares(const char* szList) {
    std::set<int> s;
    for (const char* p = szList; *p; p += (p[2] == ' ' ? 3 : 2)) s.insert(Sq(p));
    return s;
}

TEST(KingAreaMen, ListedMen) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szListed;  // squares, space separated
    } kCases[] = {
        {"rook walled in by king and pawns", "6kr/5ppp/8/8/8/8/8/4K2Q w - -", "h8"},
        {"bishop shut in behind its pawn", "6kb/6p1/8/8/8/8/8/4K2Q w - -", "h8"},
        {"knight whose jumps land on its own pawns", "6kn/5p2/6p1/8/8/8/8/4K2Q w - -", "h8"},
        {"free rook on an open board", "4k3/8/8/8/8/8/r7/4K2Q w - -", ""},
        {"free knight in the middle", "4k3/8/8/3n4/8/8/8/4K2Q w - -", ""},
        {"no Black officer", "4k3/4p3/8/8/8/8/8/4K2Q w - -", ""},
    };
    for (const auto& c : kCases) {
        TNode n(c.m_szFen, 7);
        const TChessboard before = n.m_node;
        std::uint8_t aOut[8];
        const int nCount = CollectBlackKingAreaMen(n.m_node, aOut, false);
        ASSERT_GE(nCount, 0) << c.m_szName;
        ASSERT_LE(nCount, 8) << c.m_szName;
        const std::set<int> got(aOut, aOut + nCount);
        EXPECT_EQ(got, Squares(c.m_szListed)) << c.m_szName;
        EXPECT_EQ(int(got.size()), nCount) << c.m_szName << ": a square listed twice";
        EXPECT_TRUE(std::equal(before.m_board, before.m_board + 64, n.m_node.m_board)) << c.m_szName;
        EXPECT_EQ(n.Td().m_bKingAreaAtRoot, 1) << c.m_szName;
    }
}

// The root counts the detection reads: blocked men per kind, officers outside the blocked list,
// and the blocked list itself, which the frozen-man tests consult.
TEST(KingAreaMen, RootCounts) {
    TNode n("6kr/5ppp/8/8/8/8/b7/4K2Q w - -", 7);
    std::uint8_t aOut[8];
    (void)CollectBlackKingAreaMen(n.m_node, aOut, false);
    const TSearchStatePlain& td = n.Td();
    EXPECT_EQ(td.m_nBlockedOfficers, 1);
    EXPECT_EQ(td.m_aucBlockedOfficers[0], Sq("h8"));
    EXPECT_EQ(td.m_ucRootBlockedBishops, 0) << "the a2 bishop is free";
    EXPECT_EQ(td.m_ucRootOfficersNotBlocked, 1);
    EXPECT_EQ(td.m_ucRootBlockedQueens, 0);

    // Below the root the counts stay as the root left them.
    TNode below("6kr/5ppp/8/8/8/8/8/4K2Q w - -", 7);
    below.m_node.m_nRootMoves = 9;
    below.Td().m_ucRootOfficersNotBlocked = 77;
    (void)CollectBlackKingAreaMen(below.m_node, aOut, false);
    EXPECT_EQ(below.Td().m_ucRootOfficersNotBlocked, 77);
    EXPECT_EQ(below.Td().m_bKingAreaAtRoot, 0);
}

TEST(KingAreaMen, SmallTests) {
    {
        // The rook h8 has the king and a pawn beside it: cramped. On an open rank it is not.
        TNode n("6kr/7p/8/8/8/8/r7/4K3 w - -", 7);
        EXPECT_TRUE(IsBlackRookCramped(n.m_node, 7, 7));
        EXPECT_FALSE(IsBlackRookCramped(n.m_node, 0, 1));
    }
    {
        // A White man beside the rook: never cramped.
        TNode n("6kr/7Q/8/8/8/8/8/4K3 w - -", 7);
        EXPECT_FALSE(IsBlackRookCramped(n.m_node, 7, 7));
    }
    {
        // The blocked rook h8 could step onto h7 and is worth more than the pawn there.
        TNode n("5nkr/7p/8/8/8/8/8/4K2Q w - -", 7);
        std::uint8_t aBlocked[64] = {};
        aBlocked[Sq("h8")] = 1;
        EXPECT_TRUE(HasBlockedOfficerBehind(n.m_node, Sq("h7"), aBlocked));
        EXPECT_FALSE(HasBlockedOfficerBehind(n.m_node, Sq("g7"), aBlocked)) << "a rook does not move diagonally";
        EXPECT_TRUE(IsNextToBlockedOfficer(n.m_node, 7, 6, aBlocked));
        EXPECT_FALSE(IsNextToBlockedOfficer(n.m_node, 6, 6, aBlocked));
        aBlocked[Sq("f8")] = 1;
        EXPECT_TRUE(IsNextToBlockedOfficer(n.m_node, 6, 5, aBlocked)) << "the knight jumps to g6";
    }
    {
        // A pinned knight cannot jump; a jump onto a square White holds and Black does not is unusable.
        TNode n("4k3/4n3/8/8/8/8/8/4RK2 w - -", 7);
        EXPECT_FALSE(IsKnightJumpUsable(n.m_node, Sq("e7"), Sq("c6")));
        TNode m("4k3/8/8/8/3n4/8/8/2R1K3 w - -", 7);
        EXPECT_FALSE(IsKnightJumpUsable(m.m_node, Sq("d4"), Sq("c2"))) << "c2: the rook takes, nobody retakes";
        EXPECT_TRUE(IsKnightJumpUsable(m.m_node, Sq("d4"), Sq("f5")));
        EXPECT_FALSE(IsBlackKnightStuck(m.m_node, 3, 3));
    }
    {
        // From a1 to a8 along the file: a pawn on a4 stands between; a pawn on an end square does not.
        TNode n("8/8/8/8/P7/8/8/k3K3 w - -", 7);
        EXPECT_TRUE(IsPawnBetween(n.m_node, 0, 0, 0, 7));
        EXPECT_FALSE(IsPawnBetween(n.m_node, 0, 3, 0, 7));
        EXPECT_FALSE(IsPawnBetween(n.m_node, 0, 7, 0, 3));
    }
    {
        // Both squares the rook h8 can reach (g8, and h7 by taking) are attacked by White pawns.
        TNode n("5k1r/7P/6P1/8/8/8/8/4K3 w - -", 7);
        EXPECT_FALSE(CanBlackManStepToGuardedSquare(n.m_node, Sq("h8")));
        // The rook a6 steps to a7, which its king guards.
        TNode m("k7/8/r7/8/8/8/8/4K3 w - -", 7);
        EXPECT_TRUE(CanBlackManStepToGuardedSquare(m.m_node, Sq("a6")));
    }
}

TEST(KingAreaMen, DropFarthestKnight) {
    TNode n("k7/n7/8/8/8/8/8/4K2n w - -", 7);
    std::uint8_t aList[8] = {std::uint8_t(Sq("h1")), std::uint8_t(Sq("a7")), 255, 255, 255, 255, 255, 255};
    int nCount = 2;
    DropFarthestBlackKnight(n.m_node, aList, nCount);
    ASSERT_EQ(nCount, 1);
    EXPECT_EQ(aList[0], Sq("a7"));
    // No knight listed: nothing changes.
    std::uint8_t aRooks[8] = {std::uint8_t(Sq("e1")), 255, 255, 255, 255, 255, 255, 255};
    nCount = 1;
    DropFarthestBlackKnight(n.m_node, aRooks, nCount);
    EXPECT_EQ(nCount, 1);
}

TEST(KingAreaMen, EscapingReplies) {
    {
        // Ka7 is Black's only move and Qa2 mates: no reply escapes, Black was not in check.
        TNode n("k7/2K5/8/8/8/8/8/1Q6 b - -", 2);
        TMove out{};
        EXPECT_EQ(CountEscapingBlackReplies(n.m_node, out), 2);
    }
    {
        // The bare king in the middle has many replies that escape a mate in three: none counts.
        TNode n("8/8/8/3k4/8/8/8/K6Q b - -", 6);
        TMove out{};
        EXPECT_EQ(CountEscapingBlackReplies(n.m_node, out), 0);
    }
    {
        // Checkmated: in check and no reply made.
        TNode n("k7/1Q6/1K6/8/8/8/8/8 b - -", 2);
        TMove out{};
        EXPECT_EQ(CountEscapingBlackReplies(n.m_node, out), 0);
    }
}

TEST(PawnPathFree, Table) {
    const struct {
        const char* m_szFen;
        const char* m_szPawn;
        bool m_bFree;
        const char* m_szWhy;
    } kCases[] = {
        {"8/8/8/8/8/P7/8/4K2k w - -", "a3", true, "the king is outside the square"},
        {"8/8/8/8/2k5/P7/8/4K3 w - -", "a3", false, "the king inside the square reaches the file"},
        {"8/r7/8/8/8/P7/8/4K2k w - -", "a3", false, "a Black rook stops it"},
        {"8/8/1p6/8/8/P7/8/4K2k w - -", "a3", false, "a Black pawn on the next file ahead"},
        {"8/8/8/8/8/P7/8/b3K2k w - -", "a3", false, "a bishop of the colour of a square ahead"},
    };
    for (const auto& c : kCases) {
        TNode n(c.m_szFen, 13);
        const int s = Sq(c.m_szPawn);
        EXPECT_EQ(IsWhitePawnPathFree(n.m_node, s & 7, s >> 3), c.m_bFree) << c.m_szWhy;
    }
}

// The extra men: three White officers against a king zone with few guards end the step at once.
TEST(KingAreaExtra, Bounds) {
    {
        TNode n("r1b1k3/pppp4/8/8/8/8/8/QR1NK3 w - -", 13);
        const std::uint8_t aNone[1] = {255};
        CollectExtraDLFUSquares(n.m_node, aNone, 0);
        EXPECT_EQ(n.Td().m_ExtraDLFU.m_count, 0);
    }
}


// The men the extra step picks are the root's marked guard squares: the list the scorers consult
// holds exactly them after every collection (a stale list from an earlier root is replaced), and
// once the guard list takes them in, the node reports their squares as marked.
TEST(KingAreaExtra, PickedMenAreMarked) {
    const struct {
        const char* m_szFen;
        const char* m_szPicked;  // squares, space separated
        const char* m_szWhy;
    } kCases[] = {
        {"6kr/5ppp/8/8/8/8/8/K2Q4 w - -", "h8", "a rook beside the king against a lone queen"},
        {"6k1/5ppp/8/8/8/8/8/K2Q3r w - -", "", "the lone rook stands away from the king"},
        {"r1b1k3/pppp4/8/8/8/8/8/QR1NK3 w - -", "", "three White officers end the step"},
    };
    for (const auto& c : kCases) {
        TNode n(c.m_szFen, 13);
        TSearchStatePlain& td = n.Td();
        td.m_AddedDLFUSquares.Clear();
        td.m_AddedDLFUSquares.Add(std::uint8_t(Sq("a2")));  // left over from an earlier root
        const std::uint8_t aNone[1] = {255};
        CollectExtraDLFUSquares(n.m_node, aNone, 0);
        std::set<int> picked, marked;
        for (int i = 0; i < td.m_AddedDLFUSquares.m_count; ++i) picked.insert(td.m_AddedDLFUSquares.m_squares[std::size_t(i)]);
        EXPECT_EQ(picked, Squares(c.m_szPicked)) << c.m_szWhy;
        EXPECT_EQ(td.m_AddedDLFUSquares.m_count, td.m_ExtraDLFU.m_count) << c.m_szWhy;

        (void)ApplyDontLetFigureUnblock(n.m_node, &td.m_ExtraDLFU);
        for (int s = 0; s < 64; ++s)
            if (IsDLFUSquareMarked(n.m_node, s)) marked.insert(s);
        EXPECT_EQ(marked, Squares(c.m_szPicked)) << c.m_szWhy;
    }
}

// Through the whole detection: the free rook beside the king is picked at the root, joins the
// guard list with the shut-in one, and only it reads as marked (the rook in the corner was listed
// by the area analysis itself).
TEST(KingAreaExtra, DetectionMarksThePickedRook) {
    TNode n("5rkr/6pp/8/8/8/8/8/K2Q4 w - -", 11);
    TChessProblem problem;
    n.m_node.m_pProblem = &problem;
    (void)DetectSpecialHeuristics(n.m_node);
    const TSearchStatePlain& td = n.Td();
    ASSERT_EQ(td.m_AddedDLFUSquares.m_count, 1);
    EXPECT_EQ(td.m_AddedDLFUSquares.m_squares[0], Sq("f8"));
    ASSERT_NE(n.m_node.Heur & SH_DONTLETFIGUREUNBLOCK, 0u);
    EXPECT_TRUE(IsDLFUSquareMarked(n.m_node, Sq("f8")));
    EXPECT_FALSE(IsDLFUSquareMarked(n.m_node, Sq("h8")));
    n.m_node.m_pProblem = nullptr;
}

// The detection at the root leaves the king-area analysis for the rules and the relaxation, and a
// problem with first-move indications searches under SH_ZUGZWANG (whatever else was chosen).
TEST(KingAreaMen, DetectionAtTheRoot) {
    const char* szFen = "6kr/5ppp/8/8/8/8/PP6/K1Q4Q w - -";
    {
        TNode n(szFen, 9);
        TChessProblem problem;
        n.m_node.m_pProblem = &problem;
        (void)DetectSpecialHeuristics(n.m_node);
        EXPECT_EQ(n.Td().m_nKingAreaMen, 1);
        EXPECT_EQ(n.Td().m_nBlockedOfficers, 1);
        EXPECT_EQ(n.Td().m_aucBlockedOfficers[0], Sq("h8"));
        EXPECT_EQ(n.m_node.Heur & SH_ZUGZWANG, 0u);
    }
    {
        TNode n(szFen, 9);
        TChessProblem problem;
        problem.m_pFirstMoveIndications = std::make_unique<TFirstMoveIndications>();
        (*problem.m_pFirstMoveIndications)[MakeMove(Sq("h1"), Sq("h7"))] = {};
        n.m_node.m_pProblem = &problem;
        (void)DetectSpecialHeuristics(n.m_node);
        EXPECT_NE(n.m_node.Heur & SH_ZUGZWANG, 0u);
        n.m_node.m_pProblem = nullptr;
    }
}


// The count after a Black move leaves the thread's guard list alone; a refused move counts 0.
TEST(KingAreaMen, EvaluateAfterMoveKeepsTheGuardList) {
    TNode n("6kr/5ppp/8/8/8/8/8/4K2Q b - -", 8);
    TSearchStatePlain& td = n.Td();
    td.m_DLFU.m_ucCount = 2;
    td.m_DLFU.m_aucSquares[0] = std::uint8_t(Sq("a1"));
    td.m_DLFU.m_aucSquares[1] = std::uint8_t(Sq("b2"));
    const TDLFUList before = td.m_DLFU;
    EXPECT_EQ(EvaluateAfterMoveKeepingDLFU(n.m_node, MakeMove(Sq("f7"), Sq("f6"))), 1);
    EXPECT_EQ(std::memcmp(&before, &td.m_DLFU, sizeof before), 0);
    EXPECT_EQ(EvaluateAfterMoveKeepingDLFU(n.m_node, MakeMove(Sq("h8"), Sq("h1"))), 0) << "the rook cannot pass its pawn";
}


// A forcing White move leaves Black no reply that escapes the mates within the plies left.
TEST(KingAreaMen, ForcingWhiteMove) {
    TMove out{};
    TNode one("k7/8/1K6/8/8/8/8/7Q w - -", 1);
    EXPECT_FALSE(FindForcingWhiteMove(one.m_node, out)) << "one ply: no forcing line";
    TNode n("k7/8/1K6/8/8/8/8/7Q w - -", 5);
    ASSERT_TRUE(FindForcingWhiteMove(n.m_node, out)) << "Qh7 leaves only Kb8, and Qb7 mates";
    TChessboard child = n.m_node;
    child.m_pParent = &n.m_node;
    TMove m = out;
    ASSERT_NE(MakeWhiteMove(child, m), 0);
    TMove reply{};
    const int r = CountEscapingBlackRepliesNoForcingLine(child, reply);
    EXPECT_TRUE(r == 2 || (r == 1 && (reply.m_from & 63) == child.BlackKingSquare())) << r;
}

}  // namespace
}  // namespace tarnwick
