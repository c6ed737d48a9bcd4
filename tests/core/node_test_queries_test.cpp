// The board queries the reply scorers and the node check share: the pin-marked Black attacker,
// White's unpinned x-ray takers, the slider ray tests and the good-promotion tests. The attacker
// queries are checked against the legal moves of every node of shallow trees from the peer
// problems.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/attacks.h"
#include "core/fen.h"
#include "core/marked_attacker_lists.h"
#include "core/pawn_promotion_tests.h"
#include "core/promotion_threat.h"
#include "core/slider_rays.h"
#include "core/uncovered_lines.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Only the first two characters are read, so a move text such as "d4e6" can be passed whole for
// its origin and from its third character for its target.
constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// ---- FindBlackAttackerPinMarked ------------------------------------------------------------

TEST(NodeTestQueries, PinMarkedBlackAttackerCases) {
    // The rows pin down the order of preference: the king on d5 is returned although the c5 pawn
    // also attacks d4, and the c5 pawn is returned ahead of the knight on e6. A pinned man is
    // still reported, as e6 + 64 = 108.
    struct TCase {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szTarget;
        int m_nExpected;  // square (+64 when pinned), -1 when none
    } const aCases[] = {
        {"the king first, even where White guards and a pawn could take", "8/8/8/2pk4/8/3R4/8/K7 w - -", "d4",
         Sq("d5")},
        {"a pinned knight is returned with its mark", "4k3/8/4n3/8/3P4/8/8/K3R3 w - -", "d4", Sq("e6") + 64},
        {"nothing bears on the square", "k7/8/8/8/8/8/8/K7 w - -", "e4", -1},
        {"pawns before knights", "k7/8/4n3/2p5/3P4/8/8/K7 w - -", "d4", Sq("c5")},
        {"a rook behind a White man does not bear", "k7/8/8/3r4/3P4/3P4/8/K7 w - -", "d3", -1},
        {"the queen along a diagonal", "k7/8/8/8/8/5q2/8/K2N4 w - -", "d1", Sq("f3")},
    };
    for (const TCase& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 3);
        const int t = Sq(c.m_szTarget);
        // 200 is neither a square nor a square with the pin mark, which ends at 63 + 64 = 127. If
        // it survives the call, the output was left unwritten, as the rows without an attacker
        // require.
        std::uint8_t ucOut = 200;
        const bool bFound = FindBlackAttackerPinMarked(b, FileOf(t), RankOf(t), &ucOut);
        EXPECT_EQ(bFound, c.m_nExpected >= 0) << c.m_szWhat;
        EXPECT_EQ(int(ucOut), c.m_nExpected >= 0 ? c.m_nExpected : 200) << c.m_szWhat << ": the output";
    }
}

