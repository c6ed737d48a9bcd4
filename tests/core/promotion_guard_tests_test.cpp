// Pawn targets of White's ordering: blocking Black pawns whose capture frees a White pawn, the lone
// guard of a promotion square, and Black men that can take a seventh-rank pawn or reach its
// promotion square. Every test leaves the node as it found it.
#include "core/promotion_guard_tests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using testing::NodeFromFen;

// "d4" gives 3 + 8 * 3 = 27. The text is not checked.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// Runs a test and checks the node is byte-identical afterwards.
template <typename TFn>
auto Unchanged(TChessboard& b, TFn fn) {
    // The copy is made with memcpy rather than by assignment so that padding bytes match too;
    // otherwise memcmp could report a difference where no field changed.
    TChessboard before;
    std::memcpy(static_cast<void*>(&before), &b, sizeof b);
    // The function works on the live node, not on the copy. It has to return a value, since its
    // result is stored here.
    auto result = fn(b);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << "the node changed";
    return result;
}

TEST(PromotionGuardTests, UnguardedBlockingBlackPawns) {
    // A blocker is listed when its capture opens the way. The knight f5 guards d4, the pawn e6
    // covers d5 on the way up, and the pawn d7 still stands on the file, so each of those cases
    // expects an empty list.
    const struct {
        const char* szWhat;
        const char* szFen;
        std::vector<int> squares;
    } aCases[] = {
        {"directly in front, path free behind it", "7k/8/8/8/3p4/3P4/8/K7 w - - 0 1", {Sq("d4")}},
        {"one empty square between", "7k/8/8/3p4/8/3P4/8/K7 w - - 0 1", {Sq("d5")}},
        {"guarded by a knight", "7k/8/8/5n2/3p4/3P4/8/K7 w - - 0 1", {}},
        {"a Black pawn beside the path", "7k/8/4p3/8/3p4/3P4/8/K7 w - - 0 1", {}},
        {"a second pawn ahead on the file", "7k/3p4/8/8/3p4/3P4/8/K7 w - - 0 1", {}},
        {"two files", "7k/8/8/8/1p4p1/1P4P1/8/K7 w - - 0 1", {Sq("b4"), Sq("g4")}},
    };
    for (const auto& c : aCases) {
        TChessboard b = NodeFromFen(c.szFen);
        TSquareList list;
        list.m_count = 5;  // cleared by the test
        // The lambda returns a dummy 0 because the wrapper cannot store the result of a void call;
        // the real answer is in the list.
        Unchanged(b, [&](TChessboard& n) {
            ListUnguardedBlockingBlackPawns(n, list);
            return 0;
        });
        // Only the first m_count entries are valid. They are compared in order, so b4 has to come
        // before g4.
        EXPECT_EQ(std::vector<int>(list.m_squares.begin(), list.m_squares.begin() + list.m_count), c.squares)
            << c.szWhat;
    }
}

TEST(PromotionGuardTests, LoneGuardOfPromotionSquare) {
    // A guard is given by its square, c6 being 2 + 8 * 5 = 42. There are two answers without one:
    // 255 in most cases, and 0 when no Black man but the king can take on the promotion square.
    // The king b7 protects c6 until the rook c1 attacks it along the open file, as the king could
    // then not take back.
    const struct {
        const char* szWhat;
        const char* szFen;
        int nGuard;
    } aCases[] = {
        {"no seventh-rank pawn", "8/8/2n5/3P4/8/8/8/K6k w - - 0 1", 255},
        {"a knight alone guards d8", "8/3P4/2n5/8/8/8/8/K6k w - - 0 1", Sq("c6")},
        {"two guards", "7r/3P4/2n5/8/8/8/8/K6k w - - 0 1", 255},
        {"promotion square taken", "3b4/3P4/2n5/8/8/8/8/K6k w - - 0 1", 255},
        {"the guard protected by its king, White not on it", "8/1k1P4/2n5/8/8/8/8/K7 w - - 0 1", 255},
        {"the same guard attacked by a White rook", "8/1k1P4/2n5/8/8/8/8/K1R5 w - - 0 1", Sq("c6")},
        {"the guard protected by another Black man", "8/3P4/2n5/1b6/8/8/8/K6k w - - 0 1", 255},
        {"no Black man but the king can take there: the search ends", "8/3P4/8/8/8/8/8/K6k w - - 0 1", 0},
    };
    for (const auto& c : aCases) {
        TChessboard b = NodeFromFen(c.szFen);
        EXPECT_EQ(Unchanged(b, [](TChessboard& n) { return FindLoneGuardOfPromotionSquare(n); }), c.nGuard) << c.szWhat;
    }
}

TEST(PromotionGuardTests, BlackManStopsSeventhRankPawn) {
    // Both questions are asked of every case. The pinned knight b6 may not take, because leaving
    // the diagonal opens the bishop d8 to the king a5. For the second question a promotion square
    // already covered gives false: the bishop a5 sees d8, and so does the king c7. Once the rook
    // a8 covers d8 too, the king no longer counts as a guard and the rook h1 does.
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szMan;
        bool bTakes, bReaches;
    } aCases[] = {
        {"bishop on an open diagonal", "7k/3P4/8/8/b7/8/8/K7 b - - 0 1", "a4", true, false},
        {"bishop with a White knight between", "7k/3P4/2N5/8/b7/8/8/K7 b - - 0 1", "a4", false, false},
        {"king next to an unguarded pawn", "4k3/3P4/8/8/8/8/8/K7 b - - 0 1", "e8", true, false},
        {"king next to a pawn White guards", "4k3/3P4/8/8/8/8/8/K2R4 b - - 0 1", "e8", false, false},
        {"knight a jump away", "7k/3P4/1n6/8/8/8/8/K7 b - - 0 1", "b6", true, false},
        {"pinned knight", "3B4/3P4/1n6/k7/8/8/8/K7 b - - 0 1", "b6", false, false},
        {"rook two moves from the promotion square", "7k/3P4/8/8/8/8/K7/7r b - - 0 1", "h1", false, true},
        {"a bishop already covers the promotion square", "7k/3P4/8/b7/8/8/K7/7r b - - 0 1", "h1", false, false},
        {"the Black king covers it unopposed", "8/2kP4/8/8/8/8/K7/7r b - - 0 1", "h1", false, false},
        {"the Black king covers it, a White rook too", "R7/2kP4/8/8/8/8/K7/7r b - - 0 1", "h1", false, true},
        {"a Black pawn", "7k/3P4/8/8/7p/8/8/K7 b - - 0 1", "h4", false, false},
        {"an empty square", "7k/3P4/8/8/8/8/8/K7 b - - 0 1", "h4", false, false},
    };
    for (const auto& c : aCases) {
        TChessboard b = NodeFromFen(c.szFen);
        const int s = Sq(c.szMan);
        // Each question has its own before-and-after comparison, so a changed node is blamed on
        // the call that changed it.
        EXPECT_EQ(Unchanged(b, [&](TChessboard& n) { return CanBlackManTakeSeventhRankPawn(n, s); }), c.bTakes)
            << c.szWhat;
        EXPECT_EQ(Unchanged(b, [&](TChessboard& n) { return CanBlackManReachFreePromotionSquare(n, s); }), c.bReaches)
            << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
