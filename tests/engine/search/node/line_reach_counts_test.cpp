// The White sliders' reach counts, the two-line test of a man and its king, and the White king's
// steps off a royal battery.
#include "engine/search/node/line_reach_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/attackers.h"
#include "engine/patterns/black_line_escapes.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(LineReachCounts, RaysStopAtTheFirstMan) {
    const struct {
        const char* m_pFen;
        const char* m_pSquare;
        int m_nDiagonal, m_nLine;
    } aCases[] = {
        {"7k/8/8/8/8/8/8/K7 w - -", "a1", 7, 14},  // the Black king h8 ends the diagonal, counted
        {"7k/8/8/8/8/2p5/8/K7 w - -", "a1", 2, 14},
        {"7k/8/8/8/8/2P5/8/K7 w - -", "a1", 1, 14},
        {"7k/8/8/8/3Q4/8/8/K7 w - -", "d4", 12, 14},  // the White king a1 ends a diagonal, uncounted
    };
    for (const auto& c : aCases) {
        const TChessboard b = FromFen(c.m_pFen, 5);
        EXPECT_EQ(CountDiagonalReachForWhite(b.m_board, String2Square(c.m_pSquare)), c.m_nDiagonal) << c.m_pFen;
        EXPECT_EQ(CountLineReachForWhite(b.m_board, String2Square(c.m_pSquare)), c.m_nLine) << c.m_pFen;
    }
}

TEST(LineReachCounts, OpenLinesToOwnKingAndSquare) {
    const TChessboard b = FromFen("7k/8/8/8/3R4/8/8/3K4 w - -", 5);
    EXPECT_TRUE(HasOpenLinesToOwnKingAndSquare(b, String2Square("d4"), String2Square("h8"))) << "two different lines";
    EXPECT_FALSE(HasOpenLinesToOwnKingAndSquare(b, String2Square("d4"), String2Square("h7"))) << "no line to h7";
    const TChessboard blocked = FromFen("7k/6p1/8/8/3R4/3P4/8/3K4 w - -", 5);
    EXPECT_FALSE(HasOpenLinesToOwnKingAndSquare(blocked, String2Square("d4"), String2Square("a4")))
        << "d3 closes the line to the king";
    EXPECT_FALSE(HasOpenLinesToOwnKingAndSquare(blocked, String2Square("g7"), String2Square("a1")))
        << "a Black man against the Black king: g7 sees h8 but not a1 past d4";
    EXPECT_TRUE(HasOpenLinesToOwnKingAndSquare(blocked, String2Square("g7"), String2Square("e5")));
}

// A pin-marked attacker is admitted when it sees its king and the target, whatever line the pin
// runs along: the bishop pinned on the d-file still counts against g7; without a target, not.
TEST(LineReachCounts, CheapestAttackerAdmitsPinnedManWithOpenLines) {
    const TChessboard b = FromFen("3r3k/6p1/8/8/3B4/8/8/3K4 w - -", 5);
    const std::uint8_t aPinned[] = {std::uint8_t(String2Square("d4") | ATTACKER_PINNED)};
    EXPECT_EQ(PickCheapestWhiteAttacker(b, 1, aPinned, String2Square("g7")), String2Square("d4"));
    EXPECT_EQ(PickCheapestWhiteAttacker(b, 1, aPinned, -1), 255);
    // With d2 taken the bishop no longer sees its king: left out.
    const TChessboard closed = FromFen("3r3k/6p1/8/8/3B4/8/3P4/3K4 w - -", 5);
    EXPECT_EQ(PickCheapestWhiteAttacker(closed, 1, aPinned, String2Square("g7")), 255);
}

std::vector<std::string> Targets(const TMove* p, int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(SquareName(p[i].m_to));
    std::sort(v.begin(), v.end());
    return v;
}

TEST(LineReachCounts, KingStepsOffARoyalBattery) {
    TChessboard b = FromFen("7k/8/8/8/8/8/8/R3K3 w - -", 5);
    const TChessboard before = b;
    TMove a[8];
    int n = AddWhiteKingUnmaskingMoves(b, 7, 0, a);
    EXPECT_EQ(Targets(a, n), (std::vector<std::string>{"d2", "e2", "f2"})) << "d1 and f1 stay on the line";
    EXPECT_EQ(a[0].m_from, String2Square("e1"));
    EXPECT_TRUE(SameBytes(before, b));
    TChessboard guarded = FromFen("7k/8/8/8/8/7n/8/R3K3 w - -", 5);
    n = AddWhiteKingUnmaskingMoves(guarded, 7, 0, a);
    EXPECT_EQ(Targets(a, n), (std::vector<std::string>{"d2", "e2"})) << "the knight h3 covers f2";
    TChessboard bishop = FromFen("7k/8/8/8/8/8/8/B3K3 w - -", 5);
    EXPECT_EQ(AddWhiteKingUnmaskingMoves(bishop, 7, 0, a), 0) << "a bishop behind the king on a rank";
    TChessboard closed = FromFen("7k/8/8/8/8/8/8/R3K1N1 w - -", 5);
    EXPECT_EQ(AddWhiteKingUnmaskingMoves(closed, 7, 0, a), 0) << "g1 closes the line from h1";
}

}  // namespace
}  // namespace tarnwick
