// The most the side to move wins with its next move.
#include "core/material_gain.h"

#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Feeds fixed positions to GetWhiteImmediateGain and compares the answer with a hand-given number
// of pawns, for either side to move. The table test also demands the position back byte for byte.
// The en passant test plays Black's double step first, because that capture depends on the move
// just made.
TEST(MaterialGain, DecidingCases) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        // 9 is a queen or a promotion, 5 a rook, 3 a knight. Prizes do not add up: a pawn that
        // takes the rook c8 and promotes counts 9, not 14.
        int m_nGain;
    } aCases[] = {
        {"a free promotion comes before a hanging queen", "8/1P6/7k/8/3q4/8/8/3R3K w - -", 9},
        {"two pawns against one defender of the rook c8", "2r4k/1P1Pn3/8/8/8/8/8/K7 w - -", 9},
        {"two defenders: no promotion, the rook is taken", "2r4k/nP1Pn3/8/8/8/8/8/K7 w - -", 5},
        {"nothing en prise", "k7/8/8/8/8/8/8/K7 w - -", 0},
        {"a hanging knight", "k7/8/8/3n4/8/8/8/K2R4 w - -", 3},
        {"a defended knight counts too: only the capture is asked", "k7/8/4p3/3n4/8/8/8/K2R4 w - -", 3},
        {"Black: a free promotion on g1", "k7/8/8/8/8/8/6p1/K7 b - -", 9},
        {"Black: the promotion square guarded", "k7/8/8/8/8/8/6p1/K5R1 b - -", 0},
        {"Black: a hanging White rook", "k7/8/8/8/8/8/8/K2R3r b - -", 5},
    };
    for (const auto& c : aCases) {
        const bool bWhite = std::string(c.m_szFen).find(" w ") != std::string::npos;
        TChessboard b = FromFen(c.m_szFen, bWhite ? 5 : 4);
        const TChessboard before = b;
        EXPECT_EQ(GetWhiteImmediateGain(b), c.m_nGain) << c.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szWhat;
    }
}

TEST(MaterialGain, EnPassantAfterTheDoubleStep) {
    TChessboard root = FromFen("k7/4p3/8/3P4/8/8/8/K7 b - -", 6);
    TChessboard b = root;
    // The child is a copy that points back at root, so root must outlive it.
    b.m_pParent = &root;
    TMove m = MakeMove(String2Square("e7"), String2Square("e5"));
    ASSERT_EQ(MakeBlackMove(b, m, 0), MAKE_DONE);
    EXPECT_EQ(GetWhiteImmediateGain(b), 1);
    // The same capture would open the fifth rank to the rook h5 against the king a5.
    TChessboard pinnedRoot = FromFen("8/4p3/8/K2P3r/8/8/8/7k b - -", 6);
    TChessboard pinned = pinnedRoot;
    pinned.m_pParent = &pinnedRoot;
    TMove m2 = MakeMove(String2Square("e7"), String2Square("e5"));
    ASSERT_EQ(MakeBlackMove(pinned, m2, 0), MAKE_DONE);
    // A capture that exposes White's own king counts nothing, so the 1 above becomes 0 here.
    EXPECT_EQ(GetWhiteImmediateGain(pinned), 0);
}

}  // namespace
}  // namespace tarnwick
