// The forcing search towards an indicated position: Black pawn paths, the comparisons that rule
// targets out, the match rule, the move order and the bounded search itself.
#include "engine/search/shortcuts/indicated_route.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "problem/sort_matching.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TChessboard Board(const char* szFen) { return FenNode(szFen); }

TSquareList List(std::initializer_list<const char*> squares) {
    TSquareList l;
    for (const char* s : squares) l.Add(std::uint8_t(Sq(s)));
    return l;
}

std::vector<int> Squares(const TSquareList& l) { return std::vector<int>(l.m_squares.begin(), l.m_squares.begin() + l.m_count); }

TEST(IndicatedRoute, BlackPawnPaths) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szFrom;
        const char* szTo;
        bool bReaches, bLeads;
    } aCases[] = {
        {"straight down an empty file", "7k/8/8/3p4/8/8/8/K7 w - - 0 1", "d5", "d3", true, true},
        {"a capture onto the last step, whatever stands there", "7k/8/8/3p4/8/8/8/K7 w - - 0 1", "d5", "c4", true, true},
        {"its own square: only the path form", "7k/8/8/3p4/8/8/8/K7 w - - 0 1", "d5", "d5", false, true},
        {"upwards never", "7k/8/8/3p4/8/8/8/K7 w - - 0 1", "d5", "d6", false, false},
        {"a White man in front", "7k/8/8/3p4/3N4/8/8/K7 w - - 0 1", "d5", "d3", false, false},
        {"round a White man by capturing others", "7k/8/8/3p4/2PN4/3P4/8/K7 w - - 0 1", "d5", "d2", true, true},
        {"over its own pawn", "7k/8/8/3p4/3p4/8/8/K7 w - - 0 1", "d5", "d3", true, true},
        {"no wrap from the h-file", "7k/8/8/7p/P6N/8/8/K7 w - - 0 1", "h5", "a3", false, false},
    };
    for (const auto& c : aCases) {
        const TChessboard b = Board(c.szFen);
        const int f = c.szTo[0] - 'a', r = c.szTo[1] - '1';
        EXPECT_EQ(BlackPawnCanReachSquare(b.m_board, f, r, Sq(c.szFrom)), c.bReaches) << c.szWhat;
        EXPECT_EQ(BlackPawnPathLeadsTo(b.m_board, f, r, Sq(c.szFrom)), c.bLeads) << c.szWhat;
    }
}

TEST(IndicatedRoute, ComparisonsWithTheTarget) {
    // The target has one more White rook: given up at once.
    {
        const TChessboard node = Board("7k/8/8/8/8/8/8/K6R w - - 0 1");
        const TChessboard target = Board("7k/8/8/8/8/8/8/KR5R w - - 0 1");
        TSquareList out;
        EXPECT_EQ(CompareWhiteMenWithTarget(node, target, TSquareList{}, out), 1);
        EXPECT_EQ(out.m_count, 0);
    }
    // A White pawn of the node missing from the target where a Black pawn of the node can take it
    // on its way down is excused; the moved rook is listed.
    {
        const TChessboard node = Board("7k/8/8/4p3/8/3P4/8/K6R w - - 0 1");
        const TChessboard target = Board("7k/8/8/8/8/3p4/8/K5R1 w - - 0 1");
        TSquareList out;
        EXPECT_EQ(CompareWhiteMenWithTarget(node, target, TSquareList{}, out), 0);
        EXPECT_EQ(Squares(out), (std::vector<int>{Sq("h1")}));
        // A list that names no square the pawn could come from: the pawn is listed too.
        TSquareList out2;
        EXPECT_EQ(CompareWhiteMenWithTarget(node, target, List({"a7"}), out2), 0);
        EXPECT_EQ(Squares(out2), (std::vector<int>{Sq("d3"), Sq("h1")}));
    }
    // Black: one listed square excuses one pawn.
    {
        const TChessboard node = Board("7k/8/8/8/8/2p1p3/8/K7 w - - 0 1");
        const TChessboard target = Board("7k/8/8/8/8/8/8/K7 w - - 0 1");
        TSquareList out;
        EXPECT_EQ(CompareBlackMenWithTarget(node, target, List({"d4"}), out), 0);
        EXPECT_EQ(Squares(out), (std::vector<int>{Sq("e3")}));
        TSquareList none;
        EXPECT_EQ(CompareBlackMenWithTarget(node, target, TSquareList{}, none), 0);
        EXPECT_EQ(Squares(none), (std::vector<int>{Sq("c3"), Sq("e3")}));
        const TChessboard moreBlack = Board("r6k/8/8/8/8/8/8/K7 w - - 0 1");
        TSquareList out3;
        EXPECT_EQ(CompareBlackMenWithTarget(node, moreBlack, TSquareList{}, out3), 1);
    }
}

