// Frozen men, loose pawns and the single-queen-mate squares.
#include "engine/patterns/frozen_men.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/heuristic_hooks.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

// Keeps the list's own order, so the comparisons below check the order of the squares as well as
// their presence.
std::vector<int> Squares(const TSquareList64& list) { return {list.begin(), list.begin() + list.Size()}; }

// Expected squares stand in ascending square number, which is why e2 (12) comes before c3 (18).
// The White king on a1 is listed in each row, the Black king in none. A pawn's entry can hang on
// the men below it: e5 is frozen over the chain e2, e3, e4, yet not over an empty e4.
TEST(FrozenMen, ListsOfFrozenMenAndLoosePawns) {
    struct TCase {
        const char* m_szWhat;
        const char* m_szFen;
        std::vector<int> m_frozen, m_loose;
    };
    const TCase aCases[] = {
        {"a pawn on e5 over an empty e4: in neither list", "k7/8/8/4p3/8/8/8/K7 w - -", {Sq("a1")}, {}},
        {"a pawn on e5 over White men on e4, e3 and e2", "k7/8/8/4p3/4P3/4N3/4B3/K7 w - -",
         {Sq("a1"), Sq("e2"), Sq("e3"), Sq("e4"), Sq("e5")}, {Sq("e5")}},
        {"the queen and the Black king are never listed; Black pieces are", "kr6/8/8/8/8/8/8/K2Q4 w - -",
         {Sq("a1"), Sq("b8")}, {}},
        {"a pawn on the 2nd rank defended by a knight is not loose", "k7/8/8/8/8/2n5/4p3/K7 b - -",
         {Sq("a1"), Sq("e2"), Sq("c3")}, {}},
        {"a pawn defended only by its king is loose", "8/8/8/8/8/8/4pk2/K7 b - -", {Sq("a1"), Sq("e2")}, {Sq("e2")}},
        {"a pawn whose neighbour above is guarded by a piece is not loose", "k7/8/8/8/8/3rp3/4p3/K7 b - -",
         {Sq("a1"), Sq("e2"), Sq("d3"), Sq("e3")}, {}},
        {"a pawn over an unlisted square is in neither list", "k7/8/8/8/4p3/8/4p3/K7 b - -", {Sq("a1"), Sq("e2")},
         {Sq("e2")}},
    };
    for (const TCase& c : aCases) {
        const TChessboard b = FromFen(c.m_szFen, 5);
        TSquareList64 frozen, loose;
        frozen.Add(60);  // both are emptied first
        loose.Add(61);
        CollectFrozenMenLists(b, frozen, loose);
        EXPECT_EQ(Squares(frozen), c.m_frozen) << c.m_szWhat;
        EXPECT_EQ(Squares(loose), c.m_loose) << c.m_szWhat;
    }
}

TEST(FrozenMen, SolidDefenceAndWhiteFrozenByBlackPawns) {
    // Only the king defends e5: not solid. A pawn on d6 defends it, itself defended by a rook: solid.
    EXPECT_FALSE(IsSquareSolidlyDefendedByBlack(FromFen("8/8/3k4/4p3/8/8/8/K7 w - -", 5), 4, 4));
    // The two numbers are zero-based file and rank, so 4, 4 is e5. The pawn d6 guards e5, but
    // nothing guards d6, and such a defence does not count as solid; the rook d7 in the next
    // position supplies the missing support.
    EXPECT_FALSE(IsSquareSolidlyDefendedByBlack(FromFen("k7/8/3p4/4p3/8/8/8/K7 w - -", 5), 4, 4));
    EXPECT_TRUE(IsSquareSolidlyDefendedByBlack(FromFen("k7/3r4/3p4/4p3/8/8/8/K7 w - -", 5), 4, 4));

    // The last three rows belong together: a queen alone or an a2 pawn alone leaves White frozen,
    // but both together do not, since the pawn is passed over only while White has no queen.
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        bool m_bFrozen;
    } aCases[] = {
        {"lone king e4, pawn e5 defended by a knight f7", "k7/5n2/8/4p3/4K3/8/8/8 w - -", true},
        {"lone king e4, only defender an undefended pawn d6", "k7/8/3p4/4p3/4K3/8/8/8 w - -", false},
        {"a White rook on the 7th rank", "k7/1R6/8/4p3/4K3/8/8/5n2 w - -", false},
        {"the queen is passed over", "k7/5n2/8/4p3/4K3/8/8/Q7 w - -", true},
        {"pawns count while White has a queen", "k7/5n2/8/4p3/4K3/8/P7/Q7 w - -", false},
        {"pawns are passed over without a queen", "k7/5n2/8/4p3/4K3/8/P7/8 w - -", true},
    };
    for (const auto& c : aCases) EXPECT_EQ(IsWhiteFrozenByBlackPawns(FromFen(c.m_szFen, 5)), c.m_bFrozen) << c.m_szWhat;
}

