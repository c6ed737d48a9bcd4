// The White king's forking step and the Black parry analysis behind it: the fork square test, the
// guard tests of a Black move, White's capture after a Black move, the move lists, the safe moves
// toward a square and the queen's checks. Every row also checks that the board is unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fen.h"
#include "engine/heuristics/positions/black_queen_checks.h"
#include "engine/ordering/replies/reply_king_fork.h"
#include "engine/ordering/replies/reply_parry_lists.h"
#include "engine/ordering/replies/reply_safe_black_moves.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {
// The first call hands over the whole four-letter text, so this relies on Square reading no more
// than two characters. Castling is written as the king's own move, "e8g8".
TMove Move(const char* sz) { return MakeMove(Square(sz), Square(sz + 2)); }

// A board from a FEN, with the side to move's parity of plies.
TChessboard Board(const char* szFen) {
    // The spaces in " w " matter: they match the side-to-move field alone, never a letter in the
    // piece placement. White to move gives the odd count 9; otherwise the count is the even 10.
    return FenNode(szFen, std::string_view(szFen).find(" w ") != std::string_view::npos ? 9 : 10);
}

// Keeps the order of the list, so the expected texts below fix the order of generation as well as
// the set of moves. An empty list gives "", which the rows without moves expect.
std::string ListText(const TMove* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + MoveCoordinates(p[i]);
    return s;
}

// Compares the whole object and not just the 64 squares, so a function that tries moves on the
// board must also put back every other field it touched.
bool Same(const TChessboard& a, const TChessboard& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A fork needs targets that Black cannot rescue with one move. With knights on c5 and e5, e5d7
// guards c5, so d4 is no fork; with the White rook on a3 and the Black king on h3, the step to d4
// gives check first and the answer turns true. In the promotion rows the king on e7 bears on both
// d6 and d8: the knight's check from f5 refutes the fork until the g4 pawn covers f5. The
// promotion square d8 counts only with exactly one Black guard: none, or both the a8 rook and the
// b6 bishop, gives false.
TEST(ReplyKingFork, ForkSquareTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szSquare;
        bool m_bFork;
    } kRows[] = {
        {"three loose knights", "7k/8/8/2n1n3/8/2K1n3/8/8 w - - 0 1", "d4", true},
        {"two knights, one moves to guard the other", "7k/8/8/2n1n3/8/2K5/8/8 w - - 0 1", "d4", false},
        {"the same with the step uncovering a check on the Black king", "8/8/8/2n1n3/8/R1K4k/8/8 w - - 0 1", "d4",
         true},
        {"a bishop next to the king's square is no target", "7k/8/8/2n1n3/2b5/2K5/8/8 w - - 0 1", "d4", false},
        {"two rooks that cannot guard each other safely", "7k/8/8/2rPr3/2P5/2K5/8/8 w - - 0 1", "d4", true},
        {"the same with a knight that can guard both", "1n5k/8/8/2rPr3/2P5/2K5/8/8 w - - 0 1", "d4", false},
        {"a knight and a once-guarded promotion square, the knight checks safely", "r7/3P4/3n1K2/8/8/8/8/7k w - - 0 1",
         "e7", false},
        {"the same with the knight's check covered", "r7/3P4/3n1K2/8/6P1/8/8/7k w - - 0 1", "e7", true},
        {"an unguarded promotion square is no target", "8/3P4/3n1K2/8/6P1/8/8/7k w - - 0 1", "e7", false},
        {"a twice-guarded promotion square is no target", "r7/3P4/1b1n1K2/8/6P1/8/8/7k w - - 0 1", "e7", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        // The function takes file and rank apart. The low three bits are the file and the rest is
        // the rank: e7 is 52, giving 52 & 7 = 4 and 52 >> 3 = 6.
        EXPECT_EQ(IsWhiteKingForkSquare(b, Square(row.m_szSquare) & 7, Square(row.m_szSquare) >> 3), row.m_bFork);
        EXPECT_TRUE(Same(before, b));
    }
    // This asks about the king's steps as a whole, without naming a square. The board is that of
    // the first row, where d4 is already known to fork, so the answer must be true; with only the
    // Black king left there is nothing to fork.
    TChessboard fork = Board("7k/8/8/2n1n3/8/2K1n3/8/8 w - - 0 1");
    EXPECT_TRUE(WhiteKingHasForkingFlight(fork));
    TChessboard quiet = Board("7k/8/8/8/8/2K5/8/8 w - - 0 1");
    EXPECT_FALSE(WhiteKingHasForkingFlight(quiet));
}

// A move may guard the square with the moved man or with a line it opens: e5d4 takes the pawn off
// the e-file, so the e8 rook reaches e2. The man that lands on the square itself does not count as
// its guard, which is why d8d4 and e5d4 both give false for d4.
TEST(ReplyParryLists, GuardTests) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move
        const char* m_szMove;
        const char* m_szSquare;
        bool m_bGuards;
    } kRows[] = {
        {"queen onto the square", "3q3k/8/8/8/8/8/8/K7 b - - 0 1", "d8d4", "d4", false},
        {"queen along a clear diagonal", "3q3k/8/8/8/8/8/8/K7 b - - 0 1", "d8h4", "e1", true},
        {"rook onto a blocked file", "7k/p7/8/7r/8/8/8/K7 b - - 0 1", "h5a5", "a8", false},
        {"rook onto a clear file", "7k/8/8/7r/8/8/8/K7 b - - 0 1", "h5a5", "a8", true},
        {"pawn capture uncovers the rook", "4r2k/8/8/4p3/3N4/8/8/K7 b - - 0 1", "e5d4", "e2", true},
        {"pawn onto the square", "4r2k/8/8/4p3/3N4/8/8/K7 b - - 0 1", "e5d4", "d4", false},
        {"knight jump uncovers the rook", "3r3k/8/8/8/3n4/8/8/K7 b - - 0 1", "d4f5", "d1", true},
        {"king step beside the square", "7k/8/8/8/8/8/8/K7 b - - 0 1", "h8g7", "f6", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        const TChessboard b = Board(row.m_szFen);
        EXPECT_EQ(BlackMoveGuardsSquare(b, Square(row.m_szSquare), Move(row.m_szMove)), row.m_bGuards);
    }
    // Castling moves the rook for the test: f1 is guarded after O-O, not after a king step.
    const TChessboard castle = Board("4k2r/8/8/8/8/8/8/K7 b k - 0 1");
    const TChessboard before = castle;
    // File 5 and rank 0 are f1. After e8g8 the rook stands on f8 and looks down the empty f-file;
    // after e8d8 it is still on h8 and does not reach f1.
    EXPECT_TRUE(IsSquareGuardedByBlackAfterMove(castle, 5, 0, Move("e8g8")));
    EXPECT_FALSE(IsSquareGuardedByBlackAfterMove(castle, 5, 0, Move("e8d8")));
    EXPECT_TRUE(Same(before, castle));
}