// A failed ASSERT inside the lambda leaves only that callback, so the walk goes on to its other
// nodes and may report more than one failure.
TEST(NodeTestQueries, AttackerQueriesAgreeWithTheLegalMoves) {
    int nNodes = 0, nChecked = 0;
    for (const std::string& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 5);
        WalkTree(root, 2, [&](TChessboard& b) {
            ++nNodes;
            for (int t = 0; t < 64; ++t) {
                if (t == b.BlackKingSquare()) continue;  // the king's own square: the king itself
                std::uint8_t ucOut = 0;
                const bool bFound = FindBlackAttackerPinMarked(b, FileOf(t), RankOf(t), &ucOut);
                ASSERT_EQ(bFound, IsAttackedByBlack(b, FileOf(t), RankOf(t))) << GetFENString(b, false) << " " << t;
                if (bFound) {
                    // The mask strips the pin mark of 64 and leaves the attacker's square.
                    ASSERT_TRUE(IsBlackMan(b.m_board[ucOut & 63])) << GetFENString(b, false) << " " << t;
                }
            }
            // With White in check, the legal moves are only those that answer the check, so they
            // would no longer match lists that leave out or mark pinned men alone. With Black to
            // move there are no White moves to compare.
            if (!b.WhiteToMove() || b.IsWhiteInCheck()) return;
            // Origin squares grouped by target. A set is used because a pawn that captures on the
            // last rank gives several legal moves from one square. Quiet moves are collected too,
            // but only targets holding a Black man are looked up below. The king is left out
            // because both lists omit it.
            std::set<int> aTakers[64];
            for (const TLegal& l : LegalMoves(b))
                if (b.m_board[l.m_move.m_from] != WHITE_KING) aTakers[l.m_move.m_to].insert(l.m_move.m_from);
            for (int t = 0; t < 64; ++t) {
                // A Black man other than the king on t: the plain entries are the legal takers.
                if (!IsBlackMan(b.m_board[t]) || b.m_board[t] == BLACK_KING) continue;
                // Sixteen entries are enough: a side has at most fifteen men besides its king.
                std::uint8_t aList[16];
                const int n = ListWhiteAttackersNoKingXrayUnpinned(b, FileOf(t), RankOf(t), aList);
                ASSERT_LE(n, 15);
                std::set<int> plain;
                for (int i = 0; i < n; ++i) {
                    ASSERT_TRUE((aList[i] & 64) == 0) << "a pinned man is left out, never marked";
                    // An x-ray entry carries 128 and so fails this test. Such a man cannot take
                    // until the one in front has gone, and it is therefore no legal taker yet.
                    if (aList[i] < 64) plain.insert(aList[i]);
                }
                ASSERT_EQ(plain, aTakers[t]) << GetFENString(b, false) << " target " << t;
                // The pin-marked list: its unmarked entries are the same legal takers.
                const int m = ListWhiteAttackersNoKingPinMarked(b, FileOf(t), RankOf(t), aList);
                // Entries of 64 and above are skipped here as pinned. For the sets to match, a man
                // pinned along the very line on which it captures has to come back unmarked,
                // because that capture is legal.
                std::set<int> free;
                for (int i = 0; i < m; ++i)
                    if (aList[i] < 64) free.insert(aList[i]);
                ASSERT_EQ(free, aTakers[t]) << GetFENString(b, false) << " target " << t << " (pin-marked)";
                ++nChecked;
            }
        });
        // The limit is looked at between positions, so the tree in progress is always finished.
        if (nNodes > 40000) break;
    }
    // Guards against a pass that compared next to nothing, for instance when few nodes have White
    // to move and not in check.
    EXPECT_GT(nChecked, 1000);
}

TEST(NodeTestQueries, XrayTakersBehindPawnsAndOnRays) {
    // 128 marks a man that bears on the target through its own men. In the first row c3 becomes 18
    // + 128 = 146 and b2 becomes 9 + 128 = 137. In the last row the rook on e2 is held to the
    // second rank by the rook on a2 and is dropped, yet the e1 rook behind it is still listed.
    struct TCase {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szTarget;
        std::vector<int> m_aExpected;
    } const aCases[] = {
        {"pawn, then bishop and queen behind it", "7k/8/8/4p3/3P4/2B5/1Q6/7K w - -", "e5",
         {Sq("d4"), Sq("c3") + 128, Sq("b2") + 128}},
        {"two rooks on a file", "4n2k/8/8/8/8/8/4R3/K3R3 w - -", "e8", {Sq("e2"), Sq("e1") + 128}},
        {"the front rook pinned: left out, the one behind still x-ray", "k3n3/8/8/8/8/8/r3R2K/4R3 w - -", "e8",
         {Sq("e1") + 128}},
    };
    for (const TCase& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 3);
        const int t = Sq(c.m_szTarget);
        std::uint8_t aList[16];
        const int n = ListWhiteAttackersNoKingXrayUnpinned(b, FileOf(t), RankOf(t), aList);
        // The order is part of the check: the man in front comes before those behind it. The bytes
        // are widened to int so that they compare with the expected numbers.
        EXPECT_EQ(std::vector<int>(aList, aList + n), c.m_aExpected) << c.m_szWhat;
    }
}

TEST(NodeTestQueries, PinMarkedWhiteTakers) {
    // These rows reuse two positions of the previous test to show the difference: men behind the
    // front taker are not listed, and the pinned rook on e2 is kept as 12 + 64 = 76. The last row
    // shows that the order does not follow square numbers, as d3 (19) comes before a1 (0).
    struct TCase {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szTarget;
        std::vector<int> m_aExpected;
    } const aCases[] = {
        {"no batteries, no men behind a pawn", "7k/8/8/4p3/3P4/2B5/1Q6/7K w - -", "e5", {Sq("d4")}},
        {"a rook pinned on its rank, marked", "k3n3/8/8/8/8/8/r3R2K/4R3 w - -", "e8", {Sq("e2") + 64}},
        {"a knight and a bishop, in group order", "7k/8/8/4p3/8/3N4/8/B6K w - -", "e5", {Sq("d3"), Sq("a1")}},
    };
    for (const TCase& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 3);
        const int t = Sq(c.m_szTarget);
        std::uint8_t aList[16];
        const int n = ListWhiteAttackersNoKingPinMarked(b, FileOf(t), RankOf(t), aList);
        EXPECT_EQ(std::vector<int>(aList, aList + n), c.m_aExpected) << c.m_szWhat;
    }
}

