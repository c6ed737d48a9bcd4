// The key-square route rules of the trial-based scorer: the queen's moves weighed against the key
// square, the route's first move sent forward, the route's preparation and the turn-square test.
#include "engine/ordering/candidates/candidate_scorer_key_square.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/make_move.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Only the first four characters are read, so the string needs at least that many. Each pair is
// copied into a zero-terminated buffer because String2Square takes a C string.
[[nodiscard]] TMove Uci(const char* sz) {
    const char aFrom[3] = {sz[0], sz[1], 0}, aTo[3] = {sz[2], sz[3], 0};
    return MakeMove(String2Square(aFrom), String2Square(aTo));
}

// m_nKingReplies is handed to the rule as given, not counted from the board, so one check can be
// tried both with and without king moves left. m_nExpected is the score that comes out of a
// working score of 10.
struct TQueenRow {
    const char* m_szWhat;
    const char* m_szFen;
    const char* m_szMove;
    int m_nKingReplies;
    int m_nExpected;
};

// A failed ASSERT_TRUE returns from this helper alone: the rows left in the table are skipped, but
// the calling test carries on.
void CheckQueenRows(const TQueenRow* pRows, std::size_t n, const char* szKey) {
    for (std::size_t i = 0; i < n; ++i) {
        const TQueenRow& r = pRows[i];
        TFenRoot root(r.m_szFen, 9);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        // The facts are filled in by hand, so these rows test the rule without
        // PrepareKeySquareRoute and its own conditions.
        TKeySquareRouteFacts facts;
        facts.m_bActive = true;
        facts.m_nKeySquare = String2Square(szKey);
        TChessboard child;
        CopyChild(child, node);
        TMove m = Uci(r.m_szMove);
        ASSERT_TRUE(MakeWhiteMove(child, m)) << r.m_szWhat;
        // The move is built afresh for the rule, so nothing MakeWhiteMove may have done to m can
        // influence the score.
        EXPECT_EQ(ApplyKeySquareQueenRule(node, child, Uci(r.m_szMove), child.IsBlackInCheck(), r.m_nKingReplies, 10, facts),
                  r.m_nExpected)
            << r.m_szWhat;
    }
}

bool NoEscapeByCheck(TChessboard&) noexcept { return false; }

