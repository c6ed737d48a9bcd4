// Move-list and square-list utilities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fen.h"
#include "engine/state/move_list_utils.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

std::vector<TMove> Scored(std::initializer_list<int> aScores) {
    std::vector<TMove> a;
    int i = 0;
    for (int s : aScores) a.push_back(MakeMove(i, i + 1, 0, s)), ++i;
    return a;
}

TChessboard Board(const char* szFen, int nPlies) {
    TChessboard node;
    bool bMismatch = false, bEp = false;
    EXPECT_TRUE(ParseFEN(node, szFen, bMismatch, bEp));
    node.m_nMoves = node.m_nRootMoves = std::uint16_t(nPlies);
    return node;
}

TEST(MoveListUtils, EqualScoreRuns) {
    const TChessboard node;
    auto a = Scored({3, 3, 5, 5, 5, 2});
    EXPECT_EQ(LongestEqualScoreRun(node, a.data(), int(a.size())), 3);
    a = Scored({7});
    EXPECT_EQ(LongestEqualScoreRun(node, a.data(), 1), 1);
    a = Scored({1, 2, 3});
    EXPECT_EQ(LongestEqualScoreRun(node, a.data(), 3), 1);
    a = Scored({4, 4, 4, 1});
    EXPECT_EQ(CountLeadingEqualScores(node, a.data(), 4), 3);
    a = Scored({4, 1, 4});
    EXPECT_EQ(CountLeadingEqualScores(node, a.data(), 3), 1);
}

TEST(MoveListUtils, AnswerCountFromMap) {
    const TChessboard node;
    TOrderBuckets buckets;
    buckets[5] = {MakeMove(1, 2), MakeMove(3, 4, 12)};
    buckets[2] = {MakeMove(8, 9)};
    EXPECT_EQ(GetAnswerCountFromMap(node, MakeMove(3, 4, 12 | MOVE_MARK_WHITE), buckets), 5u);
    EXPECT_EQ(GetAnswerCountFromMap(node, MakeMove(8, 9), buckets), 2u);
    EXPECT_THROW((void)GetAnswerCountFromMap(node, MakeMove(3, 4, 8), buckets), std::string);
}

// The sea snake's candidates keep their places, taken by the list's own moves where they are
// the same move; the other moves of the list follow in order; with buckets each move of the
// list carries its answer count.
TEST(MoveListUtils, MergeCandidatesWithAnswerCounts) {
    TChessboard node;
    const TMove a = MakeMove(1, 2), b = MakeMove(3, 4), c = MakeMove(5, 6), x = MakeMove(7, 8, 0, 42);
    const TOrderBuckets buckets{{0, {a}}, {3, {b}}, {200, {c}}};
    const TMove aOld[] = {MakeMove(5, 6, 0, 9), MakeMove(3, 4, MOVE_MARK_WHITE, 9), MakeMove(1, 2, 0, 9)};
    auto Merge = [&](const TOrderBuckets* p, int nCapacity) {
        TMove aList[8] = {MakeMove(1 | 64, 2), b, x};  // a candidate's marker bit on its from-square
        const int n = MergeCandidatesWithAnswerCounts(node, aList, 3, aOld, 3, p, nCapacity);
        std::string s;
        for (int i = 0; i < n; ++i)
            s += std::to_string(aList[i].m_from & 63) + ":" + std::to_string(aList[i].m_score) +
                 ((aList[i].m_promotion & MOVE_MARK_WHITE) ? "m " : " ");
        return s;
    };
    EXPECT_EQ(Merge(&buckets, 8), "1:0 3:3m 7:42 5:127 ") << "scores from the buckets, clamped to the byte";
    EXPECT_EQ(Merge(nullptr, 8), "1:9 3:9m 7:42 5:9 ") << "without buckets the list's own scores";
    EXPECT_EQ(Merge(nullptr, 3), "1:9 3:9m 7:42 ") << "the capacity bounds the appended moves";
    const TOrderBuckets missing{{0, {a}}};
    TMove aList[8] = {a, b, x};
    EXPECT_THROW((void)MergeCandidatesWithAnswerCounts(node, aList, 3, aOld, 3, &missing, 8), std::string);
}

