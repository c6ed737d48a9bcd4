/*
 * Checks whether White threatens to promote and whether Black has a checking move, each against
 * fixed answers on small positions. The promotion question is asked with either side to move, and
 * the ply count matters as well as the board. After each promotion case the squares and the White
 * pawn counter are compared with a copy, so moves tried during the search must have been taken
 * back.
 */
#include "core/promotion_threat.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(PromotionThreat, WhiteToMoveAndBlackToMove) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        int m_nPlies;
        bool m_bExpected;
    };
    // A pawn on g6 needs two White moves, so one ply is too few while five are enough. In the
    // pinned case the pawn g7 stands between the king e5 and the bishop h8. It may still take the
    // bishop along the diagonal, but the rook f8 takes back on h8, so the answer stays false.
    const TCase aCases[] = {
        {"free push", "k7/6P1/8/8/8/8/8/K7 w - -", 5, true},
        {"the king next to the promotion square takes back", "7k/6P1/8/8/8/8/8/K7 w - -", 5, false},
        {"the White king covers the promotion square", "7k/5KP1/8/8/8/8/8/8 w - -", 5, true},
        {"a capture Black cannot answer", "k4r2/6P1/8/8/8/8/8/K7 w - -", 5, true},
        {"the push square blocked, nothing to take", "k5r1/6P1/8/8/8/8/8/K7 w - -", 5, false},
        {"a rook guards the promotion square through the pawn", "k7/6P1/8/8/8/8/K7/6r1 w - -", 5, false},
        {"a pawn pinned on the diagonal may neither push nor take the rook", "k4r1b/6P1/8/4K3/8/8/8/8 w - -", 5, false},
        {"the same pawn unpinned takes the rook", "k4r1b/6P1/8/8/8/8/8/1K6 w - -", 5, true},
        {"in check: the checker taken on the last rank", "k4r2/6P1/8/8/8/8/8/5K2 w - -", 5, true},
        {"sixth-rank pawn two steps from promotion", "k7/8/6P1/8/8/8/8/K7 w - -", 5, true},
        {"sixth-rank pawn with a single ply left", "k7/8/6P1/8/8/8/8/K7 w - -", 1, false},
        {"a Black rook reaches the promotion square", "kr6/8/6P1/8/8/8/8/K7 w - -", 5, false},
        {"a Black check answers the step", "k7/8/6P1/8/8/q7/8/4K3 w - -", 5, false},
        {"fifth-rank pawn: too far", "k7/8/8/6P1/8/8/8/K7 w - -", 5, false},
        {"Black to move: every reply leaves the push", "k7/6P1/8/8/8/8/8/K7 b - -", 4, true},
        {"Black to move: the king steps next to the square", "6k1/8/6P1/8/8/8/8/K7 b - -", 4, false},
        {"Black to move without White pawns", "k7/8/8/8/8/8/8/K7 b - -", 4, false},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, c.m_nPlies);
        const TChessboard before = b;
        EXPECT_EQ(HasWhitePromotionThreat(b), c.m_bExpected) << c.m_szName;
        // The board is compared square by square and the pawn counter separately; other fields of
        // the node are not covered here.
        EXPECT_TRUE(std::equal(before.m_board, before.m_board + 64, b.m_board)) << c.m_szName;
        EXPECT_EQ(b.m_nWhitePawns, before.m_nWhitePawns) << c.m_szName;
    }
}

TEST(PromotionThreat, BlackChecks) {
    // The queen on a2 checks along the first rank or the diagonal; a pinned knight does not help.
    TChessboard checks = FromFen("k7/8/8/8/8/8/q7/4K3 b - -", 4);
    EXPECT_TRUE(BlackHasCheckingMove(checks));
    // With bare kings there is nothing to give check with, since a king cannot attack the other
    // king.
    TChessboard quiet = FromFen("k7/8/8/8/8/8/8/7K b - -", 4);
    EXPECT_FALSE(BlackHasCheckingMove(quiet));
    // The knight on e5 checks from d3 or f3, unless the rook on e2 pins it to its king.
    TChessboard free = FromFen("4k3/8/8/4n3/8/8/R7/4K3 b - -", 4);
    EXPECT_TRUE(BlackHasCheckingMove(free));
    TChessboard pinned = FromFen("4k3/8/8/4n3/8/8/4R3/4K3 b - -", 4);
    // Both d3 and f3 lie off the e-file, so either jump would expose the king e8 to the rook e2.
    EXPECT_FALSE(BlackHasCheckingMove(pinned));

}

}  // namespace
}  // namespace tarnwick
