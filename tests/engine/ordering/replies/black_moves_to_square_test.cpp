// Black's moves onto a square (groups and the check restriction), Black men that can still move,
// and Black recaptures judged by what White then has.
#include "engine/ordering/replies/black_moves_to_square.h"

#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Numbers the squares from a1 = 0 to h8 = 63, file first: d4 is 3 + 8 * 3 = 27. The low three bits
// are therefore the file and the rest the rank, which the tests below use to split a square.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TChessboard Node(const char* szFen) { return FenNode(szFen, 4); }

// Joins the moves in list order with single spaces and gives an empty string for no moves.
// Comparing the text thus checks the order and the number of moves as well as the moves
// themselves.
std::string Text(const TMove* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + MoveCoordinates(p[i]);
    return s;
}

TEST(BlackMovesToSquare, GroupsAndRestrictions) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szTo;
        // The last move is given as a pair: both squares or neither, because only the first is
        // tested for null.
        const char* szLastFrom;
        const char* szLastTo;
        // The order is part of the expectation: in the first case knights come first, then the men
        // on diagonals, then those on ranks and files, and the pawn last.
        const char* szMoves;
    } aCases[] = {
        {"every group in order", "4k3/b5q1/8/1n1p4/r6r/5n2/8/K7 b - - 0 1", "d4", nullptr, nullptr,
         "f3d4 b5d4 g7d4 a7d4 a4d4 h4d4 d5d4"},
        {"in check: a square between checker and king", "4k3/8/5n2/8/8/8/8/K3R3 b - - 0 1", "e4", nullptr, nullptr,
         "f6e4"},
        {"in check: a square off the line", "4k3/8/5n2/8/8/8/8/K3R3 b - - 0 1", "d4", nullptr, nullptr, ""},
        {"in check: only the king steps there", "4k3/8/5n2/8/8/8/8/K3R3 b - - 0 1", "d7", nullptr, nullptr, "e8d7"},
        {"capture onto the first rank promotes four ways", "7k/8/8/8/8/8/1p6/R6K b - - 0 1", "a1", nullptr, nullptr,
         "b2a1q b2a1r b2a1b b2a1n"},
        {"en passant onto the passed square", "7k/8/8/8/3pP3/8/8/K7 b - - 0 1", "e3", "e2", "e4", "d4e3"},
        {"no en passant without the double step", "7k/8/8/8/3pP3/8/8/K7 b - - 0 1", "e3", nullptr, nullptr, ""},
        {"double step", "7k/3p4/8/8/8/8/8/K7 b - - 0 1", "d5", nullptr, nullptr, "d7d5"},
        {"push", "7k/3p4/8/8/8/8/8/K7 b - - 0 1", "d6", nullptr, nullptr, "d7d6"},
    };
    for (const auto& c : aCases) {
        TChessboard b = Node(c.szFen);
        // These FENs carry no en passant square, so the double step is supplied as the last move.
        // With e2e4 the pawn on d4 may take on e3; without it the same board yields no move.
        if (c.szLastFrom) b.m_lastMove = MakeMove(Sq(c.szLastFrom), Sq(c.szLastTo));
        TMove a[40];
        EXPECT_EQ(Text(a, ListBlackMovesToSquare(b, Sq(c.szTo), a)), c.szMoves) << c.szWhat;
    }
}

