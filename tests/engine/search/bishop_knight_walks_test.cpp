// Bishop distance maps and the knight's race against a pawn on small boards.
#include "engine/search/bishop_knight_walks.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// The file letter and rank digit become zero-based numbers, so "e5" is SquareOf(4, 4). Nothing
// checks the text, so it must name a real square.
int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

// Seeds the map as the fill expects it: -1 for a square not reached yet, 0 for the start, and the
// start alone in the frontier.
TSquareDistances Distances(TChessboard& b, const char* szFrom, const char* szTarget) {
    TSquareDistances map;
    map.fill(-1);
    map[std::size_t(Sq(szFrom))] = 0;
    TSquareList64 frontier;
    frontier.Add(std::uint8_t(Sq(szFrom)));
    FillBlackBishopDistances(b, map, frontier, Sq(szTarget));
    // The fill works on this same frontier and must have used it up by the time it returns.
    EXPECT_EQ(frontier.m_count, 0);
    return map;
}

TEST(BishopDistances, Table) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szTarget; int m_nExpected; };
    // The start is always a1 below, so each row's board needs its Black bishop there.
    const TRow aRows[] = {
        {"the open long diagonal", "k7/8/8/8/8/8/8/b3K3 w - -", "e5", 1},
        // d4 blocks: round by c3, b4 and d6 (d2 beside the White king is no resting square).
        {"a Black pawn on d4 in the way", "k7/8/8/8/3p4/8/8/b3K3 w - -", "e5", 4},
        {"a Black man on the target is reached", "k6n/8/8/8/8/8/8/b3K3 w - -", "h8", 1},
        {"a square of the other colour stays unreached", "k7/8/8/8/8/8/8/b3K3 w - -", "h7", -1},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        // The board goes in by non-const reference, so a copy taken first shows whether the fill
        // left it byte for byte as it was.
        const TChessboard before = b;
        const TSquareDistances map = Distances(b, "a1", r.m_szTarget);
        EXPECT_EQ(map[std::size_t(Sq(r.m_szTarget))], r.m_nExpected) << r.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << r.m_szWhat;
    }
    // A White man gets a distance but ends the diagonal.
    TChessboard b = FromFen("k7/8/8/8/3N4/8/8/b3K3 w - -", 5);
    const TSquareDistances map = Distances(b, "a1", "h8");
    EXPECT_EQ(map[std::size_t(Sq("d4"))], 1);
    // Only a distance of 1 is ruled out: e5 lies behind the knight on d4, but a longer way round,
    // or -1, would also pass.
    EXPECT_NE(map[std::size_t(Sq("e5"))], 1);
}

TEST(KnightRace, Table) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szKnight; const char* m_szPawn; bool m_bExpected; };
    // From b5 the knight reaches a3, right in front of the pawn. From h1 it needs at least four
    // jumps to reach the a-file, as each crosses two files at most.
    const TRow aRows[] = {
        {"a knight one jump from the pawn's file ahead of it", "k7/8/8/1n6/8/8/P7/4K3 w - -", "b5", "a2", true},
        {"a knight far behind a pawn on the sixth rank", "k7/8/P7/8/8/8/8/4K2n w - -", "h1", "a6", false},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        const TChessboard before = b;
        const int p = Sq(r.m_szPawn);
        EXPECT_EQ(BlackKnightCatchesPawn(b, Sq(r.m_szKnight), FileOf(p), RankOf(p), 255), r.m_bExpected) << r.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