TEST(FrozenMen, SingleQueenMateSquares) {
    // Back rank: the Black king's square e8 behind its pawns; a Black rook's square never; a square
    // a White rook attacks never.
    const TChessboard b = FromFen("4k3/3ppp2/8/8/8/8/8/K2Q4 w - -", 5);
    // File 4, rank 7 is e8.
    EXPECT_TRUE(IsSingleQueenMateSquare(b, 4, 7));
    EXPECT_FALSE(IsSingleQueenMateSquare(FromFen("4r3/3ppp2/8/8/8/8/8/K2Q3k w - -", 5), 4, 7));
    EXPECT_FALSE(IsSingleQueenMateSquare(FromFen("R3k3/3ppp2/8/8/8/8/8/K2Q4 w - -", 5), 4, 7));
    // Black knights that cover both queen squares c8 and g8 spoil the pattern; one is not enough.
    EXPECT_FALSE(IsSingleQueenMateSquare(FromFen("4k3/n2ppp2/7n/8/8/8/8/K2Q4 w - -", 5), 4, 7));
    // The a7 knight covers c8 but not g8, so one of the two queen squares stays open.
    EXPECT_TRUE(IsSingleQueenMateSquare(FromFen("4k3/n2ppp2/8/8/8/8/8/K2Q4 w - -", 5), 4, 7));

    // 255 cannot be a square number, so it serves as the end mark; an empty list is that mark in
    // byte 0 with zeros above it.
    EXPECT_EQ(PackSingleQueenMateSquares(FromFen("k7/8/8/8/8/8/8/K2Q4 w - -", 5)), 255u) << "no pattern anywhere";
    // On this board e8 does qualify and lies seven king steps from a1, yet the answer is false:
    // the squares are taken from the packed word, not searched for again on the board.
    EXPECT_FALSE(HasSingleQueenMateSquareFarFromWhiteKing(b, 255));

    // The packed word over the positions of a walk: at most four squares, byte 0 the last kept,
    // 255 above them, farther from the edge first and corners last.
    auto edge = [](int s) {
        // Distance to the nearest border, 0 to 3: d3 gives min(3, 2) = 2 and e8 gives min(3, 0) =
        // 0. Corners also give 0, like the rest of the border, so they need the separate test
        // below.
        const int t[8] = {0, 1, 2, 3, 3, 2, 1, 0};
        return std::min(t[FileOf(s)], t[RankOf(s)]);
    };
    auto corner = [](int s) { return s == 0 || s == 7 || s == 56 || s == 63; };
    int nPacked = 0;
    for (const char* szFen : {"4k3/3ppp2/8/8/8/8/8/K2Q4 w - -", "6k1/5ppp/8/8/8/8/PPP5/K2Q4 w - -",
                              "2k5/1ppp4/8/8/8/8/5PPP/3Q2K1 w - -", "7k/6pp/1p6/p7/8/8/8/K2Q4 w - -"}) {
        TChessboard root = FromFen(szFen, 3);
        WalkTree(root, 2, [&](TChessboard& n) {
            std::vector<int> all;
            for (int s = 0; s < 64; ++s)
                if (IsSingleQueenMateSquare(n, FileOf(s), RankOf(s))) all.push_back(s);
            // With e8 (60) as the sole square the word is 60 + 255 * 256 = 65340. Reading bytes
            // upward until 255 gives k = 1; reading them back from k - 1 down to 0 restores the
            // sort order.
            const std::uint32_t u = PackSingleQueenMateSquares(n);
            std::vector<int> kept;  // in sort order: byte k-1 first
            int k = 0;
            while (k < 4 && ((u >> (8 * k)) & 255) != 255) ++k;
            for (int i = k - 1; i >= 0; --i) kept.push_back(int((u >> (8 * i)) & 255));
            // At most four squares fit, so a longer list must be cut to exactly four and a shorter
            // one kept whole.
            ASSERT_EQ(kept.size(), std::min<std::size_t>(all.size(), 4)) << GetFENString(n, false);
            // With three squares the 255 fills the top byte, and with four there is no end mark,
            // so no bytes remain to check. The guard also keeps the shift at 24 or less; shifting
            // a 32-bit value by 32 is undefined.
            if (k < 3) {
                ASSERT_EQ(u >> (8 * (k + 1)), 0u) << "bytes above the 255 are 0";
            }
            nPacked += !kept.empty();
            for (std::size_t i = 0; i < kept.size(); ++i) {
                ASSERT_NE(std::find(all.begin(), all.end(), kept[i]), all.end());
                // Checking neighbours is enough to prove the whole order. A corner may follow
                // anything, so nothing is asked when the next square is one.
                if (i + 1 < kept.size() && !corner(kept[i + 1])) {
                    ASSERT_FALSE(corner(kept[i])) << "a corner before a non-corner";
                    ASSERT_GE(edge(kept[i]), edge(kept[i + 1]));
                }
            }
            // A square left out is never farther from the edge than a kept non-corner.
            for (const int s : all)
                if (std::find(kept.begin(), kept.end(), s) == kept.end() && !corner(s)) {
                    // Ties are allowed: a dropped square may be as far from the edge as a kept
                    // one, but a corner may not be kept in its place.
                    for (const int t : kept) ASSERT_TRUE(!corner(t) && edge(t) >= edge(s));
                }
            bool bFar = false;
            // Far means more than two king steps. Only kept squares count, so a distant square cut
            // from the word does not make the answer true.
            for (const int s : kept) bFar |= KingDistance(s, SquareOf(n.m_cWhiteKingFile, n.m_cWhiteKingRank)) > 2;
            ASSERT_EQ(HasSingleQueenMateSquareFarFromWhiteKing(n, u), bFar);
        });
    }
    // Shows that at least one visited node had a square to pack; otherwise the order checks above
    // would have tested nothing.
    EXPECT_GT(nPacked, 0);
}