// ---- ray tests -----------------------------------------------------------------------------

TEST(NodeTestQueries, RayTests) {
    // From d4: up the file a White bishop then a Black rook; along the rank a White queen; down
    // the diagonal a Black bishop; the other ways the board's edge.
    TChessboard b = FromFen("k2r4/8/3B4/8/3K2Q1/8/1b6/8 w - -", 3);
    // Zero-based file and rank of d4. The last two arguments of each call are the file step and
    // the rank step, and the walk starts on the next square, so the White king on d4 itself does
    // not block.
    const int f = 3, r = 3;
    EXPECT_FALSE(IsBlackRookOrQueenOnRay(b, f, r, 0, 1)) << "a White man first hides the Black rook";
    EXPECT_FALSE(IsWhiteRookOrQueenOnRay(b, f, r, 0, 1)) << "a bishop is no rook-mover";
    EXPECT_TRUE(IsWhiteRookOrQueenOnRay(b, f, r, 1, 0));
    // Started from f4, the walk meets the queen on g4 at once. The answer depends on the kind of
    // man met and not on the direction, so a bishop-or-queen test along a rank still says true.
    EXPECT_TRUE(IsWhiteBishopOrQueenOnRay(b, 5, 3, 1, 0)) << "the queen moves along both kinds of line";
    EXPECT_TRUE(IsBlackBishopOrQueenOnRay(b, f, r, -1, -1));
    EXPECT_FALSE(IsBlackRookOrQueenOnRay(b, f, r, -1, 0)) << "a ray off the board meets nothing";
}

// ---- uncovered lines ------------------------------------------------------------------------

TEST(NodeTestQueries, MoveUncoversSliderAttack) {
    // The query looks at the line through the origin square: slider, mover and target must be
    // aligned with nothing else between them. Where the mover lands makes no difference, as the
    // d4d6 row shows, and whether the man can move that way is not examined either, since a knight
    // stands on d4.
    struct TCase {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szMove;
        const char* m_szSquare;
        bool m_bExpected;
    } const aCases[] = {
        {"a knight leaves the file of a rook", "k7/8/8/8/3N4/8/8/K2R4 w - -", "d4e6", "d8", true},
        {"the same knight in front of a bishop on the file", "k7/8/8/8/3N4/8/8/K2B4 w - -", "d4e6", "d8", false},
        {"a move along the line counts as long as the geometry holds", "k7/8/8/8/3N4/8/8/K2R4 w - -", "d4d6", "d8",
         true},
        {"a man between the mover and the square", "k7/8/3p4/8/3N4/8/8/K2R4 w - -", "d4e6", "d8", false},
        {"a pawn off a diagonal in front of a queen", "k7/8/8/8/8/2P5/1Q6/K7 w - -", "c3c4", "f6", true},
        {"no common line", "k7/8/8/8/3N4/8/8/K2R4 w - -", "d4e6", "e8", false},
        {"nothing behind the mover", "k7/8/8/8/3N4/8/8/K7 w - -", "d4e6", "d8", false},
    };
    for (const TCase& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 3);
        // The move is only described to the query. It is not played, so the mover still stands on
        // its origin square.
        const TMove m = MakeMove(Sq(c.m_szMove), Sq(c.m_szMove + 2));
        EXPECT_EQ(DoesMoveUncoverSliderAttack(b, m, Sq(c.m_szSquare)), c.m_bExpected) << c.m_szWhat;
    }
}

// ---- promotion tests -----------------------------------------------------------------------

