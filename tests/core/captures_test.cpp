/*
 * Tests the two generators of White captures onto one square, and the search for a capture there
 * that forces mate in two. Hand-made boards fix the move order of each generator, promotions and
 * en passant. The tree test then takes every Black man except the king as a target and compares
 * the results with the legal moves and a brute-force search.
 */
#include "core/captures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/make_move.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// The order is part of the result: all four promotions of the c-pawn come before those of the
// e-pawn, each as queen, knight, rook, bishop.
TEST(CapturesOn, PromotionsOfBothPawnsInOrder) {
    TChessboard b = FromFen("3r3k/2P1P3/8/8/8/8/8/K7 w - -", 5);
    TMove a[kCapturesOnCapacity];
    const int n = GenerateWhiteCapturesOn(b, a, SquareOf(3, 7));
    EXPECT_EQ(MovesText(a, n), "c7d8q c7d8n c7d8r c7d8b e7d8q e7d8n e7d8r e7d8b");
}

// The square passed is that of the pawn to be taken, d5, while the moves land on d6. The double
// step is played on a linked child because the FEN gives no en passant square.
TEST(CapturesOn, EnPassantFromBothSides) {
    TChessboard root = FromFen("7k/3p4/8/2P1P3/8/8/8/K7 b - -", 6);
    TChessboard child = root;
    child.m_pParent = &root;
    TMove m = MakeMove(SquareOf(3, 6), SquareOf(3, 4));
    ASSERT_EQ(MakeBlackMove(child, m, 0), MAKE_DONE);
    TMove a[kCapturesOnCapacity];
    EXPECT_EQ(MovesText(a, GenerateWhiteCapturesOn(child, a, SquareOf(3, 4))), "c5d6 e5d6");
    EXPECT_EQ(MovesText(a, GenerateWhiteCapturesOnCached(child, a, SquareOf(3, 4))), "c5d6 e5d6");
}

TEST(CapturesOn, ScanningOrderOfPieces) {
    // Knights by square, then the diagonals, the lines and the king.
    TChessboard b = FromFen("7k/8/8/1Q1n1R2/2K5/2N2B2/8/8 w - -", 5);
    TMove a[kCapturesOnCapacity];
    EXPECT_EQ(MovesText(a, GenerateWhiteCapturesOn(b, a, SquareOf(3, 4))), "c3d5 f3d5 f5d5 b5d5 c4d5");
    // The cached generator finds the same captures in another order, here queen, rook, bishop
    // between the knight and the king. Code that depends on the order can't swap one generator for
    // the other.
    EXPECT_EQ(MovesText(a, GenerateWhiteCapturesOnCached(b, a, SquareOf(3, 4))), "c3d5 b5d5 f5d5 f3d5 c4d5");
}

TEST(CapturesOn, MateInTwoByCapture) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        int m_nSquare;
        bool m_bExpected;
    };
    // In the first row Rd1xd8 is mate on the spot, since the king on g8 is shut in by its own
    // pawns. In the second, Kb6xc6 leaves a7 unguarded; the Black king takes the pawn and White
    // has no mating material left.
    const TCase aCases[] = {
        {"capture that mates at once counts", "3r2k1/5ppp/8/8/8/8/8/K2R4 w - -", SquareOf(3, 7), true},
        {"capture that stalemates does not count", "k7/P7/1Kr5/8/8/8/8/8 w - -", SquareOf(2, 5), false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(IsMateInTwoByCaptureOn(b, c.m_nSquare), c.m_bExpected);
        EXPECT_TRUE(SameBytes(before, b));
    }
}

// Over perft trees and the peer problems, for every square with a Black man other than the king:
// both generators list exactly the legal captures onto it (same set when the cache is valid),
// and IsMateInTwoByCaptureOn equals the brute-force answer over those captures.
TEST(CapturesOn, DifferentialOverTrees) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 1);
    int nSquares = 0, nTrue = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (!b.WhiteToMove()) return;
            auto legal = LegalMoves(b);
            for (int T = 0; T < 64; ++T) {
                if (!IsBlackMan(b.m_board[T]) || b.m_board[T] == BLACK_KING) continue;
                ++nSquares;
                std::set<std::string> expected;
                bool bBrute = false;
                for (auto& l : legal) {
                    // En passant lands one rank above the man taken: for T = d5 (35) the move goes
                    // to d6 (43). A legal diagonal pawn move onto an empty square can be nothing
                    // else, so the kind of man on T needs no test.
                    const bool bEp = l.m_move.m_to == T + 8 && RankOf(T) == 4 && b.m_board[l.m_move.m_from] == WHITE_PAWN &&
                                     FileOf(l.m_move.m_from) != FileOf(l.m_move.m_to) && b.m_board[T + 8] == EMPTY;
                    if (l.m_move.m_to != T && !bEp) continue;
                    expected.insert(MoveText(l.m_move));
                    l.m_child.m_pParent = &b;
                    if (BruteAllRepliesAllowMateInOne(l.m_child)) bBrute = true;
                }
                TMove a[kCapturesOnCapacity];
                const int n = GenerateWhiteCapturesOn(b, a, T);
                std::set<std::string> listed;
                for (int i = 0; i < n; ++i) {
                    TChessboard c = b;
                    c.m_pParent = &b;
                    TMove m = a[i];
                    // The generator may list moves that leave the White king in check; only those
                    // the make-move accepts are held against the legal captures.
                    if (MakeWhiteMove(c, m)) listed.insert(MoveText(a[i]));
                }
                ASSERT_EQ(listed, expected) << GetFENString(b, false) << " on " << SquareName(T);
                if (b.m_bWhitePieceSquaresValid) {
                    // Multisets ignore the order, which differs between the generators, but still
                    // count repeats. Both calls write to the same buffer, so each list is read out
                    // before the next call.
                    std::multiset<std::string> s1, s2;
                    const int n2 = GenerateWhiteCapturesOnCached(b, a, T);
                    for (int i = 0; i < n2; ++i) s2.insert(MoveText(a[i]));
                    const int n1 = GenerateWhiteCapturesOn(b, a, T);
                    for (int i = 0; i < n1; ++i) s1.insert(MoveText(a[i]));
                    ASSERT_EQ(s1, s2) << GetFENString(b, false) << " on " << SquareName(T);
                }
                // Copied after the generators have run, so the byte comparison below concerns the
                // mate search alone.
                const TChessboard before = b;
                const bool bMate = IsMateInTwoByCaptureOn(b, T);
                ASSERT_EQ(bMate, bBrute) << GetFENString(b, false) << " on " << SquareName(T);
                ASSERT_TRUE(SameBytes(before, b));
                nTrue += bMate;
            }
        });
    }
    // These floors make sure that the walk reached many targets and that the mate search also
    // answered yes, not just no everywhere.
    EXPECT_GT(nSquares, 3000);
    EXPECT_GT(nTrue, 5);
}

}  // namespace
}  // namespace tarnwick
