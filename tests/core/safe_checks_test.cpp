// Safe White checks: a check after which Black cannot take the man that moved.
#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "core/safe_moves.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(SafeWhiteChecks, DecidingCases) {
    // The two queen rows differ only in the knight on d8. From b1 the queen can check on b7 or b8,
    // both beside the king on a8, who simply takes her; the knight guards b7, so Qb7+ becomes
    // safe. In the en-passant rows d2-d4+ fails to exd3, until a rook on e1 pins the pawn e4 to
    // its king on e5.
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        bool m_bSafe;
    } aCases[] = {
        {"a rook check from afar", "k7/8/8/8/8/8/8/K6R w - -", true},
        {"no check at all", "k7/8/8/8/8/8/8/K7 w - -", false},
        {"only checks next to the king, uncovered", "k7/8/2p5/p7/8/8/8/1Q5K w - -", false},
        {"the same check covered by a knight", "k2N4/8/2p5/p7/8/8/8/1Q5K w - -", true},
        {"a king step uncovers the rook behind it", "4k3/8/8/8/8/8/4K3/4R3 w - -", true},
        {"a double step that a Black pawn takes en passant", "8/8/8/4k3/4p3/8/3P4/K2R4 w - -", false},
        {"the en-passant capture would expose the Black king", "8/8/8/4k3/4p3/8/3P4/K2RR3 w - -", true},
        {"Black to move: the answer after a pass", "k7/8/8/8/8/8/8/K6R b - -", true},
        {"Black in check: no pass, no safe check claimed", "k6R/8/8/8/8/8/8/K7 b - -", false},
    };
    for (const auto& c : aCases) {
        // The side to move sets the parity of the second argument: 9 with White to move, 8 with
        // Black.
        const bool bWhite = std::string(c.m_szFen).find(" w ") != std::string::npos;
        TChessboard b = FromFen(c.m_szFen, bWhite ? 9 : 8);
        const TChessboard before = b;
        EXPECT_EQ(HasSafeWhiteCheck(b), c.m_bSafe) << c.m_szWhat;
        EXPECT_EQ(HasSafeWhiteCheckNoRepetition(b, 99), c.m_bSafe) << c.m_szWhat << " (no repetition possible)";
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szWhat;
    }
}

TEST(SafeWhiteChecks, ACheckThatRepeatsDoesNotCount) {
    // Rh1-h6+ Kb6-b7 Rh6-h1 Kb7-b6: the check Rh6+ again would bring back the position four plies
    // up with only reversible moves between; it is the only check (the pawn b2 shuts the b-file).
    TChessboard n0 = FromFen("8/8/1k6/8/8/8/1P6/K6R w - -", 11);
    const char* aLine[] = {"h1h6", "b6b7", "h6h1", "b7b6"};
    TChessboard aNodes[4];
    TChessboard* pParent = &n0;
    for (int i = 0; i < 4; ++i) {
        // The copy also brings along the parent's own m_pParent, so the link has to be set after
        // it. The nodes chain back to n0 by address and must stay in place until the last query.
        aNodes[i] = *pParent;
        aNodes[i].m_pParent = pParent;
        const std::string sMove = aLine[i];
        TMove m = MakeMove(String2Square(sMove.substr(0, 2).c_str()), String2Square(sMove.substr(2, 2).c_str()));
        if (i % 2 == 0) {
            ASSERT_TRUE(MakeWhiteMove(aNodes[i], m)) << aLine[i];
        } else {
            ASSERT_EQ(MakeBlackMove(aNodes[i], m, 0), MAKE_DONE) << aLine[i];
        }
        pParent = &aNodes[i];
    }
    // Four plies on, the men stand as in n0 with White to move again. Rh6+ from here would
    // recreate aNodes[0]; from n0 it has no earlier twin, so only the history separates the two
    // answers.
    TChessboard& n = aNodes[3];
    EXPECT_TRUE(HasSafeWhiteCheck(n0));
    EXPECT_TRUE(HasSafeWhiteCheckNoRepetition(n0, 11)) << "at the root nothing repeats";
    EXPECT_TRUE(HasSafeWhiteCheck(n));
    EXPECT_FALSE(HasSafeWhiteCheckNoRepetition(n, 11));
}

}  // namespace
}  // namespace tarnwick