TEST(BlackMovesToSquare, MenThatCanMove) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szMan;
        // False does not always mean that the man has no legal move. The rook on a8 with pawns on
        // a6 and b7 can step to a7, but from there it gets no further, and the expected answer is
        // false. With the way on from a7 open it is true.
        bool bMoves;
    } aCases[] = {
        {"bishop behind its own pawn", "b6k/1p6/8/8/8/8/8/K7 b - - 0 1", "a8", false},
        {"bishop with two free steps", "b6k/8/8/8/8/8/8/K7 b - - 0 1", "a8", true},
        {"rook: one step, then on from there", "rn5k/8/8/8/8/8/8/K7 b - - 0 1", "a8", true},
        {"rook: one step and nowhere further", "rn5k/1p6/p7/8/8/8/8/K7 b - - 0 1", "a8", false},
        {"pinned rook along its pin line", "4k3/4r3/8/8/8/8/8/K3R3 b - - 0 1", "e7", true},
        {"pinned bishop", "4k3/4b3/8/8/8/8/8/K3R3 b - - 0 1", "e7", false},
        {"blocked pawn", "7k/8/8/8/3p4/3P4/8/K7 b - - 0 1", "d4", false},
        {"blocked pawn with a capture", "7k/8/8/8/3p4/2NP4/8/K7 b - - 0 1", "d4", true},
        {"pawn pinned against a capture", "7k/8/8/4b3/3p4/2P5/1B6/K7 b - - 0 1", "d4", true},
        {"knight", "7k/8/8/8/8/8/8/K6n b - - 0 1", "h1", true},
        {"a White man", "7k/8/8/8/8/8/8/K6N b - - 0 1", "h1", false},
        {"an empty square", "7k/8/8/8/8/8/8/K7 b - - 0 1", "d4", false},
        {"king with a flight", "7k/8/8/8/8/8/8/K7 b - - 0 1", "h8", true},
    };
    for (const auto& c : aCases) {
        TChessboard b = Node(c.szFen);
        // The function takes file and rank separately: a8 is 56, which splits into file 0 and rank
        // 7.
        EXPECT_EQ(CanBlackManMoveByKind(b, Sq(c.szMan) & 7, Sq(c.szMan) >> 3), c.bMoves) << c.szWhat;
    }
    // En passant is the only move of a blocked pawn beside a White pawn that just made a double
    // step; not when it would expose the Black king on the rank.
    TChessboard ep = Node("7k/8/8/8/3pP3/3P4/8/K7 b - - 0 1");
    // Without this last move the pawn on d4 has no move at all: d3 is occupied and nothing stands
    // on c3 or e3.
    ep.m_lastMove = MakeMove(Sq("e2"), Sq("e4"));
    EXPECT_TRUE(CanBlackManMoveByKind(ep, 3, 3));
    // Taking en passant would clear both d4 and e4 at once and open the fourth rank from the rook
    // on h4 to the king on a4, so the capture is illegal and the pawn stays blocked.
    TChessboard exposed = Node("8/8/8/8/k2pP2R/3P4/8/K7 b - - 0 1");
    exposed.m_lastMove = MakeMove(Sq("e2"), Sq("e4"));
    EXPECT_FALSE(CanBlackManMoveByKind(exposed, 3, 3));
}

TEST(BlackMovesToSquare, RecaptureVerdicts) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szWhiteFrom;
        const char* szWhiteTo;
        const char* szBlackFrom;
        const char* szBlackTo;
        // 0 stands for a recapture that costs Black nothing at once. 2 covers two cases: the man
        // cannot legally take, or taking allows a mate in one. In the last row Rd8xd4 leaves the
        // back rank, and Re8 mates the king behind its pawns on g7 and h7.
        int nVerdict;
    } aCases[] = {
        {"a pinned man cannot take", "4k3/8/8/8/8/4n3/8/K2NR3 w - - 0 1", "a1", "a2", "e3", "d1", 2},
        {"a quiet recapture", "3rk3/8/8/8/8/8/8/K2Q4 w - - 0 1", "d1", "d4", "d8", "d4", 0},
        {"the recapture leaves the back rank to a mate in one", "3r3k/6pp/8/8/8/8/8/K2QR3 w - - 0 1", "d1", "d4",
         "d8", "d4", 2},
    };
    for (const auto& c : aCases) {
        TFenRoot root(c.szFen, 5);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove w = MakeMove(Sq(c.szWhiteFrom), Sq(c.szWhiteTo));
        ASSERT_TRUE(MakeWhiteMove(child, w)) << c.szWhat;
        // The target square comes before the square of the capturing man, the reverse of the
        // table's order. Both are plain integers, so a swap would still compile.
        EXPECT_EQ(EvaluateBlackRecapture(child, Sq(c.szBlackTo), Sq(c.szBlackFrom)), c.nVerdict) << c.szWhat;
    }
}

TEST(BlackMovesToSquare, MovesOntoASquareMetByCheck) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szSquare;
        // True also when there is nothing to meet: no Black move reaches the square, or the only
        // one is illegal, as with Kg8 into the rook's file. In the third row Kh7 is answered by
        // Rh1 check; in the last the knight on g1 has no check against h7.
        bool bMet;
    } aCases[] = {
        {"no Black move reaches the square", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", "d4", true},
        {"the only move onto it is refused", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", "g8", true},
        {"the king's step is met by a safe rook check", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", "h7", true},
        {"the king's step leaves White no check", "7k/8/8/8/8/8/8/K5N1 w - - 0 1", "h7", false},
    };
    for (const auto& c : aCases) {
        TFenRoot root(c.szFen, 5);
        TChessboard& child = PrepareChild(*root.m_pNode);
        // Each row has its White king on a1 and plays this same waiting move, which gives Black
        // the turn without moving the rook or knight under test.
        TMove w = MakeMove(Sq("a1"), Sq("a2"));
        ASSERT_TRUE(MakeWhiteMove(child, w)) << c.szWhat;
        EXPECT_EQ(AreBlackMovesToSquareMetByCheck(child, Sq(c.szSquare)), c.bMet) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