TEST(FrozenMen, FrozenKingStaysUnderTheSingleQueenMode) {
    // The hook the search installs: here a stand-in that freezes e1.
    const auto saved = g_heuristicHooks.fnIsFrozenMan;
    // Ignores the board and answers true for square 4 (e1) whoever stands there.
    g_heuristicHooks.fnIsFrozenMan = [](const TChessboard&, TSquare s) { return s == 4; };
    TChessboard b = FromFen("k7/8/8/8/8/8/8/3QK3 w - -", 5);
    auto kingMoves = [&] {
        TMove a[kMaxMovesPerNode];
        // Generation fills the array first, then the filter works on that same array and returns
        // the count that is left.
        const int n = FilterLegalWhiteMoves(b, a, GenerateWhiteMoveList(b, a));
        int k = 0;
        // The mask keeps the low six bits of the from field, the square number 0 to 63, so bits
        // above them cannot hide a king move.
        for (int i = 0; i < n; ++i) k += (a[i].m_from & 63) == 4;
        return k;
    };
    // The hook is already in place here, so this also shows that the hook alone does not stop the
    // king.
    EXPECT_GT(kingMoves(), 0) << "without the mode the king moves";
    b.Heur = SH_SINGLEQUEENMATE;
    // The lambda captures the board by reference, so this second call sees the mode set just
    // above.
    EXPECT_EQ(kingMoves(), 0);
    g_heuristicHooks.fnIsFrozenMan = saved;
}

}  // namespace
}  // namespace tarnwick
