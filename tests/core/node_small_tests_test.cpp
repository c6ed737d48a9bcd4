// The short node tests: crowding around the Black king, mobile White pawns, White pawn and bishop
// takers of a square, the White pawn that just moved, Black pawns by a low Black king, and White
// king steps to two squares from the Black king.
#include "core/node_small_tests.h"

#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using testing::NodeFromFen;

// Reads a file letter and a rank digit and counts squares from a1 = 0 along the ranks, so "e4"
// gives 4 + 8 * 3 = 28. The text is not checked for length or range.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// The rows fix a limit that depends on where the king stands: no man beside it in the corner, up
// to one at the edge, up to three in the middle. One more at the edge or in the middle turns the
// answer to false. In the last row six White men touch the king on e5 and none of them counts.
TEST(NodeSmallTests, FewBlackMenAroundBlackKing) {
    const struct {
        const char* szWhat;
        const char* szFen;
        bool bFew;
    } aCases[] = {
        {"corner, three men", "6rk/6pp/8/8/8/8/8/K7 b - - 0 1", false},
        {"corner, one man", "7k/7p/8/8/8/8/8/K7 b - - 0 1", false},
        {"corner, alone", "7k/8/8/8/8/8/8/K7 b - - 0 1", true},
        {"edge, one man", "4k3/3p4/8/8/8/8/8/K7 b - - 0 1", true},
        {"edge, two men", "4k3/3pp3/8/8/8/8/8/K7 b - - 0 1", false},
        {"middle, three men", "8/8/3ppp2/4k3/8/8/8/K7 b - - 0 1", true},
        {"middle, four men", "8/8/3ppp2/4kn2/8/8/8/K7 b - - 0 1", false},
        {"White men do not count", "8/8/3PPP2/3PkP2/3P4/8/8/K7 b - - 0 1", true},
    };
    // NodeFromFen throws on a FEN that does not parse, so a mistyped row cannot pass unnoticed.
    for (const auto& c : aCases) EXPECT_EQ(FewBlackMenAroundBlackKing(NodeFromFen(c.szFen)), c.bFew) << c.szWhat;
}

// The first two rows have Black to move, yet the White pawns are still counted. In the pinned rows
// the king on c1 and the pawn on d2 share a diagonal with the bishop: on e3 it can be taken
// without leaving that line, on f4 the pawn has no move that stays on it.
TEST(NodeSmallTests, CountMobileWhitePawns) {
    const struct {
        const char* szWhat;
        const char* szFen;
        // Each pawn counts once however many moves it has: h2 can go to h3 or h4 and a7 can
        // promote, and that row still expects 2.
        int nMobile;
    } aCases[] = {
        {"blocked, its only capture would take the king", "8/8/8/3kp3/4P3/8/8/K7 b - - 0 1", 0},
        {"blocked, a knight to take", "8/8/8/3kpn2/4P3/8/8/K7 b - - 0 1", 1},
        {"pinned on a diagonal, the pinner can be taken", "7k/8/8/8/8/4b3/3P4/2K5 w - - 0 1", 1},
        {"pinned on a diagonal, the pinner out of reach", "7k/8/8/8/5b2/8/3P4/2K5 w - - 0 1", 0},
        {"seventh and second ranks", "7k/P7/8/8/8/8/7P/K7 w - - 0 1", 2},
        {"no pawns", "7k/8/8/8/8/8/8/K7 w - - 0 1", 0},
    };
    for (const auto& c : aCases) EXPECT_EQ(CountMobileWhitePawns(NodeFromFen(c.szFen)), c.nMobile) << c.szWhat;
}