TEST(KeySquareRules, QueenMovesAgainstTheKeySquare) {
    // The queen rules alone: Black's escape by check (the next test's term) is held off.
    TOrderingQuestionStandIns standIns;
    standIns.fnHasBlackEscapeByCheck = &NoEscapeByCheck;
    // The scope object has to outlive both tables below, as their expected scores contain no term
    // for Black's escape by check.
    const TOrderingStandInScope scope(standIns);
    // Key square d4, working score 10.
    const TQueenRow aRows[] = {
        {"a quiet move onto the key square's file", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d3", 0, 9},
        {"a quiet move off the key square's lines", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1b3", 0, 10},
        {"a check on the key square's rank, far from the king", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1a4", 0, 8},
        {"a check along the edge king's file that leaves it king moves", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1e2", 1, 40},
        {"the same check when the trial left no king move", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1e2", 0, 10},
        {"off the key square towards the king", "r3k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", "d4d5", 0, 10},
        {"off the key square away from the king", "r3k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", "d4d3", 0, 9},
    };
    // The two d1e2 rows differ only in the king reply count: with 1 the score rises from 10 to 40,
    // with 0 it stays at 10. The d4 rows compare directions: d5 is nearer the king on a8 than d3,
    // and only the step to d3 earns the point.
    CheckQueenRows(aRows, std::size(aRows), "d4");
    // Key square e4: 10 - 5 - 1.
    const TQueenRow aPin[] = {{"onto the key square pinning a knight", "4k3/4n3/8/8/8/8/r7/4QK2 w - - 0 1", "e1e4", 0, 4}};
    // On e4 the queen looks up the e-file through the knight on e7 to the king on e8, which makes
    // the pin.
    CheckQueenRows(aPin, 1, "e4");
    // Other men and an inactive route are left alone.
    TFenRoot root("r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", 9);
    // Default facts leave the route inactive. The same d1d3 scores 9 in the first table and must
    // stay at 10 here.
    TKeySquareRouteFacts facts;
    TChessboard child;
    CopyChild(child, *root.m_pNode);
    TMove m = Uci("d1d3");
    ASSERT_TRUE(MakeWhiteMove(child, m));
    EXPECT_EQ(ApplyKeySquareQueenRule(*root.m_pNode, child, Uci("d1d3"), false, 0, 10, facts), 10);
}

TEST(KeySquareRules, QuietQueenMoveThatLetsBlackCheckItsWayOut) {
    const TQueenRow aRows[] = {
        // After Qd3 the rook checks from a1 and nothing takes it: 10 + 10 - 1.
        {"Ra1+ cannot be taken", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d3", 0, 19},
        // A check is not asked about the escape.
        {"a check", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1a4", 0, 8},
    };
    CheckQueenRows(aRows, std::size(aRows), "d4");
}

TEST(KeySquareRules, RouteMoveGoesFirst) {
    TKeySquareRouteFacts facts;
    EXPECT_EQ(ApplyKeySquareRouteMoveRule(Uci("a1a8"), 16, facts), 16) << "inactive";
    facts.m_bActive = true;
    // Being active is not enough: with both lengths still zero there is no route move to match.
    EXPECT_EQ(ApplyKeySquareRouteMoveRule(Uci("a1a8"), 16, facts), 16) << "nothing found";
    facts.m_nAltLength = 3;
    facts.m_AltMove = Uci("a1a8");
    EXPECT_EQ(ApplyKeySquareRouteMoveRule(Uci("a1a8"), 16, facts), 2);
    TMove marked = Uci("a1a8");
    // The scorer keeps its proved mark in the promotion byte, so a comparison of that raw byte
    // would miss a route move already marked.
    marked.m_promotion |= MOVE_MARK_WHITE;
    EXPECT_EQ(ApplyKeySquareRouteMoveRule(marked, 16, facts), 2) << "the mark is not part of the move";
    EXPECT_EQ(ApplyKeySquareRouteMoveRule(Uci("a1a7"), 16, facts), 16);
    // The king's route is matched as well as the alternative move set above, and lengths 2 and 3
    // both give the score 2.
    facts.m_nRouteLength = 2;
    facts.m_RouteMove = Uci("g1f2");
    EXPECT_EQ(ApplyKeySquareRouteMoveRule(Uci("g1f2"), 16, facts), 2);
}

TEST(KeySquareRules, PreparationNeedsAKeySquareAndABlackRook) {
    {
        TFenRoot root("6k1/5ppp/8/8/8/8/8/Q5K1 w - - 0 1", 7);
        root.StartSearch(2);
        // Square 56 is a8 (rank index 7 times 8, plus file 0). With the key square set, the absent
        // rook is the only reason left to stay inactive.
        ThreadState(*root.m_pNode).m_cKeySquare = 56;
        TKeySquareRouteFacts facts;
        PrepareKeySquareRoute(*root.m_pNode, facts);
        EXPECT_FALSE(facts.m_bActive) << "no Black rook";
    }
    TFenRoot root("r5k1/5ppp/8/8/8/8/8/Q5K1 w - - 0 1", 7);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    TKeySquareRouteFacts facts;
    PrepareKeySquareRoute(node, facts);
    EXPECT_FALSE(facts.m_bActive) << "no key square";
    ThreadState(node).m_cKeySquare = 56;
    // The key square lives in the thread state, so the snapshot covers the node alone: the
    // preparation must leave it byte for byte as it was.
    const TChessboard before = node;
    PrepareKeySquareRoute(node, facts);
    EXPECT_TRUE(facts.m_bActive);
    EXPECT_EQ(facts.m_nRouteLength, 0) << "too few plies for the king's route";
    // The a-file is empty between a1 and a8, so the queen reaches the key square in one move by
    // taking the rook.
    EXPECT_EQ(facts.m_nAltLength, 1);
    EXPECT_EQ(MoveToLongAlgebraic(facts.m_AltMove), "a1a8");
    EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
}

TEST(KeySquareRules, DeepNodesWalkTheWhiteKingFirst) {
    // 25 plies, no pawns: a budget of seven king moves; the king needs six to b7 and one onto a8.
    TFenRoot root("r5k1/8/8/8/8/8/8/Q5K1 w - - 0 1", 13);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    // A mate in 13 has 2 * 13 - 1 = 25 plies; the budget of seven rests on this number.
    ASSERT_EQ(node.m_nMoves, 25);
    ThreadState(node).m_cKeySquare = 56;
    TKeySquareRouteFacts facts;
    PrepareKeySquareRoute(node, facts);
    EXPECT_EQ(facts.m_nRouteLength, 7);
    EXPECT_EQ(facts.m_RouteMove.m_from, node.WhiteKingSquare());
    // Only a single king step is required, not a particular square: from g1 both f2 and g2 leave
    // six more steps to a8, so either may start a shortest route.
    EXPECT_EQ(KingDistance(facts.m_RouteMove.m_to, node.WhiteKingSquare()), 1);
    EXPECT_EQ(facts.m_nAltLength, 0) << "the deepening searches run only without a king route";
    // Three Black pawns more than White's take 12 plies off: budget 1, no route, the searches run.
    TFenRoot pawns("r5k1/5ppp/8/8/8/8/8/Q5K1 w - - 0 1", 13);
    pawns.StartSearch(2);
    ThreadState(*pawns.m_pNode).m_cKeySquare = 56;
    // The facts still hold the seven-move route of the first position, so the zero expected below
    // also shows that the preparation clears an old result.
    PrepareKeySquareRoute(*pawns.m_pNode, facts);
    EXPECT_EQ(facts.m_nRouteLength, 0);
    EXPECT_EQ(facts.m_nAltLength, 1);
}

TEST(KeySquareRules, RouteViaKingDiagonal) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szS; const char* m_szT; bool m_bExpected; };
    const TRow aRows[] = {
        {"along the rank to h1, then up the diagonal", "K7/8/8/3k4/3p4/8/8/3Q4 w - - 0 1", "d1", "f3", true},
        {"the turning square itself may hold a man", "8/8/8/3k4/3p4/8/8/3Q3K w - - 0 1", "d1", "f3", true},
        {"a man on the rank", "K7/8/8/3k4/3p4/8/8/3Q1N2 w - - 0 1", "d1", "f3", false},
        {"a man on the diagonal", "K7/8/8/3k4/3p4/8/6N1/3Q4 w - - 0 1", "d1", "f3", false},
        {"the target off the turning square's diagonals", "K7/8/8/3k4/3p4/8/8/3Q4 w - - 0 1", "d1", "f4", false},
        {"on the king's rank, along the file to a8", "8/8/8/Q1pk4/8/8/8/7K w - - 0 1", "a5", "c6", true},
        {"on neither line", "8/8/8/3k4/3p4/8/8/2Q4K w - - 0 1", "c1", "f3", false},
    };
    // The start must share a line with the Black king on d5: d1 is on his file and a5 on his rank,
    // while c1 is on neither. The turning squares h1 and a8 are the ends of his diagonal through
    // e4, f3 and g2, or c6 and b7.
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 9);
        EXPECT_EQ(HasRouteViaKingDiagonal(*root.m_pNode, String2Square(r.m_szS), String2Square(r.m_szT)), r.m_bExpected)
            << r.m_szWhat;
    }
}

// With a key square on the White queen's square (so that the queen rules apply to every queen
// move) the scorer still keeps exactly the legal moves and leaves the node as it was, on the peer
// problems up to #3 where White has a queen and Black a rook.
TEST(KeySquareRules, ScorerKeepsTheLegalMovesWithTheRouteActive) {
    int nNodes = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves > 3) continue;
        // Mates in one are set up as mates in two, so the scorer gets a node of at least three
        // plies.
        TFenRoot root(row.m_sFen, std::max(row.m_nMoves, 2));
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        // This test also guards the loop below, which has no bound of its own and ends only
        // because a White queen is on the board.
        if (node.m_nWhiteQueens == 0 || node.m_nBlackRooks == 0) continue;
        int nQueen = 0;
        while (node.m_board[nQueen] != WHITE_QUEEN) ++nQueen;
        ThreadState(node).m_cKeySquare = std::int8_t(nQueen);
        TMove aList[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(node, aList);
        // The legal moves must be collected before scoring, because the scorer rewrites aList in
        // place.
        std::set<std::string> legal;
        for (int i = 0; i < nCount; ++i) {
            TChessboard child;
            CopyChild(child, node);
            TMove m = aList[i];
            if (MakeWhiteMove(child, m)) legal.insert(MoveToLongAlgebraic(aList[i]));
        }
        const TChessboard before = node;
        std::uint8_t ucProved = 0;
        const int r = ScoreCandidatesByTrial(node, nCount, aList, &ucProved, TCandidateScorerInput{});
        // The node is compared before the negative result is skipped, so it must be unchanged in
        // that case too.
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << row.m_sId;
        if (r < 0) continue;
        std::set<std::string> kept;
        for (int i = 0; i < r && i < nCount; ++i) kept.insert(MoveToLongAlgebraic(aList[i]));
        EXPECT_EQ(kept, legal) << row.m_sId;
        ++nNodes;
    }
    // Without this count the test would pass even if the filters had skipped every row.
    EXPECT_GT(nNodes, 5);
}

}  // namespace
}  // namespace tarnwick