TEST(MoveListUtils, BuildAnswerCountMaps) {
    TChessboard node;
    node.m_nMoves = 5;
    TTablebaseMoves tb;
    tb[0] = {MakeMove(1, 2), MakeMove(3, 4)};
    TMove aMoves[3] = {MakeMove(1, 2), MakeMove(3, 4), MakeMove(5, 6)};
    TAnswerCountResult r = BuildAnswerCountMaps(node, aMoves, 3, tb);
    EXPECT_EQ(r.m_nCount, 1);
    EXPECT_EQ(r.m_nFirstGroup, 0);
    EXPECT_TRUE(IsSameMove(aMoves[0], MakeMove(5, 6)));

    tb.clear();
    tb[3] = {MakeMove(3, 4)};
    TMove aMoves2[3] = {MakeMove(1, 2), MakeMove(3, 4), MakeMove(5, 6)};
    r = BuildAnswerCountMaps(node, aMoves2, 3, tb);
    EXPECT_EQ(r.m_nCount, 1);
    EXPECT_EQ(r.m_nFirstGroup, 1);
    EXPECT_TRUE(IsSameMove(aMoves2[0], MakeMove(3, 4)));

    tb[32767] = {MakeMove(1, 2)};
    TMove aMoves3[3] = {MakeMove(1, 2), MakeMove(3, 4), MakeMove(5, 6)};
    r = BuildAnswerCountMaps(node, aMoves3, 3, tb);
    EXPECT_EQ(r.m_nCount, 2);
    EXPECT_EQ(r.m_nFirstGroup, 1);
    EXPECT_TRUE(IsSameMove(aMoves3[0], MakeMove(3, 4)));  // the mate first
}

TEST(MoveListUtils, FirstBlackPawnRace) {
    EXPECT_FALSE(IsFirstBlackPawnWithinReach(Board("k7/p7/8/8/8/8/8/K7 w - - 0 1", 10)));
    EXPECT_TRUE(IsFirstBlackPawnWithinReach(Board("k7/p7/8/8/8/8/8/K7 w - - 0 1", 12)));
    EXPECT_FALSE(IsFirstBlackPawnWithinReach(Board("k7/8/8/8/8/8/8/K7 w - - 0 1", 12)));
}

TEST(MoveListUtils, BlackKingCross) {
    // A White rook two files from the king on its rank sees through the man between.
    TChessboard rook = Board("8/8/8/2Rn1k2/8/8/8/K7 w - - 0 1", 5);
    EXPECT_TRUE(IsSquareInBlackKingCross(rook, SquareOf(2, 4)));
    TChessboard bishop = Board("8/8/8/2Bn1k2/8/8/8/K7 w - - 0 1", 5);
    EXPECT_FALSE(IsSquareInBlackKingCross(bishop, SquareOf(2, 4)));
    // A White pawn on the square beside the king.
    TChessboard pawn = Board("8/8/8/2RnPk2/8/8/8/K7 w - - 0 1", 5);
    EXPECT_FALSE(IsSquareInBlackKingCross(pawn, SquareOf(2, 4)));
    EXPECT_TRUE(IsSquareInBlackKingCross(rook, SquareOf(6, 5)));   // next to the king
    EXPECT_FALSE(IsSquareInBlackKingCross(rook, SquareOf(0, 0)));  // far off both bands
}

TEST(MoveListUtils, SquareListFiltersAndSets) {
    TSquareList a, b, c, d, e;
    a.Add(28), a.Add(35);
    b.Add(35), b.Add(28);
    c.Add(28), c.Add(35), c.Add(42);
    d.Add(28);
    e.Add(35);
    EXPECT_TRUE(IsSameSet(a, b));
    EXPECT_FALSE(IsSameSet(a, c));
    EXPECT_TRUE(IsSameSet(TSquareList{}, TSquareList{}));
    EXPECT_FALSE(IsSameSet(d, e));

    const TChessboard node = Board("8/8/8/2R1nk2/8/8/3q4/K7 w - - 0 1", 5);
    TSquareList in, out;
    in.Add(SquareOf(2, 4)), in.Add(SquareOf(3, 1)), in.Add(SquareOf(4, 4)), in.Add(SquareOf(2, 4));
    FilterRookOrQueenSquares(node.m_board, out, in);
    ASSERT_EQ(out.m_count, 2);
    EXPECT_EQ(out.m_squares[0], SquareOf(2, 4));
    EXPECT_EQ(out.m_squares[1], SquareOf(3, 1));
}

TEST(MoveListUtils, MoveGivesCheck) {
    TChessboard root = Board("k7/8/1K6/8/8/8/8/7R w - - 0 1", 1);
    AttachSearchData(root);
    EXPECT_TRUE(MoveGivesCheck(root, MakeMove(7, 63)));
    EXPECT_FALSE(MoveGivesCheck(root, MakeMove(7, 15)));
    EXPECT_FALSE(MoveGivesCheck(root, MakeMove(41, 49)));  // the king next to the king: refused
    FreeSearchData(root);
}

}  // namespace
}  // namespace tarnwick
