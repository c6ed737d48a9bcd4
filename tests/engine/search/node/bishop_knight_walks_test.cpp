// Bishop distance maps and the knight's race against a pawn on small boards.
#include "engine/search/node/bishop_knight_walks.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

TSquareDistances Distances(TChessboard& b, const char* szFrom, const char* szTarget) {
    TSquareDistances map;
    map.fill(-1);
    map[std::size_t(Sq(szFrom))] = 0;
    TSquareList64 frontier;
    frontier.Add(std::uint8_t(Sq(szFrom)));
    FillBlackBishopDistances(b, map, frontier, Sq(szTarget));
    EXPECT_EQ(frontier.m_count, 0);
    return map;
}

TEST(BishopDistances, Table) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szTarget; int m_nExpected; };
    const TRow aRows[] = {
        {"the open long diagonal", "k7/8/8/8/8/8/8/b3K3 w - -", "e5", 1},
        // d4 blocks: round by c3, b4 and d6 (d2 beside the White king is no resting square).
        {"a Black pawn on d4 in the way", "k7/8/8/8/3p4/8/8/b3K3 w - -", "e5", 4},
        {"a Black man on the target is reached", "k6n/8/8/8/8/8/8/b3K3 w - -", "h8", 1},
        {"a square of the other colour stays unreached", "k7/8/8/8/8/8/8/b3K3 w - -", "h7", -1},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        const TChessboard before = b;
        const TSquareDistances map = Distances(b, "a1", r.m_szTarget);
        EXPECT_EQ(map[std::size_t(Sq(r.m_szTarget))], r.m_nExpected) << r.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << r.m_szWhat;
    }
    // A White man gets a distance but ends the diagonal.
    TChessboard b = FromFen("k7/8/8/8/3N4/8/8/b3K3 w - -", 5);
    const TSquareDistances map = Distances(b, "a1", "h8");
    EXPECT_EQ(map[std::size_t(Sq("d4"))], 1);
    EXPECT_NE(map[std::size_t(Sq("e5"))], 1);
}

TEST(BishopDistances, RestingWhereWhiteDoesNotWin) {
    // The rook on h4 bears on d4, which the pawn on c5 covers: the plain map keeps the bishop off
    // d4, the map by win lets it rest there (the rook is worth more and would be taken back), so
    // e3 comes a move nearer.
    TChessboard b = FromFen("k7/8/8/2p5/7R/8/8/b6K w - -", 5);
    const TChessboard before = b;
    EXPECT_EQ(Distances(b, "a1", "e3")[std::size_t(Sq("e3"))], 3);
    TSquareDistances map;
    map.fill(-1);
    map[0] = 0;
    TSquareList64 frontier;
    frontier.Add(0);
    FillBlackBishopDistancesByWin(b, map, frontier, Sq("a1"));
    EXPECT_EQ(frontier.m_count, 0);
    EXPECT_EQ(map[std::size_t(Sq("e3"))], 2);
    EXPECT_EQ(map[std::size_t(Sq("h4"))], 2) << "the rook's square is reached but ends the diagonal";
    EXPECT_EQ(map[std::size_t(Sq("b1"))], -1);
    EXPECT_TRUE(SameBytes(before, b));
}

TEST(BishopDistances, WhiteWinsTheMovedMan) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szTo; bool m_bExpected; };
    const TRow aRows[] = {
        {"a dearer capturer that is taken back", "k7/8/8/2p5/7R/8/8/b6K w - -", "d4", false},
        {"an undefended square under the rook", "k7/8/8/2p5/7R/8/8/b6K w - -", "g4", true},
        {"a cheaper capturer wins though the square is covered", "k7/8/8/2p5/8/4P3/8/b6K w - -", "d4", true},
        {"the king takes where Black cannot take back", "k7/8/8/8/8/8/6K1/b7 w - -", "f1", true},
        {"nobody bears on the square", "k7/8/8/8/8/8/6K1/b7 w - -", "c3", false},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        const TChessboard before = b;
        const int nTo = Sq(r.m_szTo);
        EXPECT_EQ(WouldWhiteWinManOnSquare(b, FileOf(nTo), RankOf(nTo), Sq("a1"), nTo), r.m_bExpected) << r.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << r.m_szWhat;
    }
}

TEST(KnightRace, Table) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szKnight; const char* m_szPawn; bool m_bExpected; };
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