TEST(NodeTestQueries, GoodPromotions) {
    // Each position has a single White pawn, on c7, so the test of that pawn and the scan for a
    // promotable one must agree. Promoting at once is the weaker condition: it holds in three rows
    // where the promotion is not good, with the king on e8, with the rook on c1 backing c8, and
    // with the bishop on f4 that covers c7 but not c8.
    struct TCase {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nPlies;
        bool m_bWhiteGood;         // IsWhitePawnPromotionGood on the c7 pawn
        bool m_bPromotable;        // HasPromotableWhitePawn
        bool m_bAtOnce;            // CanWhitePawnPromoteAtOnce
    } const aCases[] = {
        {"a free pawn, the Black king far", "6k1/2P5/8/8/8/8/8/K7 w - -", 3, true, true, true},
        {"the Black king two steps away on the eighth rank", "4k3/2P5/8/8/8/8/8/K7 w - -", 3, false, false, true},
        {"the Black king on d7: near and not behind", "8/2Pk4/8/8/8/8/8/K7 w - -", 3, false, false, false},
        {"king on d7, a White rook lifts the guard up the file", "8/2Pk4/8/8/8/8/8/K1R5 w - -", 3, false, false, true},
        {"a Black bishop covers c7", "6k1/2P5/8/8/5b2/8/8/K7 w - -", 3, false, false, true},
        {"a Black knight covers c8", "6k1/2P5/1n6/8/8/8/8/K7 w - -", 3, false, false, false},
        {"kings and pawns only, the Black king far below", "8/2P5/8/8/8/8/6k1/K7 w - -", 3, true, true, true},
    };
    for (const TCase& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, c.m_nPlies);
        // A copy taken before the queries, so that the comparison below shows whether any of the
        // three left a trace in the node.
        const TChessboard before = b;
        EXPECT_EQ(IsWhitePawnPromotionGood(b, Sq("c7")), c.m_bWhiteGood) << c.m_szWhat;
        EXPECT_EQ(HasPromotableWhitePawn(b), c.m_bPromotable) << c.m_szWhat;
        EXPECT_EQ(CanWhitePawnPromoteAtOnce(b), c.m_bAtOnce) << c.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szWhat << ": the node changed";
    }
}

// Lifting a man can help or spoil the threat. Without the knight on e6 nothing covers d8, and
// without the rook on a8 nothing can take on c8. Lifting the knight on e8 opens the rank from a8
// to the king on h8, and lifting the bishop on e4 opens the e-file from e8 to the White king. Both
// of those rows expect false.
TEST(NodeTestQueries, PromotionThreatWithAManRemoved) {
    struct TCase {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szLifted;
        bool m_bThreat;    // HasWhitePromotionThreat as the board stands
        bool m_bRemoved;   // ... with the man lifted
    } const aCases[] = {
        {"a knight shielding the Black king from a rook: the lift gives check", "R3n2k/3P4/8/8/8/8/8/K7 w - -", "e8",
         true, false},
        {"a knight guarding the promotion square", "7k/3P4/4n3/8/8/8/8/K7 w - -", "e6", false, true},
        {"the only man able to take back on c8", "r6k/2P5/8/8/8/8/8/K7 w - -", "a8", false, true},
        {"a bishop shielding the White king from a rook", "4r2k/P7/8/8/4b3/8/8/4K3 w - -", "e4", false, false},
    };
    for (const TCase& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 3);
        const TChessboard before = b;
        EXPECT_EQ(HasWhitePromotionThreat(b), c.m_bThreat) << c.m_szWhat;
        EXPECT_EQ(HasWhitePromotionThreatWithManRemoved(b, Sq(c.m_szLifted)), c.m_bRemoved) << c.m_szWhat;
        // Compared after both queries, so a man that was lifted and not restored would show up
        // here.
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szWhat << ": board, counters, cache and check state put back";
    }
}

// The White rook on g2 looks along the rank at the pawn on c2, but leaving the g-file would expose
// the king on g4 to the rook on g1, so the pawn is still found. In the last row the rook on a3
// stands behind the a2 pawn and would bear on a1 once it advances, so the answer is c2, square 10.
TEST(NodeTestQueries, BlackPawnAboutToPromote) {
    struct TCase {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nExpected;  // FindPromotingBlackPawn, 255 none
    } const aCases[] = {
        {"a free pawn on c2", "7k/8/8/8/8/8/2p5/7K b - -", Sq("c2")},
        {"the White king beside it", "7k/8/8/8/8/8/2p5/3K4 b - -", 255},
        {"a White rook covers the promotion square", "7k/8/8/8/8/8/2p5/R6K b - -", 255},
        {"a pinned White rook does not cover it", "7k/8/8/8/6K1/8/2p3R1/6r1 b - -", Sq("c2")},
        {"a pawn on the third rank is no candidate", "7k/8/8/8/8/2p5/8/7K b - -", 255},
        {"the second of two pawns", "7k/8/8/8/8/R7/p1p5/7K b - -", Sq("c2")},
    };
    for (const TCase& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 4);
        // 255 can stand for no pawn because squares end at 63. The cast makes a failure print a
        // number.
        EXPECT_EQ(int(FindPromotingBlackPawn(b)), c.m_nExpected) << c.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
