// Check evasions and defence tests: the edge cases of the mate test, and on every node of the
// perft trees and on random positions, the quick answers against naive legal moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "tests/core/naive_moves.h"
#include "tests/core/quick_answers.h"
#include "tests/core/tree_reference.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using test::TPlayedLine;
using testing::CheckQuickAnswers;
using testing::NaiveLegalMoves;

// File letter and rank digit become a square index with a1 as 0 and files running fastest, so "d4"
// is 3 + 8 * 3 = 27. Nothing checks the range, so pass lowercase algebraic squares.
int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }
TEST(CanBlackDefendCheck, EdgeCases) {
    struct TCase {
        const char* szName;
        const char* szFen;
        bool bDefends;
    };
    const TCase aCases[] = {
        {"queen mate guarded by the king", "7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", false},
        {"the rook can take the queen", "7k/6Q1/5K2/8/8/8/8/6r1 b - - 0 1", true},
        {"double check: taking one checker is no defence", "3R3k/5Npp/8/8/8/K7/8/3q4 b - - 0 1", false},
        {"interposer pinned on a diagonal", "k6R/6R1/2n5/8/4B3/8/8/K7 b - - 0 1", false},
        {"the same interposer unpinned", "k6R/6R1/2n5/8/8/8/8/K7 b - - 0 1", true},
        {"the square behind the king on the checking line", "K7/8/8/8/8/8/1R6/R5k1 b - - 0 1", false},
        {"a pawn's double step between", "6bk/4p2p/8/8/8/8/8/B6K b - - 0 1", true},
        {"the double step blocked", "6bk/4p2p/4N3/8/8/8/8/B6K b - - 0 1", false},
    };
    for (const TCase& c : aCases) {
        TFenPosition position(c.szFen, 2);
        // The mate test is asked only about nodes with Black in check. A mistyped FEN ends the
        // whole test here, before its answer could be mistaken for a verdict.
        ASSERT_TRUE(position.Node().IsBlackInCheck()) << c.szName;
        EXPECT_EQ(CanBlackDefendCheck(position.Node()), c.bDefends) << c.szName;
        // The expected value is checked a second time against the naive generator, so a wrong
        // entry in the table shows up as well as a wrong quick answer.
        EXPECT_EQ(!NaiveLegalMoves(position.Node()).empty(), c.bDefends) << c.szName;
    }
}

// The check comes from a double step just played. The pawn on e4 may take on d3, which removes the
// checker from d4, a square the capturing pawn never enters.
TEST(CanBlackDefendCheck, EnPassantCaptureOfTheCheckingPawn) {
    TPlayedLine line("8/8/8/2k5/4p3/1P6/3P4/K7 w - - 0 1", 3);
    TChessboard& node = line.Play("d2d4");
    ASSERT_EQ(node.m_cBlackKingCheck, Sq("d4"));
    EXPECT_TRUE(CanBlackDefendCheck(node));
    // The king could also step to b4 or take on d4, so the answer above would be true without en
    // passant. That is why both move lists are searched for e4d3 itself.
    const auto moves = NaiveLegalMoves(node);
    EXPECT_TRUE(std::count(moves.begin(), moves.end(), "e4d3"));
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateLegalBlackMoves(node, aMoves);
    EXPECT_TRUE(std::any_of(aMoves, aMoves + n, [](const TMove& m) { return m.m_from == Sq("e4") && m.m_to == Sq("d3"); }));
}

TEST(Evasions, InterposerSearchSkipsPinnedMen) {
    TFenPosition position("k6R/6R1/2n5/8/4B3/8/8/K7 b - - 0 1", 2);
    int nFile = -1, nRank = -1;
    // The knight on c6 reaches d8 in both positions. Only the bishop on e4, which pins it to the
    // king on a8, makes the difference.
    EXPECT_FALSE(FindLegalBlackInterposer(position.Node(), FileOf(Sq("d8")), RankOf(Sq("d8")), &nFile, &nRank));
    TFenPosition free("k6R/6R1/2n5/8/8/8/8/K7 b - - 0 1", 2);
    ASSERT_TRUE(FindLegalBlackInterposer(free.Node(), FileOf(Sq("d8")), RankOf(Sq("d8")), &nFile, &nRank));
    EXPECT_EQ(nFile + 8 * nRank, Sq("c6"));
}

TEST(Evasions, BlockedMenAndSingleMoves) {
    TFenPosition cornered("rn2k3/p7/8/8/8/8/8/4K3 b - - 0 1", 2);
    EXPECT_TRUE(IsBlackManBlocked(cornered.Node(), 0, 7));
    // The rook on a8 has no move here either, yet the expected answer is false. The neighbour on
    // b8 is now a queen that can move away itself, as the last check of this group confirms.
    TFenPosition queenBeside("rq2k3/p7/8/8/8/8/8/4K3 b - - 0 1", 2);
    EXPECT_FALSE(IsBlackManBlocked(queenBeside.Node(), 0, 7));
    EXPECT_TRUE(CanBlackManMove(queenBeside.Node(), 1, 7));

    // From b5 the queen covers b7 and b8 and leaves a7. From c5, in the next position, she covers
    // a7 and leaves b7 and b8.
    TFenPosition oneSquare("k7/8/8/1Q6/8/8/8/K7 b - - 0 1", 2);
    EXPECT_TRUE(HasBlackExactlyOneLegalMove(oneSquare.Node()));
    TFenPosition twoSquares("k7/8/8/2Q5/8/8/8/K7 b - - 0 1", 2);
    EXPECT_FALSE(HasBlackExactlyOneLegalMove(twoSquares.Node()));
}

TEST(Evasions, QuickAnswersMatchNaiveMovesOnThePerftTrees) {
    long nInCheck = 0;
    for (const char* szFen : testing::kPerftFens) {
        TFenPosition position(szFen, 3);
        std::string sFault;
        ForEachTreeNode(position.Node(), 2, [&](TChessboard& node) {
            // Once a fault is found the remaining nodes of this tree are skipped, so the message
            // names the first one.
            if (!sFault.empty()) return;
            nInCheck += node.IsWhiteInCheck() || node.IsBlackInCheck();
            sFault = CheckQuickAnswers(node);
        });
        EXPECT_EQ(sFault, "") << szFen;
    }
    // Guards against a hollow pass: the comparison says little about evasions unless the trees
    // really contain many nodes with a king in check.
    EXPECT_GT(nInCheck, 100);
}

TEST(Evasions, QuickAnswersMatchNaiveMovesOnRandomPositions) {
    for (TChessboard& node : testing::RandomPositions(3000, 99)) ASSERT_EQ(CheckQuickAnswers(node), "");
}

}  // namespace
}  // namespace tarnwick