// Being able to capture is enough, whether or not Black can take back: after b4c6 the knight
// guards a5, yet the rook's capture there still counts. After b4d3 the White king on e1 is in
// check, so the a4 rook may no longer take on a5, while the h3 rook may take the checker along the
// third rank.
TEST(ReplyParryLists, WhiteCaptureAfterBlackMove) {
    // The knight on b4 may check from d3; White's rooks take on a5 (from a4) and on d3 (from h3).
    const char* szFen = "4k3/8/8/p7/Rn6/7R/8/4K3 b - - 0 1";
    const struct {
        const char* m_szName;
        const char* m_szMove;
        const char* m_szSquare;
        bool m_bCaptures;
    } kRows[] = {
        {"quiet move: the rook takes the pawn", "b4c6", "a5", true},
        {"check from another square: only the king may take", "b4d3", "a5", false},
        {"the checker itself may be taken", "b4d3", "d3", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(szFen);
        const TChessboard before = b;
        EXPECT_EQ(CanWhiteCaptureAfterBlackMove(b, Square(row.m_szSquare), Move(row.m_szMove)), row.m_bCaptures);
        EXPECT_TRUE(Same(before, b));
    }
}

TEST(ReplyParryLists, MoveLists) {
    // One buffer serves all the lists in this test. Only the first n entries belong to the latest
    // call, so ListText must get the count that call returned.
    TMove aList[kParryListCapacity];
    // Captures of the White pawn on d7 by knight, bishop, rook and king, in that order.
    TChessboard onto = Board("1n6/3Pk3/8/8/b7/8/8/K2r4 b - - 0 1");
    // The list is filled while the arguments are evaluated and read only inside ListText, so
    // passing the same array to both calls is sound whatever the order of evaluation.
    EXPECT_EQ(ListText(aList, ListBlackMovesOntoSquare(onto, Square("d7"), aList)), "b8d7 a4d7 d1d7 e7d7");

    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move
        const char* m_szMan;
        int m_nDf, m_nDr;     // from the man away from the White king
        const char* m_szExpected;
    } kRows[] = {
        {"pinned knight", "4k3/8/8/4n3/8/8/8/K3R3 b - - 0 1", "e5", 1, 1, ""},
        {"free knight", "4k3/8/8/4n3/8/8/8/K7 b - - 0 1", "e5", 1, 1, "e5d3 e5d7 e5c4 e5c6 e5f3 e5f7 e5g4 e5g6"},
        {"pinned bishop keeps its pin line", "k7/8/2b5/8/4Q3/8/8/2K5 b - - 0 1", "c6", 0, 1, "c6b7 c6d5 c6e4"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        const int f = Square(row.m_szMan) & 7, r = Square(row.m_szMan) >> 3;
        const int n = ListBlackMovesLeavingLine(b, f, r, row.m_nDf, row.m_nDr, aList);
        EXPECT_EQ(ListText(aList, n), row.m_szExpected);
        // The yes-or-no function must agree with the list for the same line. The pinned knight has
        // no legal move and gives false; the pinned bishop can still leave the c-file along its
        // pin line, from c6 to b7, d5 or e4, and gives true.
        EXPECT_EQ(CanBlackManLeaveLine(b, f, r, row.m_nDf, row.m_nDr), n > 0);
        EXPECT_TRUE(Same(before, b));
    }
}

// A move is listed when the man attacks e4 from its new square and White cannot simply win it
// there. The b3 pawn covers a4, so only a8e8 remains. On e2 the rook would stand beside the king
// on e1, so a2e2 appears only when the g3 knight guards that square.
TEST(ReplySafeBlackMoves, TowardSquareTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move; the target is e4
        const char* m_szExpected;
    } kRows[] = {
        {"a rook that attacks the target already gives nothing", "4r2k/8/8/8/8/8/8/K7 b - - 0 1", ""},
        {"a rook's two ways to the target", "r6k/8/8/8/8/8/8/K7 b - - 0 1", "a8e8 a8a4"},
        {"a square a White pawn attacks is dropped", "r6k/8/8/8/8/1P6/8/K7 b - - 0 1", "a8e8"},
        {"a square next to the White king without a guard is dropped", "7k/8/8/8/8/8/r7/4K3 b - - 0 1", "a2a4"},
        {"the same square guarded by a knight stays", "7k/8/8/8/8/6n1/r7/4K3 b - - 0 1", "a2e2 a2a4"},
        {"no man can reach the target", "7k/8/8/8/8/8/8/K7 b - - 0 1", ""},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        TMove aList[kSafeTowardMovesCapacity];
        const int n = GenerateSafeBlackMovesTowardSquare(b, Square("e4"), aList, 255);
        EXPECT_EQ(ListText(aList, n), row.m_szExpected);
        EXPECT_TRUE(Same(before, b));
    }
}

