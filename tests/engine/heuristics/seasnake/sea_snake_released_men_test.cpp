// White men the sea snake releases during a line, and the seven-ply mate search after a Black
// promotion.
#include "engine/heuristics/seasnake/sea_snake_released_men.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/sea_snake_seven_ply.h"
#include "engine/search/main/solve.h"
#include "tests/support/reference_solver.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using test_heuristics::TSearchRoot;

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

TEST(SeaSnakeReleasedMen, TheListBelongsToTheLineThatSetTheBit) {
    TSearchRoot r("4k3/8/8/8/8/8/8/R3K3 w - -", 17);
    r.Td().m_SeaSnakeReleasedMen.Add(Sq("h8"));  // left over from a sibling line
    ReleaseWhiteMan(r.m_node, Sq("a1"));
    EXPECT_NE(r.m_node.m_shPositionTraits & TRAITS_SEASNAKE_RELEASED, 0);
    ASSERT_EQ(r.Td().m_SeaSnakeReleasedMen.m_count, 1);
    EXPECT_EQ(r.Td().m_SeaSnakeReleasedMen.m_squares[0], Sq("a1"));
    ReleaseWhiteMan(r.m_node, Sq("e1"));
    EXPECT_EQ(r.Td().m_SeaSnakeReleasedMen.m_count, 2) << "the same line adds";
}

TEST(SeaSnakeReleasedMen, BlackPawnCaptureFreesThePawnBelowItsSquare) {
    // Kf1, then d4xe3: the White pawn on d3 may move again.
    TSearchRoot r("4k3/8/8/8/3p4/3PN3/8/4K3 w - -", 17);
    TChessboard child, grand;
    CopyChild(child, r.m_node);
    TMove w = MakeMove(Sq("e1"), Sq("f1"));
    ASSERT_TRUE(MakeWhiteMove(child, w));
    CopyChild(grand, child);
    TMove b = MakeMove(Sq("d4"), Sq("e3"));
    ASSERT_EQ(MakeBlackMove(grand, b, 0), MAKE_DONE);
    NoteReleasedPawn(grand);
    EXPECT_EQ(r.Td().m_SeaSnakeReleasedMen.m_count, 0) << "without the line's bit nothing is noted";
    grand.m_shPositionTraits |= TRAITS_SEASNAKE_RELEASED;
    NoteReleasedPawn(grand);
    ASSERT_EQ(r.Td().m_SeaSnakeReleasedMen.m_count, 1);
    EXPECT_EQ(r.Td().m_SeaSnakeReleasedMen.m_squares[0], Sq("d3"));
}

TEST(SeaSnakeReleasedMen, WhichCapturesReleaseTheCapturer) {
    struct TCase {
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szFrozen;  // a Black piece every move of which is refuted ("": none)
        bool m_bReleased;
        const char* m_szWhy;
    };
    const TCase aCases[] = {
        {"7k/8/8/8/8/3n4/8/2N1K3 w - -", "c1", "", true, "a piece takes"},
        {"7k/8/8/8/8/3n4/4P3/4K3 w - -", "e2", "", true, "a pawn takes onto a free file"},
        {"4k3/8/8/8/8/3n4/4P3/4K3 w - -", "e2", "", false, "the Black king eyes the file"},
        {"7k/8/8/8/r7/3n4/4P3/4K3 w - -", "e2", "", false, "a free rook covers the file"},
        {"7k/8/8/8/r7/3n4/4P3/4K3 w - -", "e2", "a4", true, "the rook covering the file is frozen"},
        {"7k/8/8/8/8/3n4/4P3/4K1r1 w - -", "e2", "", true, "a free rook elsewhere does not matter"},
    };
    for (const TCase& c : aCases) {
        TSearchRoot r(c.m_szFen, 17);
        if (*c.m_szFrozen) r.Td().m_SeaSnakePieceList.Add(Sq(c.m_szFrozen));
        const TMove capture = MakeMove(Sq(c.m_szFrom), Sq("d3"));
        EXPECT_EQ(DoesCaptureReleaseMan(r.m_node, &capture, 1), c.m_bReleased) << c.m_szFen << ": " << c.m_szWhy;
    }
}

