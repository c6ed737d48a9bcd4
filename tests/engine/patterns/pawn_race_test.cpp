// Predictions of a White pawn's run: the seventh-rank step, the race against the king, the rule
// for a Black side down to a knight, the scans of Black pawns ahead, and the White king beside
// an advanced pawn. Cases from the edges of each rule (file a, rank 6, the ply counts where the
// race turns).
#include "engine/patterns/pawn_race.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

struct TPawnCase {
    const char* m_szName;
    const char* m_szFen;
    int m_nPlies;
    const char* m_szPawn;
    bool m_bPromote;      // CanWhitePawnPromote
    bool m_bUnstoppable;  // IsWhitePawnUnstoppable
};

TEST(PawnRace, Predictions) {
    const TPawnCase aCases[] = {
        {"b7 with b8 free", "7k/1P6/8/8/8/8/8/K7 w - -", 3, "b7", true, true},
        {"b7, b8 held by the king, few moves", "1k6/1P6/8/8/8/8/8/K7 w - -", 3, "b7", false, false},
        {"b7 takes on a8 where Black cannot take back", "nk6/1P6/8/8/8/8/8/K1N5 w - -", 3, "b7", false, false},
        {"b7 takes on c8", "k1b5/1P6/K7/8/8/8/8/8 w - -", 3, "b7", true, true},
        // The king behind the pawn: three moves are enough from c5.
        {"king behind, five plies", "8/8/8/2P5/8/2k5/8/K7 w - -", 5, "c5", true, true},
        {"king behind, three plies", "8/8/8/2P5/8/2k5/8/K7 w - -", 3, "c5", false, false},
        {"a Black pawn ahead on the file skips the race", "8/2p5/8/2P5/8/2k5/8/K7 w - -", 5, "c5", false, false},
        // One free Black piece: the node check's twin still races, the prediction does not.
        {"one Black rook", "8/8/8/2P5/8/2k5/8/K6r w - -", 5, "c5", false, true},
        {"two Black knights", "8/8/8/2P5/8/2k5/8/K5nn w - -", 5, "c5", false, false},
        // A lone knight with many moves left: the pawn is passed, so it goes.
        {"a Black knight, far king, many moves", "7k/8/8/8/2P5/8/8/K5n1 w - -", 21, "c4", true, true},
    };
    for (const auto& c : aCases) {
        const TChessboard b = FromFen(c.m_szFen, c.m_nPlies);
        EXPECT_EQ(CanWhitePawnPromote(b, Sq(c.m_szPawn)), c.m_bPromote) << c.m_szName;
        EXPECT_EQ(IsWhitePawnUnstoppable(b, Sq(c.m_szPawn)), c.m_bUnstoppable) << c.m_szName;
    }
}

TEST(PawnRace, UnstoppablePawnGate) {
    // The gate square must be White's and not Black's; two Black knights close the gate.
    const TChessboard b = FromFen("8/8/8/2P5/8/2k5/8/KR6 w - -", 5);
    EXPECT_TRUE(HasUnstoppableWhitePawn(b, Sq("b6")));
    EXPECT_FALSE(HasUnstoppableWhitePawn(b, Sq("b4")));  // Black's king attacks b4
    EXPECT_FALSE(HasUnstoppableWhitePawn(b, Sq("h8")));  // White does not attack h8
    EXPECT_FALSE(HasUnstoppableWhitePawn(FromFen("8/8/8/2P5/8/2k5/8/KR4nn w - -", 5), Sq("b6")));
}

TEST(PawnRace, BlackPawnsAhead) {
    // A pawn on d6: only rank 7's own file is scanned.
    const TChessboard b = FromFen("7k/2ppp3/3P4/8/8/8/8/K7 w - -", 5);
    EXPECT_EQ(CountBlackPawnsAhead(b, 3, 5), 1);
    // A pawn on d4: d5, d6, d7 on its file and c6, c7, e6, e7 beside.
    const TChessboard c = FromFen("7k/2ppp3/2ppp3/2ppp3/3P4/8/8/K7 w - -", 5);
    EXPECT_EQ(CountBlackPawnsAhead(c, 3, 3), 3 + 4);
    // File a looks at files a and b only.
    const TChessboard d = FromFen("7k/8/2p5/8/P7/8/8/K7 w - -", 5);
    EXPECT_FALSE(TestBlackPawnsAroundFile(d, 0, 3));
    const TChessboard e = FromFen("7k/8/1p6/8/P7/8/8/K7 w - -", 5);
    EXPECT_TRUE(TestBlackPawnsAroundFile(e, 0, 3));
    EXPECT_FALSE(TestBlackPawnsAroundFile(e, 0, 6));
}

TEST(PawnRace, WhitePawnAdvance) {
    std::uint8_t ucHeld = 9;
    EXPECT_EQ(TestWhitePawnAdvance(FromFen("7k/8/8/8/8/8/8/K7 w - -", 5), &ucHeld), 0);
    EXPECT_EQ(ucHeld, 9);  // no pawn: the flag is not touched
    // Far from the king: 1 with the flag cleared.
    EXPECT_EQ(TestWhitePawnAdvance(FromFen("7k/P7/8/8/8/8/8/K7 w - -", 5), &ucHeld), 1);
    EXPECT_EQ(ucHeld, 0);
    // Beside the king on g7 with many moves: it promotes in the prediction, but the king holds it.
    EXPECT_EQ(TestWhitePawnAdvance(FromFen("7k/6P1/8/8/8/8/8/K7 w - -", 21), &ucHeld), 1);
    EXPECT_EQ(ucHeld, 1);
    EXPECT_EQ(TestWhitePawnAdvance(FromFen("7k/6P1/8/8/8/8/8/K7 w - -", 21), nullptr), 1);
}

TEST(PawnRace, WhiteKingBesideAnAdvancedPawn) {
    struct TCase {
        const char* m_szKing;
        const char* m_szPawn;
        bool m_bExpected;
    } const aCases[] = {
        // A pawn on the sixth rank wants the king on the seventh, beside its file.
        {"d7", "c6", true}, {"b7", "c6", true}, {"d6", "c6", false}, {"d8", "c6", false},
        // A pawn on the seventh: the king on the seventh or eighth, never on its own file.
        {"d7", "c7", true}, {"d8", "c7", true}, {"c8", "c7", false}, {"b8", "a7", true},
        // Further back the pawn never counts.
        {"d6", "c5", false},
    };
    for (const TCase& c : aCases) {
        TChessboard b = FromFen("8/8/8/8/8/8/8/K6k w - -", 3);
        b.m_board[Sq("a1")] = EMPTY;
        b.m_board[Sq(c.m_szKing)] = WHITE_KING;
        ASSERT_TRUE(b.UpdateFromBoard(false));
        const int p = Sq(c.m_szPawn);
        EXPECT_EQ(IsWhiteKingBesidePawnSquare(b, FileOf(p), RankOf(p)), c.m_bExpected) << c.m_szKing << " " << c.m_szPawn;
    }
}

}  // namespace
}  // namespace tarnwick
