// The men that can move onto an empty square: both lists agree with the generated moves of the
// side (no king, no capture, no en passant, pins obeyed) on the peer positions, and the list
// keeps its scanning order.
#include "engine/search/node/reacher_lists.h"

#include <gtest/gtest.h>

#include <set>

#include "core/legal_filters.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// The origins of the side's plain moves onto the empty square t that break no pin.
template <bool bWhite>
std::set<int> MoversTo(TChessboard& b, int t) {
    std::set<int> out;
    TMove a[kMaxMovesPerNode];
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (c == EMPTY || (c == WHITE_KING || c == BLACK_KING) || ((c & 0x40) != 0) != bWhite) continue;
        const int n = bWhite ? GenerateWhiteManMoves(b, s, a) : GenerateBlackManMoves(b, s, a);
        for (int i = 0; i < n; ++i) {
            if (a[i].m_to != t) continue;
            if ((c == WHITE_PAWN || c == BLACK_PAWN) && FileOf(s) != FileOf(t)) continue;  // en passant
            if (bWhite ? BreaksWhitePin(b, s, t) : BreaksBlackPin(b, s, t)) continue;
            out.insert(s);
        }
    }
    return out;
}

std::set<int> Listed(const std::uint8_t* pPairs, int n) {
    std::set<int> out;
    for (int i = 0; i < n; ++i) out.insert(SquareOf(pPairs[2 * i], pPairs[2 * i + 1]));
    return out;
}

TEST(ReacherLists, AgreeWithTheGeneratedMovesOnThePeerSet) {
    int nSquares = 0, nListed = 0;
    for (const std::string& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 5);
        WalkTree(root, 1, [&](TChessboard& b) {
            // Outside check, so that the generators give every man's moves, not the evasions.
            if (b.IsWhiteInCheck() || b.IsBlackInCheck()) return;
            for (int t = 0; t < 64; ++t) {
                if (b.m_board[t] != EMPTY) continue;
                std::uint8_t aPairs[2 * 16];
                const int nBlack = ListBlackMenReachingSquare(b, FileOf(t), RankOf(t), aPairs);
                ASSERT_EQ(Listed(aPairs, nBlack), MoversTo<false>(b, t)) << sFen << " Black to " << t;
                ASSERT_EQ(int(Listed(aPairs, nBlack).size()), nBlack) << "each man once";
                const int nWhite = ListWhiteMenMovingToSquare(b, FileOf(t), RankOf(t), aPairs);
                ASSERT_EQ(Listed(aPairs, nWhite), MoversTo<true>(b, t)) << sFen << " White to " << t;
                ++nSquares;
                nListed += nBlack + nWhite;
            }
        });
    }
    EXPECT_GT(nSquares, 10000);
    EXPECT_GT(nListed, 10000);
}

TEST(ReacherLists, PinsAndPushes) {
    // Black king e8; the pawn d7 is pinned by the bishop b5 and cannot push; the rook e7 pinned
    // along the e-file may still move along it; the pawn g7 double-steps to g5.
    const TChessboard b = FromFen("4k3/3pr1p1/8/1B6/8/8/8/4R1K1 w - -", 5);
    std::uint8_t aPairs[2 * 16];
    EXPECT_EQ(ListBlackMenReachingSquare(b, 3, 5, aPairs), 0) << "d6: the pinned pawn";
    ASSERT_EQ(ListBlackMenReachingSquare(b, 4, 4, aPairs), 1) << "e5: the rook along its pin line";
    EXPECT_EQ(SquareOf(aPairs[0], aPairs[1]), String2Square("e7"));
    EXPECT_EQ(ListBlackMenReachingSquare(b, 5, 6, aPairs), 0) << "f7: the rook would leave the line";
    ASSERT_EQ(ListBlackMenReachingSquare(b, 6, 4, aPairs), 1);
    EXPECT_EQ(SquareOf(aPairs[0], aPairs[1]), String2Square("g7"));
    // White: the pawn c2 double-steps to c4 only across an empty c3; knights before sliders.
    const TChessboard w = FromFen("4k3/8/8/8/8/1N6/2P5/2R1K3 w - -", 5);
    ASSERT_EQ(ListWhiteMenMovingToSquare(w, 2, 3, aPairs), 1);
    EXPECT_EQ(SquareOf(aPairs[0], aPairs[1]), String2Square("c2"));
    ASSERT_EQ(ListWhiteMenMovingToSquare(w, 0, 0, aPairs), 2) << "a1: the knight, then the rook";
    EXPECT_EQ(SquareOf(aPairs[0], aPairs[1]), String2Square("b3"));
    EXPECT_EQ(SquareOf(aPairs[2], aPairs[3]), String2Square("c1"));
}

}  // namespace
}  // namespace tarnwick
