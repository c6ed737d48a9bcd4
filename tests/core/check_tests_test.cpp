// White's checking-move test, moves off a line and the en-passant pin tests.
#include "core/check_tests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

TEST(CheckTests, EnPassantPinsWithTheTakenPawnLifted) {
    // White king a5, pawns d5 (White) and e5 (Black, just double-stepped), Black rook h5: taking en
    // passant empties the fifth rank, so the capture is pinned.
    const TChessboard b = FromFen("8/8/8/K2Pp2r/8/8/8/7k w - -", 5);
    EXPECT_TRUE(IsWhiteMovePinnedWithSquareEmptied(b, 3, 4, 4, 5, Sq("e5")));
    EXPECT_FALSE(IsWhiteMovePinnedWithSquareEmptied(b, 3, 4, 3, 5, Sq("a1"))) << "the push with nothing lifted";
    // The Black twin: Black king h4, pawns e4 (Black) and d4 (White), White rook a4.
    const TChessboard w = FromFen("8/8/8/8/R2Pp2k/8/8/K7 b - -", 4);
    EXPECT_TRUE(IsBlackMovePinnedWithSquareEmptied(w, 4, 3, 3, 2, Sq("d4")));
    // A king step off the line and back: the king a1 on the rook's file may step to b1 or b2.
    TChessboard king = FromFen("k7/8/8/8/8/8/8/K6r w - -", 5);
    EXPECT_TRUE(WhiteManHasMoveOffLine(king, 0, 0, 1, 1));
}

TEST(CheckTests, PawnChecksAndPawnRaces) {
    // Black king g5: the double step f2-f4 checks.
    EXPECT_TRUE(WhiteHasCheckingPawnMove(FromFen("8/8/8/6k1/8/8/5P2/K7 w - -", 5)));
    EXPECT_FALSE(WhiteHasCheckingPawnMove(FromFen("8/8/8/6k1/8/5n2/5P2/K7 w - -", 5))) << "f3 blocked";
    // The capture b3xc4 would leave the third rank, where the rook h3 pins the pawn to its king.
    EXPECT_FALSE(WhiteHasCheckingPawnMove(FromFen("8/8/8/3k4/2n5/KP5r/8/8 w - -", 5)));
    EXPECT_TRUE(WhiteHasCheckingPawnMove(FromFen("8/8/8/3k4/2n5/KP6/8/8 w - -", 5)));
    EXPECT_FALSE(WhiteHasCheckingPawnMove(FromFen("8/8/8/8/8/3k4/2P5/K7 w - -", 5))) << "king on the 3rd rank";

    // The rook e1 alone guards b1 in front of the pawn b2: taking on e5 lets it run; a knight on a3
    // guarding b1 as well keeps it.
    EXPECT_FALSE(TestBlackPawnRace(FromFen("k7/8/8/4n3/8/8/1p6/4R2K w - -", 5), Sq("e1"), Sq("e5")));
    EXPECT_TRUE(TestBlackPawnRace(FromFen("k7/8/8/4n3/8/N7/1p6/4R2K w - -", 5), Sq("e1"), Sq("e5")));
    EXPECT_TRUE(TestBlackPawnRace(FromFen("k7/8/8/4n3/8/8/8/4R2K w - -", 5), Sq("e1"), Sq("e5"))) << "no Black pawn";
    // The capture checks the king a5 along the fifth rank: the pawn's run does not count.
    EXPECT_TRUE(TestBlackPawnRace(FromFen("8/8/8/k3n3/8/8/1p6/4R2K w - -", 5), Sq("e1"), Sq("e5")));
}

// Over perft trees and the peer problems: the pawn-check test equals "a pawn's legal move gives
// check", and a man has a move off a line exactly when one of its legal moves (castling and en
// passant aside) leaves it.
TEST(CheckTestsDifferential, PerftTreesAndPeerProblems) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 1);
    int nNodes = 0, nChecks = 0;
    static constexpr int kLines[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (!b.WhiteToMove()) return;
            ++nNodes;
            const TChessboard before = b;
            const std::string sWhere = GetFENString(b, false);
            auto legal = LegalMoves(b);
            bool bNaive = false;
            for (const auto& l : legal) bNaive = bNaive || l.m_child.IsBlackInCheck();
            nChecks += bNaive;
            if (!b.IsWhiteInCheck()) {
                bool bPawn = false;
                for (const auto& l : legal) {
                    const int from = l.m_move.m_from & 63, to = l.m_move.m_to & 63;
                    if (b.m_board[from] != WHITE_PAWN || l.m_move.PromotionKind() || (FileOf(from) != FileOf(to) && b.m_board[to] == EMPTY))
                        continue;
                    const int bk = b.BlackKingSquare();
                    bPawn = bPawn || (Abs(FileOf(bk) - FileOf(to)) == 1 && RankOf(bk) == RankOf(to) + 1);
                }
                ASSERT_EQ(WhiteHasCheckingPawnMove(b), bPawn) << sWhere;
            }
            if (!b.IsWhiteInCheck())
                for (int s = 0; s < 64; ++s) {
                    if (!IsWhiteMan(b.m_board[s])) continue;
                    for (const auto& d : kLines) {
                        bool bOff = false;
                        for (const auto& l : legal) {
                            const int from = l.m_move.m_from & 63, to = l.m_move.m_to & 63;
                            if (from != s) continue;
                            const int tf = FileOf(to) - FileOf(from), tr = RankOf(to) - RankOf(from);
                            if (b.m_board[s] == WHITE_KING && Abs(tf) > 1) continue;  // castling
                            if (b.m_board[s] == WHITE_PAWN && tf != 0 && b.m_board[to] == EMPTY) continue;  // en passant
                            if (PieceKind(b.m_board[s]) != FIG_KNIGHT && Sign(tf) * d[1] == Sign(tr) * d[0]) continue;
                            bOff = true;
                        }
                        ASSERT_EQ(WhiteManHasMoveOffLine(b, FileOf(s), RankOf(s), d[0], d[1]), bOff)
                            << sWhere << " man " << s << " line " << d[0] << "," << d[1];
                    }
                }
            ASSERT_TRUE(SameBytes(before, b)) << sWhere;
        });
    }
    EXPECT_GT(nNodes, 500);
    EXPECT_GT(nChecks, 50);
}

}  // namespace
}  // namespace tarnwick
