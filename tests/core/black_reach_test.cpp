// Two-move routes of Black men (the edge cases of each kind: a rook that needs a capture, a
// bishop's straight diagonal, a king whose middle square is covered, castling rights, a pinned
// knight, a pawn promoting on the way) and Black's checking moves against a naive attack scan.
#include "core/black_reach.h"

#include <gtest/gtest.h>

#include "core/make_move.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(BlackReach, Routes) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"rook with a clear file: one move is no route", "r6k/8/8/8/8/8/8/K7 w - -", "a8", "a3", false},
        {"rook taking the one White man on its file", "r6k/8/8/N7/8/8/8/K7 w - -", "a8", "a3", true},
        {"rook through a corner", "r6k/8/8/8/8/8/8/K7 w - -", "a8", "d3", true},
        {"rook through corners held by Black", "rn5k/p7/8/8/8/8/8/K7 w - -", "a8", "d3", false},
        {"bishop straight down its diagonal", "2b4k/8/8/8/8/8/8/K7 w - -", "c8", "f5", true},
        {"king two steps, middle square covered", "8/8/8/8/3k4/8/8/K3R3 w - -", "d4", "f6", false},
        {"king two steps, middle square free", "8/8/8/8/3k4/8/8/K7 w - -", "d4", "f6", true},
        {"castling, then the rook down the f-file", "4k2r/8/8/8/8/8/8/K7 w - -", "e8", "f4", true},
        {"castling blocked by an attack on f8", "4k2r/8/8/8/8/8/8/K4R2 w - -", "e8", "f4", false},
        {"knight two jumps", "4k3/3n4/8/8/8/8/8/K7 w - -", "d7", "c4", true},
        {"knight pinned against its king", "4k3/3n4/8/1B6/8/8/8/K7 w - -", "d7", "c4", false},
        {"pawn promoting, the queen up the file", "7k/8/8/8/8/8/1p6/7K w - -", "b2", "b5", true},
        {"pawn promoting onto the square itself", "7k/8/8/8/8/8/1p6/7K w - -", "b2", "b1", false},
        {"pawn two squares down its file", "7k/8/8/8/3p4/8/8/K7 w - -", "d4", "c2", true},
        {"knight stepping out of the queen's file", "3q3k/8/8/3n4/8/8/8/K7 w - -", "d5", "d2", true},
        {"the knight in front of a bishop's file is no step-aside", "3b3k/8/8/3n4/8/8/8/K7 w - -", "d5", "d2", false},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(CanBlackPieceReachSquare(b, Sq(c.m_szFrom), Sq(c.m_szTo)), c.m_bExpected) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
    }
}

TEST(BlackReach, CastlingRightsFollowTheLine) {
    // The king comes to e8 along the line: no castling, so no route to f4.
    TChessboard root = FromFen("3k3r/8/8/8/8/8/8/K7 w - -", 5);
    TChessboard child = root;
    child.m_pParent = &root;
    TMove w = MakeMove(Sq("a1"), Sq("a2"));
    ASSERT_TRUE(MakeWhiteMove(child, w));
    TChessboard grandchild = child;
    grandchild.m_pParent = &child;
    TMove bm = MakeMove(Sq("d8"), Sq("e8"));
    ASSERT_EQ(MakeBlackMove(grandchild, bm, 0), MAKE_DONE);
    EXPECT_FALSE(CanBlackPieceReachSquare(grandchild, Sq("e8"), Sq("f4")));
}

TEST(BlackReach, AnotherMan) {
    TChessboard pinned = FromFen("4k3/3n4/8/1B6/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(CanAnotherBlackManReachSquare(pinned, 2, 3));
    TChessboard free = FromFen("4k3/3n4/8/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(CanAnotherBlackManReachSquare(free, 2, 3));
    // The man on the square itself does not count.
    EXPECT_FALSE(CanAnotherBlackManReachSquare(free, 3, 6));
}

// Black's checks: every legal Black move whose board leaves the White king attacked by a naive scan.
TEST(BlackReach, CheckingMovesAgreeWithNaiveScan) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - -", 3},
        {"4k3/8/8/8/8/8/1p6/2K5 b - -", 1},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 2);
    int nBlack = 0, nChecks = 0;
    for (auto& [sFen, nDepth] : roots) {
        const bool bBlack = sFen.find(" b ") != std::string::npos;
        TChessboard root = FromFen(sFen, bBlack ? 6 : 7);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (b.WhiteToMove()) return;
            bool bNaive = false;
            for (auto& l : testing_oracle::LegalMoves(b)) {
                if (l.m_move.IsPass()) continue;
                const int k = testing::KingOf(l.m_child.m_board, true);
                if (testing::NaiveAttackedBy(l.m_child.m_board, k, false)) bNaive = true;
            }
            const TChessboard before = b;
            ASSERT_EQ(BlackHasCheckingMove(b), bNaive) << GetFENString(b, false);
            ASSERT_TRUE(SameBytes(before, b));
            ++nBlack;
            nChecks += bNaive;
        });
    }
    EXPECT_GT(nBlack, 500);
    EXPECT_GT(nChecks, 0);
    EXPECT_LT(nChecks, nBlack);
}

}  // namespace
}  // namespace tarnwick
