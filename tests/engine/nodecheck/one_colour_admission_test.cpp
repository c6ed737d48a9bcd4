// The admission tests of the one-colour modes, on small boards.

#include <gtest/gtest.h>

#include <string>

#include "core/chessboard.h"
#include "core/fen.h"
#include "engine/nodecheck/one_colour_admission.h"

namespace tarnwick {
namespace {

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TChessboard Board(const std::string& sFen, int nPlies = 15, int nRootPlies = 15) {
    TChessboard b;
    bool bMismatch = false, bEp = false;
    EXPECT_TRUE(ParseFEN(b, sFen, bMismatch, bEp)) << sFen;
    b.m_nMoves = std::uint16_t(nPlies);
    b.m_nRootMoves = std::uint16_t(nRootPlies);
    return b;
}

struct TPawnCase {
    const char* m_szWhy;
    const char* m_szFen;
    int m_nColour;
    bool m_bFixed;
};

TEST(OneColourAdmission, PawnsFixedOnColour) {
    const TPawnCase aCases[] = {
        {"no pawns", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, true},
        {"no pawns, other colour", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, true},
        {"pawn pinned on a diagonal, square ahead empty", "4k3/3p4/8/1B6/8/8/8/7K w - - 0 1", 0, true},
        {"the same pawn unpinned and its square ahead free", "4k3/3p4/8/8/8/8/8/7K w - - 0 1", 0, false},
        {"a Black pawn on the colour itself", "4k3/3p4/8/1B6/8/8/8/7K w - - 0 1", 1, false},
        {"pinned on its file: ahead covered by White only", "4k3/4p3/8/8/8/8/8/4R2K w - - 0 1", 1, true},
        {"pinned on its file: ahead covered by Black too", "2b1k3/4p3/8/8/8/8/8/4R2K w - - 0 1", 1, false},
        {"a pawn that can take a White man", "4k3/8/8/3p4/2B5/8/8/7K w - - 0 1", 0, false},
        {"a pawn blocked by a White man nobody of Black attacks", "4k3/8/8/3p4/3B4/8/8/7K w - - 0 1", 0, true},
        {"a White pawn on its second rank", "4k3/8/8/8/8/8/2P5/7K w - - 0 1", 1, false},
        {"the same pawn with a Black pawn in front", "4k3/8/8/8/8/2p5/2P5/7K w - - 0 1", 1, true},
        {"a White pawn on the other colour", "4k3/8/8/8/8/8/3P4/7K w - - 0 1", 1, false},
    };
    for (const TPawnCase& c : aCases) {
        const TChessboard b = Board(c.m_szFen);
        EXPECT_EQ(AreBlackPawnsFixedOnColour(b, c.m_nColour), c.m_bFixed) << c.m_szWhy;
    }
}

TEST(OneColourAdmission, BishopSquareNearTheKing) {
    // The Black king on e8 (light); the bishop's squares asked about.
    const TChessboard b = Board("4k3/8/8/8/8/8/8/4K2B w - - 0 1");
    EXPECT_TRUE(TestSquareNearBlackKing(b, Sq("c6"))) << "two steps away";
    EXPECT_FALSE(TestSquareNearBlackKing(b, Sq("d7"))) << "next to the king, not attacked";
    // The White bishop on b4 attacks e7 (dark; the king stands on light): harmless.
    const TChessboard c = Board("4k3/8/8/8/1B6/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(TestSquareNearBlackKing(c, Sq("e7")));
    // Attacked, but of the king's own colour (d7 from h3).
    const TChessboard d = Board("4k3/8/8/8/8/7B/8/4K3 w - - 0 1");
    EXPECT_FALSE(TestSquareNearBlackKing(d, Sq("d7")));
}

TEST(OneColourAdmission, BishopSquareAfterAFreeKingMove) {
    // Three plies into the search: the Black king had just stepped from f8 to e8 while not in
    // check. Close to the root the same square fails.
    TChessboard grandParent = Board("5k2/8/8/8/8/8/8/4K3 b - - 0 1", 17, 20);
    TChessboard parentOfGrand = grandParent;
    grandParent.m_pParent = &parentOfGrand;
    TChessboard afterKing = Board("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 16, 20);
    afterKing.m_pParent = &parentOfGrand;
    afterKing.m_lastMove.m_from = std::uint8_t(Sq("f8"));
    afterKing.m_lastMove.m_to = std::uint8_t(Sq("e8"));
    TChessboard parent = Board("4k3/8/8/8/8/8/8/3K4 b - - 0 1", 15, 20);
    parent.m_pParent = &afterKing;
    parent.m_lastMove.m_to = std::uint8_t(Sq("d1"));
    TChessboard node = Board("4k3/8/8/8/8/8/8/3K4 w - - 0 1", 14, 20);
    node.m_pParent = &parent;
    EXPECT_TRUE(TestSquareNearBlackKing(node, Sq("d7")));
    node.m_nRootMoves = 16;  // two plies played: only the distance and the attack count
    EXPECT_FALSE(TestSquareNearBlackKing(node, Sq("d7")));
}

TEST(OneColourAdmission, KnightApproachSquares) {
    struct TCase {
        const char* m_szKnight;
        const char* m_szTarget;
        std::string m_sSquares;
    };
    const TCase aCases[] = {
        {"f1", "e1", "d2"},      // off-board square dropped, the rest moves forward
        {"g3", "e2", "f1 f3"},   // two files, one rank
        {"a1", "e5", ""},        // four files away
        {"b2", "e5", ""},        // three and three
        {"c3", "e5", "e4 d5"},   // (2, 2)
        {"d4", "e5", "e6 f5"},   // (1, 1): beyond the target
        {"e2", "e5", "d4 f4"},   // (0, 3)
    };
    auto text = [](const TKnightApproach& a) {
        std::string s;
        for (int i = 0; i < a.m_nCount; ++i) {
            const int q = a.m_aSquares[std::size_t(i)];
            if (!s.empty()) s += ' ';
            s += char('a' + q % 8);
            s += char('1' + q / 8);
        }
        return s;
    };
    for (const TCase& c : aCases) {
        EXPECT_EQ(text(GetKnightApproachSquares(Sq(c.m_szKnight), Sq(c.m_szTarget))), c.m_sSquares)
            << c.m_szKnight << " -> " << c.m_szTarget;
    }
}

TEST(OneColourAdmission, KnightsApproachAndStandNear) {
    // A knight four files from the king never approaches it.
    EXPECT_FALSE(CanWhiteKnightsApproachBlackKing(Board("7k/8/8/8/8/8/8/K2N4 w - - 0 1")));
    // Without knights (cached squares valid) both hold.
    EXPECT_TRUE(CanWhiteKnightsApproachBlackKing(Board("7k/8/8/8/8/8/8/K7 w - - 0 1")));
    EXPECT_TRUE(AreWhiteKnightsNearBlackKing(Board("7k/8/8/8/8/8/8/K7 w - - 0 1")));
    // Three knights: the cache is no longer valid.
    EXPECT_FALSE(CanWhiteKnightsApproachBlackKing(Board("4k3/8/8/2N1N3/8/8/4N3/K7 w - - 0 1")));
    EXPECT_FALSE(AreWhiteKnightsNearBlackKing(Board("4k3/8/8/2N1N3/8/8/4N3/K7 w - - 0 1")));
    // A knight on the king's file, two squares off: its jump square d7 is its own.
    EXPECT_TRUE(AreWhiteKnightsNearBlackKing(Board("4k3/8/8/4N3/8/8/8/K7 w - - 0 1")));
    EXPECT_TRUE(CanWhiteKnightsApproachBlackKing(Board("4k3/8/8/4N3/8/8/8/K7 w - - 0 1")));
    // A White rook on the seventh rank covers both jump squares d7 and f7 as well.
    EXPECT_FALSE(AreWhiteKnightsNearBlackKing(Board("4k3/R7/8/4N3/8/8/8/K7 w - - 0 1")));
    // Approach squares held by Black men other than a bishop are closed.
    EXPECT_FALSE(CanWhiteKnightsApproachBlackKing(Board("4k3/3p1p2/8/4N3/8/8/8/K7 w - - 0 1")));
    EXPECT_TRUE(CanWhiteKnightsApproachBlackKing(Board("4k3/3b1p2/8/4N3/8/8/8/K7 w - - 0 1")));
}

}  // namespace
}  // namespace tarnwick