// The target is passed as zero-based file and rank, so 3, 4 means d5. A single taker comes back as
// its square, and two answers lie outside 0 to 63: 64 when the pawns on both sides can take, 255
// when neither can.
TEST(NodeSmallTests, WhitePawnOrBishopTakingOnASquare) {
    const TChessboard both = NodeFromFen("7k/8/8/8/2P1P3/8/8/K7 w - - 0 1");
    EXPECT_EQ(FindWhitePawnAttackingSquare(both, 3, 4), 64);
    EXPECT_EQ(FindWhitePawnAttackingSquare(both, 3, 2), 255) << "no pawn below";
    // e4 pinned along c2-g6: its capture on d5 leaves that diagonal.
    const TChessboard pinned = NodeFromFen("7k/8/6b1/8/2P1P3/8/2K5/8 w - - 0 1");
    EXPECT_EQ(FindWhitePawnAttackingSquare(pinned, 3, 4), Sq("c4"));
    const TChessboard low = NodeFromFen("7k/8/8/8/8/8/2P1P3/K7 w - - 0 1");
    // A taker of d2 would have to stand on c1 or e1, where no White pawn can be. One rank higher,
    // on d3, the pawns on c2 and e2 both qualify.
    EXPECT_EQ(FindWhitePawnAttackingSquare(low, 3, 1), 255) << "second rank";
    EXPECT_EQ(FindWhitePawnAttackingSquare(low, 3, 2), 64);

    // The target d4 is empty in these positions, so the query asks whether a bishop could take
    // there, not whether there is something to take.
    EXPECT_TRUE(CanWhiteBishopTakeOnSquare(NodeFromFen("k7/8/8/8/8/8/8/B6K w - - 0 1"), 3, 3));
    EXPECT_FALSE(CanWhiteBishopTakeOnSquare(NodeFromFen("k7/8/8/8/8/2P5/8/B6K w - - 0 1"), 3, 3)) << "own pawn between";
    EXPECT_FALSE(CanWhiteBishopTakeOnSquare(NodeFromFen("k7/8/8/8/8/2p5/8/B6K w - - 0 1"), 3, 3)) << "Black pawn between";
    // The bishop on c3 shields the king on c1 from the rook on c8, and going to d4 would leave the
    // c-file.
    EXPECT_FALSE(CanWhiteBishopTakeOnSquare(NodeFromFen("2r3k1/8/8/8/8/2B5/8/2K5 w - - 0 1"), 3, 3)) << "pinned";
    EXPECT_TRUE(CanWhiteBishopTakeOnSquare(NodeFromFen("7k/8/8/8/8/8/8/K5B1 w - - 0 1"), 3, 3)) << "towards h1";
    EXPECT_FALSE(CanWhiteBishopTakeOnSquare(NodeFromFen("7k/8/8/8/8/8/8/K5N1 w - - 0 1"), 3, 3)) << "no bishop";
}

// Most rows weigh takers against guards. With a knight guarding e4, one taker is not enough, but a
// pawn with a bishop behind it is. A king as sole guard holds against one taker and fails against
// two, since it may not retake on a square that is still covered. In the last row the rook on d1
// pins the d5 pawn to the king on d8, and that pawn blocks the bishop and queen behind it.
TEST(NodeSmallTests, LastMovedWhitePawnEnPrise) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szFrom;
        const char* szTo;
        bool bEnPrise;
    } aCases[] = {
        {"double step beside a Black pawn, passed square free", "7k/8/8/8/3p4/8/4P3/K7 w - - 0 1", "e2", "e4", true},
        {"a White pawn guards the passed square", "7k/8/8/8/3p4/8/4PP2/K7 w - - 0 1", "e2", "e4", false},
        {"between two Black pawns, passed square guarded by a piece", "7k/8/8/8/3p1p2/8/4P3/K3R3 w - - 0 1", "e2",
         "e4", true},
        {"unguarded, a Black pawn takes", "7k/8/8/3p4/8/8/4P3/K7 w - - 0 1", "e2", "e4", true},
        {"guarded by a knight, one taker", "7k/8/8/3p4/8/2N5/4P3/K7 w - - 0 1", "e2", "e4", false},
        {"guarded by a knight, a pawn with a bishop behind it", "7k/1b6/8/3p4/8/2N5/4P3/K7 w - - 0 1", "e2", "e4",
         true},
        {"guarded by a knight and the king", "7k/1b6/8/3p4/8/2N2K2/4P3/8 w - - 0 1", "e2", "e4", false},
        {"guarded by the king alone, two takers", "7k/1b6/8/3p4/8/5K2/4P3/8 w - - 0 1", "e2", "e4", true},
        {"guarded by the king alone, one taker", "7k/8/8/3p4/8/5K2/4P3/8 w - - 0 1", "e2", "e4", false},
        {"a capture", "3q3k/8/8/3p4/4P3/8/8/K7 w - - 0 1", "e4", "d5", false},
        {"nobody near", "7k/8/8/8/8/8/4P3/K7 w - - 0 1", "e2", "e4", false},
        {"a pawn backed by a bishop and a queen", "q2k4/1b6/8/3p4/8/2N5/4P3/4K2R w - - 0 1", "e2", "e4", true},
        {"the same pawn pinned: only men behind it, none can take at once",
         "q2k4/1b6/8/3p4/8/2N5/4P3/3RK3 w - - 0 1", "e2", "e4", false},
    };
    for (const auto& c : aCases) {
        // The root keeps the position before the move and the child starts as its copy. The child
        // points back at the root, so the root has to stay alive until the query below has run.
        TChessboard root = testing_oracle::FromFen(c.szFen, 5);
        TChessboard child = root;
        child.m_pParent = &root;
        TMove m = MakeMove(Sq(c.szFrom), Sq(c.szTo));
        // ASSERT rather than EXPECT: if the move is refused, the query would judge a position in
        // which the pawn never moved.
        ASSERT_TRUE(MakeWhiteMove(child, m)) << c.szWhat;
        EXPECT_EQ(IsLastMovedWhitePawnEnPrise(child), c.bEnPrise) << c.szWhat;
    }
}