// A pinned queen may move only along the pin line, here from b7 to the bishop on e4. Taking on e4
// checks a king on h1 but not one on g1. With a White pawn on d3 the capture is still a check, but
// the pawn takes back, so only the safe-check answer becomes false.
TEST(ReplySafeBlackMoves, QueenChecks) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move
        const char* m_szQueen;
        bool m_bCheck, m_bSafeCheck;
    } kRows[] = {
        {"pinned on a diagonal, checks only off it", "k7/8/2q5/8/4B3/8/8/6K1 b - - 0 1", "c6", false, false},
        {"pinned, the pinner's capture checks", "k7/8/2q5/8/4B3/8/8/7K b - - 0 1", "c6", true, true},
        {"pinned, that capture square guarded by a pawn", "k7/8/2q5/8/4B3/3P4/8/7K b - - 0 1", "c6", true, false},
        {"the capture of a White man checks", "3q3k/8/8/8/3R4/8/8/3K4 b - - 0 1", "d8", true, true},
        {"shut in by its own men", "7k/8/8/2ppp3/2pqp3/2ppp3/8/K7 b - - 0 1", "d4", false, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        EXPECT_EQ(BlackQueenHasCheckingMove(b, Square(row.m_szQueen)), row.m_bCheck);
        EXPECT_EQ(BlackQueenHasSafeCheck(b, Square(row.m_szQueen)), row.m_bSafeCheck);
        EXPECT_TRUE(Same(before, b));
    }
}

}  // namespace
}  // namespace tarnwick