TEST(SeaSnakeReleasedMen, MovesThatGiveBlackNoMoreThanAPass) {
    // After a White pass the Black king has a7 only. A rook move that leaves the b-file frees b8,
    // and Rb8+ lets the king take or step aside: those are not offered.
    TSearchRoot r("k7/8/2K5/8/8/8/8/1R6 w - -", 17);
    r.m_node.m_shPositionTraits |= TRAITS_SEASNAKE_RELEASED;
    r.Td().m_SeaSnakeReleasedMen.Add(Sq("b1"));
    const TChessboard before = r.m_node;
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateReleasedMenMoves(r.m_node, aMoves);
    EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0);
    std::string s;
    for (int i = 0; i < n; ++i) s += MoveToLongAlgebraic(aMoves[i]) + " ";
    EXPECT_EQ(s, "b1b2 b1b3 b1b4 b1b5 b1b6 b1b7 b1a1 ") << s;
}

TEST(SeaSnakeReleasedMen, ReleasedManFollowedAlongTheLine) {
    // Released on b1, the rook went to b2 along the line: its moves are still offered from b2.
    TSearchRoot r("k7/8/2K5/8/8/8/8/1R6 w - -", 17);
    r.m_node.m_shPositionTraits |= TRAITS_SEASNAKE_RELEASED;
    TChessboard child, grand;
    CopyChild(child, r.m_node);
    TMove w = MakeMove(Sq("b1"), Sq("b2"));
    ASSERT_TRUE(MakeWhiteMove(child, w));
    CopyChild(grand, child);
    TMove b = MakeMove(Sq("a8"), Sq("a7"));
    ASSERT_EQ(MakeBlackMove(grand, b, 0), MAKE_DONE);
    r.Td().m_SeaSnakeReleasedMen.Clear();
    r.Td().m_SeaSnakeReleasedMen.Add(Sq("b1"));
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateReleasedMenMoves(grand, aMoves);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) EXPECT_EQ(aMoves[i].m_from & 63, Sq("b2"));
    ASSERT_EQ(r.Td().m_SeaSnakeReleasedMen.m_count, 1);
    EXPECT_EQ(r.Td().m_SeaSnakeReleasedMen.m_squares[0], Sq("b2"));
}

// The seven-ply search against the reference solver: its move is one of the reference's keys,
// and where the reference mates within the plies the search finds a move.
TEST(SeaSnakeSevenPly, AgreesWithTheReferenceSolver) {
    struct TCase {
        const char* m_szFen;
        int m_nPlies;
    };
    const TCase aCases[] = {
        {"8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 3},
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 5},
        {"7k/8/6K1/8/8/8/8/6R1 w - - 0 1", 1},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 3},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 1},
        {"8/8/8/8/8/k7/8/K7 w - - 0 1", 7},
        {"k7/8/1K6/8/8/8/8/7q w - - 0 1", 5},
        {"2k5/8/2K5/8/8/8/8/1R6 w - - 0 1", 5},
    };
    for (const TCase& c : aCases) {
        TSearchRoot r(c.m_szFen, c.m_nPlies);
        const TChessboard before = r.m_node;
        TMove mate{};
        const bool bFound = FindMateWithinSevenPlies(r.m_node, mate);
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0);
        const std::vector<TMove> vKeys = test::ReferenceMatingKeys(r.m_node, (c.m_nPlies + 1) / 2);
        EXPECT_EQ(bFound, !vKeys.empty()) << c.m_szFen << " plies " << c.m_nPlies;
        if (bFound) {
            bool bKey = false;
            for (const TMove& k : vKeys) bKey = bKey || ((k.m_from & 63) == (mate.m_from & 63) && k.m_to == mate.m_to);
            EXPECT_TRUE(bKey) << c.m_szFen << " " << MoveToLongAlgebraic(mate);
        }
    }
}

}  // namespace
}  // namespace tarnwick