TEST(IndicatedRoute, MatchRule) {
    const struct {
        const char* szWhat;
        const char* szNode;
        const char* szTarget;
        bool bMatches;
    } aCases[] = {
        {"the same board", "7k/8/8/8/8/8/8/K7 w - - 0 1", "7k/8/8/8/8/8/8/K7 w - - 0 1", true},
        {"a pawn difference two steps from the Black king", "7k/8/5p2/8/8/8/8/K7 w - - 0 1",
         "7k/8/8/8/8/8/8/K7 w - - 0 1", false},
        {"a pawn difference three steps away", "7k/8/8/4p3/8/8/8/K7 w - - 0 1", "7k/8/8/8/8/8/8/K7 w - - 0 1", true},
        {"a piece difference far away", "7k/8/8/8/8/8/8/KN6 w - - 0 1", "7k/8/8/8/8/8/8/K7 w - - 0 1", false},
    };
    for (const auto& c : aCases) {
        TChessboard node = Board(c.szNode);
        node.m_lastMove = MakeMove(Sq("a1"), Sq("a1"));
        EXPECT_EQ(MatchesTargetPosition(node, Board(c.szTarget), TSquareList{}), c.bMatches) << c.szWhat;
    }
    // A listed square tolerates a Black pawn of the target near the king; an unlisted one not.
    TChessboard near = Board("7k/8/8/8/8/8/8/K7 w - - 0 1");
    near.m_lastMove = MakeMove(Sq("a1"), Sq("a1"));
    const TChessboard withPawn = Board("7k/8/6p1/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(MatchesTargetPosition(near, withPawn, List({"g6"})));
    EXPECT_FALSE(MatchesTargetPosition(near, withPawn, List({"a6"})));
    // A target White pawn on the square the node's last move left.
    TChessboard moved = Board("7k/8/8/8/8/4P3/8/K7 w - - 0 1");
    moved.m_lastMove = MakeMove(Sq("e2"), Sq("e3"));
    const TChessboard pawnHome = Board("7k/8/8/8/8/8/4P3/K7 w - - 0 1");
    EXPECT_FALSE(MatchesTargetPosition(moved, pawnHome, TSquareList{}));
    moved.m_lastMove = MakeMove(Sq("a1"), Sq("a1"));
    EXPECT_TRUE(MatchesTargetPosition(moved, pawnHome, TSquareList{}));
}

TEST(IndicatedRoute, MoveOrderTowardsTheTarget) {
    TFenRoot root("6k1/8/8/8/8/8/1r6/R5K1 w - - 0 1", 3);
    TChessboard& node = *root.m_pNode;
    const TChessboard target = Board("R5k1/8/8/8/8/8/1r6/6K1 b - - 0 1");
    TMove a[3] = {MakeMove(Sq("a1"), Sq("a3")), MakeMove(Sq("a1"), Sq("a8")), MakeMove(Sq("g1"), Sq("g2"))};
    TChessboard before;
    std::memcpy(static_cast<void*>(&before), &node, sizeof node);
    ScoreMovesTowardTarget(node, a, 3, target, TSquareList{});
    EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
    // Into the target first; the rook on a3 safe; the king into the rook's reach refused.
    EXPECT_EQ(a[0].m_to, Sq("a8"));
    EXPECT_EQ(a[0].m_score, -128);
    EXPECT_EQ(a[1].m_to, Sq("a3"));
    EXPECT_EQ(a[1].m_score, 0);
    EXPECT_EQ(a[2].m_to, Sq("g2"));
    EXPECT_EQ(a[2].m_score, SCORE_EXCLUDED);
}

TEST(IndicatedRoute, ForcingSearch) {
    const TChessboard far = Board("k7/8/8/8/8/8/8/K7 w - - 0 1");
    {
        // A mate in one is enough even when it leads nowhere near the target.
        TFenRoot root("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 2);
        EXPECT_TRUE(CanForceTargetPosition(*root.m_pNode, 1, far, TSquareList{}));
    }
    {
        TFenRoot root("6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 2);
        EXPECT_FALSE(CanForceTargetPosition(*root.m_pNode, 1, far, TSquareList{}));
        // One quiet move into the target.
        const TChessboard target = Board("R5k1/8/8/8/8/8/8/6K1 b - - 0 1");
        EXPECT_TRUE(CanForceTargetPosition(*root.m_pNode, 1, target, TSquareList{}));
    }
    {
        // Three plies: the target wants the Black king on h8, and Black need not go there.
        TFenRoot root("6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 3);
        const TChessboard target = Board("R6k/8/8/8/8/8/8/6K1 w - - 0 1");
        EXPECT_FALSE(CanForceTargetPosition(*root.m_pNode, 3, target, TSquareList{}));
    }
}

// Black's only reply takes a White pawn: the capture fails the route unless a quicker mate is
// proved, even though White would reach the target right after it. A stalemated Black forces
// nothing.
TEST(IndicatedRoute, BlackCapturesAndStalemate) {
    TFenRoot root("k7/P7/2K5/8/8/8/8/7N w - - 0 1", 2);
    TChessboard& node = *root.m_pNode;
    TChessboard& child = PrepareChild(node);
    TMove m = MakeMove(Sq("h1"), Sq("g3"));
    ASSERT_TRUE(MakeWhiteMove(child, m));
    const TChessboard afterCapture = Board("8/k1K5/8/8/8/6N1/8/8 w - - 0 1");
    EXPECT_FALSE(CanForceTargetPosition(child, 2, afterCapture, TSquareList{}));

    TChessboard& stalemate = PrepareChild(node);
    TMove k = MakeMove(Sq("c6"), Sq("b6"));
    ASSERT_TRUE(MakeWhiteMove(stalemate, k));
    EXPECT_FALSE(CanForceTargetPosition(stalemate, 2, Board("k7/8/8/8/8/8/8/K7 w - - 0 1"), TSquareList{}));
}


// The problem's indication map drives the candidates: an entry whose position a White move reaches
// gives that move; with 13 plies or fewer left nothing is looked for; a target with an extra White
// officer is given up.
TEST(IndicatedRoute, MovesTowardTheIndicatedPositions) {
    TFenRoot root("6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 9);
    TChessboard& node = *root.m_pNode;
    TMove aOut[248];
    EXPECT_EQ(ListMovesTowardIndicatedPositions(node, aOut), 0) << "no entries";
    RememberCandidatePosition(root.m_problem, node, MakeMove(Sq("a1"), Sq("a7")), TSquareList{});
    ASSERT_EQ(ListMovesTowardIndicatedPositions(node, aOut), 1);
    EXPECT_EQ(aOut[0].m_from, Sq("a1"));
    EXPECT_EQ(aOut[0].m_to, Sq("a7"));

    TMoveSet found;
    EXPECT_FALSE(FindMoveTowardIndicatedPosition(node, Board("6k1/8/8/8/8/8/8/RR4K1 w - - 0 1"), TSquareList{}, found));
    EXPECT_TRUE(found.empty());
    // Two White men out of place: given up, though two moves would reach it.
    EXPECT_FALSE(FindMoveTowardIndicatedPosition(node, Board("R5k1/8/8/8/8/8/6K1/8 w - - 0 1"), TSquareList{}, found));

    TFenRoot shallow("6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 7);
    RememberCandidatePosition(shallow.m_problem, *shallow.m_pNode, MakeMove(Sq("a1"), Sq("a7")), TSquareList{});
    EXPECT_EQ(ListMovesTowardIndicatedPositions(*shallow.m_pNode, aOut), 0) << "13 plies left";
}


// A White node of the search with more than 13 plies left under the zugzwang heuristic takes as its
// list the moves back towards the positions the problem names. Here the position after Nb1-a3 is
// named; two plies later (Nd2, Kg8) the knight finds its way back through b1 or c4 while Black's
// king can only step back to h8: the node searches that one move. Without the named position the
// list is empty, and without the heuristic it is White's whole list.
TEST(IndicatedRoute, WhiteNodeUnderTheHeuristicSearchesTheWayBack) {
    for (const int nCase : {0, 1, 2}) {
        SCOPED_TRACE(nCase);
        TFenRoot root("7k/8/5K2/8/1B6/3B4/8/1N6 w - - 0 1", 9);
        root.StartSearch(1);
        TChessboard& start = *root.m_pNode;
        if (nCase != 2) {
            start.Heur = SH_ZUGZWANG;
            start.HeurParams = ComputeHeurParams(start);
        }
        if (nCase != 1) RememberCandidatePosition(root.m_problem, start, MakeMove(Sq("b1"), Sq("a3")), TSquareList{});
        TChessboard& after = PrepareChild(start);
        TMove w = MakeMove(Sq("b1"), Sq("d2"));
        ASSERT_TRUE(MakeWhiteMove(after, w));
        TChessboard& node = PrepareChild(after);
        TMove b = MakeMove(Sq("h8"), Sq("g8"));
        ASSERT_NE(MakeBlackMove(node, b, 0), MAKE_REFUSED);
        ASSERT_EQ(node.m_nMoves, 15);
        const TSearchResult r = FindMate<false, 0, false>(node, true);
        const int nListed = ThreadState(node).m_aucPlyMoveCount[15];
        if (nCase == 0) {
            EXPECT_EQ(nListed, 1);
        } else if (nCase == 1) {
            EXPECT_EQ(nListed, 0);
            EXPECT_EQ(r, RESULT_DOUBTFUL) << "a narrowed list proves no \"no mate\"";
        } else {
            EXPECT_GT(nListed, 1);
        }
    }
}

}  // namespace
}  // namespace tarnwick
