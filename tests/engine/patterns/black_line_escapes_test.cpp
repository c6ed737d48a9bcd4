// Immobile Black line pieces and walled-in Black pieces: the corner rook, the bishop with a safe
// square two steps away, the queen beside a White man a pawn can take, the walled knight and queen.
#include "engine/patterns/black_line_escapes.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(BlackLineEscapes, ImmobileLinePieces) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szPiece;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"rook a8 shut in by its own men", "rn6/p7/8/8/8/8/8/K6k w - -", "a8", true},
        {"rook a8 with b8 open", "r7/p7/8/8/8/8/8/K6k w - -", "a8", false},
        {"bishop a8 behind its pawn", "b7/1p6/8/8/8/8/8/K6k w - -", "a8", true},
        {"bishop with a safe square two steps away", "2b5/8/8/8/8/8/8/K6k w - -", "c8", false},
        {"queen ringed by her own men", "7k/8/2ppp3/2pqp3/2ppp3/8/8/K7 w - -", "d5", true},
        {"queen beside a White knight a pawn can take", "7k/8/2ppp3/2pqpp2/2ppN3/8/8/K7 w - -", "d5", false},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        const int s = Sq(c.m_szPiece);
        TSquareList watchers, squares;
        std::uint8_t ucSafe = 0;
        bool bImmobile = false;
        switch (b.m_board[s]) {
        case BLACK_ROOK: bImmobile = IsBlackRookImmobile(b, FileOf(s), RankOf(s), &ucSafe, watchers); break;
        case BLACK_BISHOP: bImmobile = IsBlackBishopImmobile(b, FileOf(s), RankOf(s), &ucSafe, watchers, true); break;
        case BLACK_QUEEN: bImmobile = IsBlackQueenImmobile(b, FileOf(s), RankOf(s), squares, watchers); break;
        default: FAIL() << c.m_szName;
        }
        EXPECT_EQ(bImmobile, c.m_bExpected) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
    }
}

TEST(BlackLineEscapes, SquareSafety) {
    // e5 attacked by the White rook only: undefended it is unsafe and the rook watches it; with a
    // Black pawn on d6 defending it, it is safe.
    TChessboard b = FromFen("7k/8/8/8/8/8/8/K3R3 w - -", 5);
    TSquareList watchers;
    std::uint8_t ucOne = 9;
    EXPECT_FALSE(IsSquareSafeForBlackPiece(b, 4, 4, 0, 4, &ucOne, watchers));
    EXPECT_EQ(ucOne, 1);
    EXPECT_TRUE(watchers.Contains(std::uint8_t(Sq("e1"))));
    TChessboard c = FromFen("7k/8/3p4/8/8/8/8/K3R3 w - -", 5);
    TSquareList w2;
    EXPECT_TRUE(IsSquareSafeForBlackPiece(c, 4, 4, 0, 4, nullptr, w2));
    // The only defender is the piece that would leave: unsafe.
    TChessboard d = FromFen("7k/8/8/8/r7/8/8/K3R3 w - -", 5);
    TSquareList w3;
    EXPECT_FALSE(IsSquareSafeForBlackPiece(d, 4, 3, 0, 3, nullptr, w3));
    // A pawn attacker makes any square unsafe and clears the single-attacker flag.
    TChessboard e = FromFen("7k/8/3p4/8/3P4/8/8/K7 w - -", 5);
    TSquareList w4;
    ucOne = 9;
    EXPECT_FALSE(IsSquareSafeForBlackPiece(e, 4, 4, 0, 4, &ucOne, w4));
    EXPECT_EQ(ucOne, 0);
}

TEST(BlackLineEscapes, WalledIn) {
    TChessboard knight = FromFen("n7/2p5/1p6/8/8/8/8/K6k w - -", 5);
    EXPECT_TRUE(IsBlackPieceWalledIn(knight, Sq("a8"), true, true));
    TChessboard open = FromFen("n7/2p5/8/8/8/8/8/K6k w - -", 5);
    EXPECT_FALSE(IsBlackPieceWalledIn(open, Sq("a8"), true, true));
    // The queen on h8 beside her king: the king is a wall only when asked.
    TChessboard queen = FromFen("6kq/6pp/8/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(IsBlackPieceWalledIn(queen, Sq("h8"), true, false));
    EXPECT_FALSE(IsBlackPieceWalledIn(queen, Sq("h8"), false, false));
    // A free neighbour still walls the queen in when she is immobile and the squares are checked.
    EXPECT_TRUE(IsBlackPieceWalledIn(queen, Sq("h8"), false, true));
    // Neither pawns nor kings are walled-in pieces.
    EXPECT_FALSE(IsBlackPieceWalledIn(queen, Sq("g7"), true, true));
    EXPECT_FALSE(IsBlackPieceWalledIn(queen, Sq("g8"), true, true));
    // A bishop whose only way out is a White pawn that another pawn protects stays walled in.
    TChessboard bishop = FromFen("7b/6P1/5P2/8/8/8/8/K6k w - -", 5);
    EXPECT_TRUE(IsBlackPieceWalledIn(bishop, Sq("h8"), true, false));
    TChessboard weak = FromFen("7b/6P1/8/8/8/8/8/K6k w - -", 5);
    EXPECT_FALSE(IsBlackPieceWalledIn(weak, Sq("h8"), true, false));
}

}  // namespace
}  // namespace tarnwick
