// Black's escapes from a mate in one, safe moves with the tolerance rule, and White's threats.
#include "engine/heuristics/positions/black_escapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

using TRoot = test_heuristics::TSearchRoot;

TEST(BlackEscapes, MateInOneEscapes) {
    // Every move of the knight a1 allows Re8#; the king's step to f8 escapes it.
    TRoot b("6k1/5ppp/8/8/8/8/8/n3R1K1 b - -", 6);
    EXPECT_EQ(CountBlackPiecesEscapingMateInOne(b.m_node), 0);
    EXPECT_FALSE(HasBlackPieceEscapingMateInOne(b.m_node));
    EXPECT_EQ(CountBlackMenEscapingMateInOne(b.m_node), 1);
    EXPECT_FALSE(HasBlackPieceEscapingPlainMate(b.m_node)) << "no knight move escapes the mate";
    TRoot rook("r5k1/5ppp/8/8/8/8/8/4R1K1 b - -", 6);
    EXPECT_TRUE(HasBlackPieceEscapingPlainMate(rook.m_node)) << "a rook move along the back rank keeps e8";
    TSquareList list;
    // Every man counts here, pawns too: each pawn step makes luft.
    EXPECT_EQ(ListBlackMenEscapingMateInOne(b.m_node, &list), 4);
    for (const char* sz : {"g8", "f7", "g7", "h7"}) EXPECT_TRUE(list.Contains(std::uint8_t(String2Square(sz)))) << sz;
    // With White to move: the answer after a White pass.
    TRoot w("6k1/5ppp/8/8/8/8/8/n3R1K1 w - -", 7);
    EXPECT_EQ(CountBlackPiecesEscapingMateInOne(w.m_node), 0);
    // White in check passes: the checking knight counts as mobile.
    TRoot check("6k1/5ppp/8/8/8/7n/8/4R1K1 w - -", 7);
    EXPECT_EQ(CountBlackPiecesEscapingMateInOne(check.m_node), 1);
}

TEST(BlackEscapes, PlainMateEscapeTestIsBoundedAndStops) {
    // A six-mover whose Black pieces are mated after most of their moves: the escape test tries
    // thousands of White moves four deep before it finds the escape.
    const char* szFen = "2Q5/2n2p1B/3p1p2/1nbrp1pK/r5p1/2pPB3/p1PPkPP1/7R w - -";
    {
        TRoot root(szFen, 11);
        TPlainMateCheckBudget budget(300);
        EXPECT_TRUE(HasBlackPieceEscapingPlainMate(root.m_node)) << "a spent bound takes the escape as found";
        EXPECT_TRUE(budget.Spent());
        EXPECT_EQ(budget.Used(), 300u);
        EXPECT_FALSE(root.Td().m_bSearchInterrupted);
    }
    {
        // A stop of the thread ends the test at its first White move, however large the bound.
        TRoot root(szFen, 11);
        root.m_node.m_pSearchData->m_State.m_ucStopFlag.store(2);
        TPlainMateCheckBudget budget(std::uint64_t(1) << 40);
        (void)HasBlackPieceEscapingPlainMate(root.m_node);
        EXPECT_LE(budget.Used(), 1u);
        EXPECT_FALSE(budget.Spent());
        EXPECT_TRUE(root.Td().m_bSearchInterrupted);
    }
    {
        // Without a bound (the forced-mate candidates' threat checks) a stop ends the deep check
        // within a few White moves too, and marks the thread interrupted, so that the cut answer
        // is no verdict for anything above it.
        TRoot root(szFen, 11);
        root.m_node.m_pSearchData->m_State.m_ucStopFlag.store(2);
        EXPECT_FALSE(PlainMateCheckDeep(root.m_node));
        EXPECT_TRUE(root.Td().m_bSearchInterrupted);
    }
    {
        // Under a bound the answers of the checks stay right: a mate found is a mate, and a cut
        // search stores no "no mate" (the register is not involved here: the answer is false).
        TRoot mate("k7/8/1K6/8/8/8/8/7R w - -", 7);
        TPlainMateCheckBudget budget(1000);
        EXPECT_TRUE(PlainMateCheckDeep(mate.m_node));
        TRoot cut("k7/8/1K6/8/8/8/8/7R w - -", 7);
        TPlainMateCheckBudget none(0);
        EXPECT_FALSE(PlainMateCheckDeep(cut.m_node)) << "no White move tried: undecided";
        EXPECT_TRUE(none.Spent());
    }
}

TEST(BlackEscapes, SafeMoveCountsStopEarly) {
    // Many free Black pieces: the counts stop at 2 and 3.
    TRoot many("rnbqkbnr/8/8/8/8/8/8/4K3 b - -", 6);
    EXPECT_EQ(CountBlackPiecesWithSafeMove(many.m_node), 2);
    EXPECT_EQ(CountBlackMenWithSafeMove(many.m_node), 3);
    EXPECT_TRUE(HasBlackPieceSafeSpareMove(many.m_node));
    EXPECT_TRUE(HasBlackManSafeMove(many.m_node));
    // A lone king boxed in by a queen: no piece, no safe spare move.
    TRoot lone("k7/2Q5/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_EQ(CountBlackPiecesWithSafeMove(lone.m_node), 0);
    EXPECT_FALSE(HasBlackPieceSafeSpareMove(lone.m_node));
}

TEST(BlackEscapes, WhiteThreats) {
    TRoot one("k7/8/1K6/8/8/8/8/7R w - -", 1);
    EXPECT_FALSE(IsMoveMateInTwoThreat(one.m_node)) << "one ply left, although Rh8 mates";
    TRoot three("k7/8/1K6/8/8/8/8/7R w - -", 3);
    EXPECT_TRUE(IsMoveMateInTwoThreat(three.m_node));
    // The king a8 keeps b8 whatever White does quietly: no threat. With the bishop d6 covering b8
    // any quiet move threatens Rc8#.
    EXPECT_FALSE(HasWhiteQuietMateThreat(three.m_node));
    TRoot quiet("k7/pp6/3B4/8/8/8/8/2R4K w - -", 3);
    EXPECT_TRUE(HasWhiteQuietMateThreat(quiet.m_node));
}

// Every node of some walks: a man escapes a mate in one exactly when one of its legal moves leaves
// a position the reference solver does not mate in one.
TEST(BlackEscapesDifferential, AgainstTheReferenceSolver) {
    std::vector<std::pair<std::string, int>> roots = {
        {"6k1/5ppp/8/8/8/8/8/n3R1K1 b - -", 2},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -", 1},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - -", 3},
    };
    int nNodes = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 10);
        AttachSearchData(root);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (b.WhiteToMove() || b.m_nMoves < 2) return;
            ++nNodes;
            b.m_pSearchData = root.m_pSearchData;
            const TChessboard before = b;
            unsigned nNaive = 0;
            auto legal = LegalMoves(b);
            for (int s = 0; s < 64; ++s) {
                const std::uint8_t c = b.m_board[s];
                if (!IsBlackMan(c) || PieceKind(c) == FIG_PAWN) continue;
                bool bEscapes = false;
                for (auto& l : legal)
                    if ((l.m_move.m_from & 63) == s && !bEscapes) bEscapes = !test::ReferenceWhiteMates(l.m_child, 1);
                nNaive += bEscapes;
            }
            ASSERT_EQ(CountBlackMenEscapingMateInOne(b), nNaive) << GetFENString(b, false);
            ASSERT_TRUE(SameBytes(before, b));
        });
        FreeSearchData(root);
    }
    EXPECT_GT(nNodes, 50);
}

}  // namespace
}  // namespace tarnwick