// The king must stand below the fifth rank, as the first row shows with a pawn right beside it. A
// pawn touching the king is enough. At two steps a pawn on the second rank still counts unless
// White attacks it unguarded, while one on the third rank does not.
TEST(NodeSmallTests, BlackPawnsNearLowBlackKing) {
    const struct {
        const char* szWhat;
        const char* szFen;
        bool bHolds;
    } aCases[] = {
        {"king on the fifth rank", "8/8/8/4k3/3p4/8/8/K7 b - - 0 1", false},
        {"pawn next to the king", "8/8/8/8/8/3p4/4k3/K7 b - - 0 1", true},
        {"pawn two steps away on the second rank, White does not attack it", "8/8/8/8/8/4k3/2p5/K7 b - - 0 1",
         true},
        {"the same pawn attacked by a White rook", "2R5/8/8/8/8/4k3/2p5/K7 b - - 0 1", false},
        {"attacked but guarded by a knight", "2R5/8/8/8/8/n3k3/2p5/K7 b - - 0 1", true},
        {"two steps away on the third rank", "8/8/8/8/8/2p5/4k3/K7 b - - 0 1", false},
        {"pawn only high up", "8/8/8/4p3/8/8/4k3/K7 b - - 0 1", false},
    };
    for (const auto& c : aCases) EXPECT_EQ(TestBlackPawnsNearLowBlackKing(NodeFromFen(c.szFen)), c.bHolds) << c.szWhat;
}

TEST(NodeSmallTests, KingMovesToDistanceTwo) {
    const TChessboard b = NodeFromFen("8/8/8/8/4k3/8/8/4K3 w - - 0 1");
    TMove a[16];
    // From e1 the squares d2, e2 and f2 are two ranks below the Black king on e4. d1 and f1 are
    // three away and stay out.
    EXPECT_EQ(testing_oracle::MovesText(a, AddKingMovesToDistanceTwo(b, a, 0)), "e1e2 e1d2 e1f2");
    a[0] = MakeMove(Sq("e1"), Sq("e2"));
    a[1] = MakeMove(Sq("a1"), Sq("a2"));
    // The last argument is the number of moves already in the array, and the result is the new
    // total. Existing entries stay in place, and e1e2, already listed, is not added a second time.
    EXPECT_EQ(testing_oracle::MovesText(a, AddKingMovesToDistanceTwo(b, a, 2)), "e1e2 a1a2 e1d2 e1f2");
    const TChessboard far = NodeFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(AddKingMovesToDistanceTwo(far, a, 0), 0);
}

}  // namespace
}  // namespace tarnwick
