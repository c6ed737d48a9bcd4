// The White king march: the shape of the position, and the short forcing line that reaches it.
#include "engine/heuristics/positions/white_king_march.h"

#include <gtest/gtest.h>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

using TRoot = test_heuristics::TSearchRoot;

TEST(WhiteKingMarch, ShapeOfThePosition) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        // A boxed Black rook without checks, a safe queen check, an open walk for the king.
        {"march", "4k2r/7p/8/8/8/8/P7/K2Q4 w - -", true},
        // Kings three steps apart never march.
        {"kings near", "4k2r/7p/8/1K6/8/8/P7/3Q4 w - -", false},
        // Without a Black rook or queen the test fails at once.
        {"no heavy Black piece", "4k2b/7p/8/8/8/8/P7/K2Q4 w - -", false},
        // A boxed queen: with the White king on a1 behind its pawn she has no check, even after a
        // pawn of hers uncovers the long diagonal ...
        {"queen without checks", "4k2q/6pp/8/8/8/8/1P6/K2Q4 w - -", true},
        // ... with it on a3 she checks from f8: no march.
        {"Black check", "4k2q/6pp/8/8/8/K7/8/3Q4 w - -", false},
    };
    for (const auto& c : aCases) {
        // The king's walk must fit in the moves left: 21 plies.
        TRoot root(c.m_szFen, 21);
        TChessboard& b = root.m_node;
        const TChessboard before = b;
        EXPECT_EQ(CanWhiteKingMarchToBlackKing(b, false), c.m_bExpected) << c.m_szName;
        EXPECT_TRUE(testing_oracle::SameBytes(before, b)) << c.m_szName;
        // The guard list is required and off: never.
        EXPECT_FALSE(CanWhiteKingMarchToBlackKing(b, true)) << c.m_szName;
    }
    // Nine plies leave room for a walk of four steps only.
    TRoot tight("4k2r/7p/8/8/8/8/P7/K2Q4 w - -", 9);
    EXPECT_FALSE(CanWhiteKingMarchToBlackKing(tight.m_node, false));
}

TEST(WhiteKingMarch, LinesAndReplies) {
    // Three plies or fewer: no line, whatever the position.
    TRoot shallow("4k2r/7p/8/8/8/8/P7/K2Q4 w - -", 3);
    EXPECT_FALSE(FindWhiteKingMarchLine(shallow.m_node, 1));
    // Two legal replies while Black is not in check: no only reply.
    TRoot two("7k/8/8/8/8/8/8/K7 b - -", 8);
    TMove m{};
    EXPECT_FALSE(FindOnlyBlackReply(two.m_node, m));
    // In check with one way out.
    TRoot one("k7/2Q5/1K6/8/8/8/8/8 b - -", 8);
    EXPECT_FALSE(FindOnlyBlackReply(one.m_node, m));  // stalemate-like: no legal reply at all
    TRoot single("k7/8/1K6/8/8/8/8/7R b - -", 8);
    EXPECT_TRUE(FindOnlyBlackReply(single.m_node, m));
    EXPECT_EQ(m.m_to, 57);  // Kb8
}

TEST(WhiteKingMarch, BlackMenMoves) {
    // A bishop pinned on a diagonal it cannot step along; a knight with a jump; a pawn that can
    // only take.
    const TChessboard pinned = FromFen("k7/1b6/8/8/8/8/8/K6B w - -", 5);
    EXPECT_TRUE(CanBlackBishopMove(pinned, 1, 6));  // along the pin line (a8-h1)
    const TChessboard bishop = FromFen("k7/8/2b5/8/8/8/8/K3R3 w - -", 5);
    EXPECT_TRUE(BlackManHasLegalMove(bishop, 2, 5));
    const TChessboard pawn = FromFen("k7/8/8/8/3p4/3P4/8/K7 w - -", 5);
    EXPECT_FALSE(BlackManHasLegalMove(pawn, 3, 3));
    const TChessboard takes = FromFen("k7/8/8/8/3p4/3PP3/8/K7 w - -", 5);
    EXPECT_TRUE(BlackManHasLegalMove(takes, 3, 3));
}

}  // namespace
}  // namespace tarnwick
