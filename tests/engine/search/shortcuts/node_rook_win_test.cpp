// Queen-against-rook win search and key-square goal tests: the cases that decide behaviour.
#include "engine/search/shortcuts/node_rook_win.h"

#include <gtest/gtest.h>

#include "core/movegen.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(RookWin, OneMoveAndRunControl) {
    TChessboard bare = FromFen("k7/8/8/8/8/8/8/KQ6 w - -", 5);
    EXPECT_TRUE(CanWhiteWinRookInMoves(bare, 1)) << "no Black rook: nothing to win";
    TChessboard queen = FromFen("kq6/8/8/8/8/8/8/KQ6 w - -", 5);
    EXPECT_FALSE(CanWhiteWinRookInMoves(queen, 1));
    TChessboard noQueen = FromFen("kr6/8/8/8/8/8/8/KR6 w - -", 5);
    EXPECT_FALSE(CanWhiteWinRookInMoves(noQueen, 3));
    // The queen takes the undefended rook at once.
    TChessboard take = FromFen("k7/8/8/8/8/8/8/KQ5r w - -", 5);
    EXPECT_TRUE(CanWhiteWinRookInMoves(take, 1));
    TMove m{};
    EXPECT_TRUE(FindMoveWinningRook(take, 2, &m));
    EXPECT_EQ(MoveText(m), "b1h1");
    EXPECT_EQ(FindQuickestRookWin(take, &m, 3), 1);
    // A pause for all threads ends the search at once.
    TChessProblem problem;
    take.m_pProblem = &problem;
    ASSERT_TRUE(problem.RequestPause());
    EXPECT_FALSE(CanWhiteWinRookInMoves(take, 2));
    take.m_pProblem = nullptr;
}

TEST(RookWin, ForkByCheck) {
    // Qb1-e4+ forks the king a8 and the rook h7? The queen on e4 checks a8 along the diagonal and
    // attacks h7: after any king move the rook falls.
    TChessboard b = FromFen("k7/7r/8/8/8/8/8/KQ6 w - -", 5);
    const TChessboard before = b;
    EXPECT_TRUE(CanWhiteWinRookInMoves(b, 2));
    EXPECT_TRUE(SameBytes(before, b));
}

TEST(RookWin, BlackReplyRefutes) {
    test::TPlayedLine line("k7/8/8/8/8/8/8/K6R b - -", 4);
    EXPECT_TRUE(EvaluateBlackReply(line.Play("a8b8"))) << "White has no queen";
    test::TPlayedLine queen("k7/8/8/8/8/8/8/K2Q4 b - -", 4);
    EXPECT_FALSE(EvaluateBlackReply(queen.Play("a8b7")));
}

TEST(RookWin, KeySquareTests) {
    test::TPlayedLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 5);
    AttachSearchData(line.Node());
    ThreadState(line.Node()).m_cKeySquare = std::int8_t(String2Square("c7"));
    TChessboard& stalemate = line.Play("c1c7");
    EXPECT_TRUE(IsKeySquareMoveDecisive(stalemate)) << "no reply at all";
    FreeSearchData(line.Node());

    const TChessboard pawns = FromFen("k7/4p3/2p5/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(CanBlackPawnStepToAttack(pawns, String2Square("d4"))) << "c6-c5 and e7-e5";
    const TChessboard capture = FromFen("k7/8/1p6/2P5/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(CanBlackPawnStepToAttack(capture, String2Square("d4"))) << "only pushes count";
    EXPECT_FALSE(CanBlackPawnStepToAttack(pawns, String2Square("d6")));
}

TEST(RookWin, BlackRepliesSorted) {
    // A free rook far from the White king refutes White's try at once.
    TChessboard far = FromFen("k7/7r/8/8/8/8/8/KQ6 b - -", 4);
    TMove aFar[kMaxMovesPerNode];
    EXPECT_EQ(SortBlackRepliesByThreat(far, GenerateLegalBlackMoves(far, aFar), aFar), 255);
    // King and pawn against the queen next to the kings: every reply made, the list sorted.
    TChessboard b = FromFen("8/8/8/8/8/1k6/7p/K1Q5 b - -", 4);
    TMove a[kMaxMovesPerNode];
    const std::uint8_t n = GenerateLegalBlackMoves(b, a);
    const std::uint8_t nMade = SortBlackRepliesByThreat(b, n, a);
    ASSERT_NE(nMade, 255);
    EXPECT_EQ(nMade, n);
    for (std::uint8_t i = 1; i < n; ++i) EXPECT_LE(a[i - 1].m_score, a[i].m_score);
}

}  // namespace
}  // namespace tarnwick
