/*
 * Checks reading and writing of FEN strings, the distance between a board and a placement, the
 * shifting of placements, and the extraction of references from award text. Reading has three
 * outcomes that the tests keep apart: success with two output flags, a plain false for a malformed
 * placement, and an exception for an unknown letter or an impossible position. Boards for the
 * writing and distance tests are built with NodeFromFen. The writer takes en passant and lost
 * castling rights from the chain of parent nodes, so one test links such a chain by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fen.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(Fen, ReadsTheStartPosition) {
    TChessboard b;
    // Both flags start as true, so the false values expected below must have been written by the
    // parser.
    bool bMismatch = true, bEnPassant = true;
    ASSERT_TRUE(ParseFEN(b, kStart, bMismatch, bEnPassant));
    EXPECT_FALSE(bMismatch);
    EXPECT_FALSE(bEnPassant);
    // Squares count from a1 = 0 along the ranks: 4 is e1, and 59 = 3 + 8 * 7 is d8.
    EXPECT_EQ(b.m_board[4], WHITE_KING);
    EXPECT_EQ(b.m_board[59], BLACK_QUEEN);
    EXPECT_EQ(b.m_nWhitePawns, 8);
    EXPECT_EQ(b.m_nBlackKnights, 2);

    ASSERT_TRUE(ParseFEN(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", bMismatch, bEnPassant));
    EXPECT_TRUE(bMismatch);  // White king-side is available but not declared
    // The flag reports the declared square, not a possible capture: no White pawn stands on d5 or
    // f5 to take on e6.
    ASSERT_TRUE(ParseFEN(b, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", bMismatch, bEnPassant));
    EXPECT_TRUE(bEnPassant);
    EXPECT_FALSE(bMismatch);
    // Declared rights the board does not allow are not reported.
    ASSERT_TRUE(ParseFEN(b, "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", bMismatch, bEnPassant));
    EXPECT_FALSE(bMismatch);
    // Placement alone: castling defaults to all four.
    ASSERT_TRUE(ParseFEN(b, "r3k3/8/8/8/8/8/8/4K2R", bMismatch, bEnPassant));
    // The rooks on a8 and h1 leave one castling open to each side. Read as "no rights", the
    // missing field would count as a mismatch, like the dash in the second FEN of this test.
    EXPECT_FALSE(bMismatch);
}

TEST(Fen, PieceLetters) {
    TChessboard b;
    bool bMismatch, bEnPassant;
    ASSERT_TRUE(ParseFEN(b, "4k3/8/8/8/8/8/8/3HK3 w - - 0 1", bMismatch, bEnPassant));  // Polish queen
    EXPECT_EQ(b.m_board[3], WHITE_QUEEN);
    // An unknown letter is thrown as a std::string, not as a ChessException, so a handler for only
    // one of the two types misses the other. ADD_FAILURE is reached only if nothing is thrown.
    try {
        ParseFEN(b, "4k3/8/8/8/8/8/8/3XK3 w - - 0 1", bMismatch, bEnPassant);
        ADD_FAILURE();
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Unknown figure letter: X");
    }
}

// These strings are refused with false and without an exception. That includes the stray signs '?'
// and '{', unlike the unknown letter X in the test before.
TEST(Fen, MalformedPlacementsLeaveTheBoardAlone) {
    for (const char* fen : {"4k3/8/8/8/8/8/4K3 w - - 0 1",      // seven ranks
                            "4k3/8/8/8/8/8/8/8/4K3 w - - 0 1",  // nine ranks
                            "4k3/9/8/8/8/8/8/4K3 w - - 0 1", "4k3/0/8/8/8/8/8/4K3 w - - 0 1",
                            "4k3/8/8/8/8/8/8/4K4 w - - 0 1",  // nine files
                            "4k3/8/8/8/8/8/8/4K2 w - - 0 1",  // seven files
                            "4k3/8/8/8/8/8/8/4K2? w - - 0 1", "4k3/8/8/8/{8/8/8/4K3 w - - 0 1", "4k3", "",
                            " 4k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
        // A fresh start position for every string, so that a partial write by the parser would
        // show on e1 or a2.
        TChessboard b = testing::NodeFromFen(kStart);
        bool bMismatch, bEnPassant;
        EXPECT_FALSE(ParseFEN(b, fen, bMismatch, bEnPassant)) << fen;
        EXPECT_EQ(b.m_board[4], WHITE_KING) << fen;
        EXPECT_EQ(b.m_board[8], WHITE_PAWN) << fen;
        EXPECT_FALSE(IsValidFEN(fen)) << fen;
    }
}

TEST(Fen, PositionFaultsPassThrough) {
    // The placement is well formed but has no White king. Such a fault leaves IsValidFEN as an
    // exception, so callers cannot rely on the return value alone.
    EXPECT_THROW((void)IsValidFEN("4k3/8/8/8/8/8/8/8 w - - 0 1"), ChessException);
    try {
        (void)IsValidFEN("P3k3/8/8/8/8/8/8/4K3 w - - 0 1");
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Pawns cannot occupy 1st nor 8th line of the chessboard.");
    }
    EXPECT_TRUE(IsValidFEN(kStart));
}

TEST(Fen, RoundTrip) {
    for (const char* fen : {kStart, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1",
                            "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 b - - 0 1"}) {
        const TChessboard b = testing::NodeFromFen(fen);
        EXPECT_EQ(GetFENString(b, false), fen);
        const std::string placement = std::string(fen).substr(0, std::string(fen).find(' '));
        EXPECT_EQ(GetFENString(b, true), placement);
        char buffer[kFenBufferSize];
        // A move number of 0 still writes "0 1" at the end, while the 17 passed further down is
        // written as given.
        GetFEN(b, buffer, false, 0);
        EXPECT_STREQ(buffer, fen);
    }
    const TChessboard b = testing::NodeFromFen(kStart);
    char buffer[kFenBufferSize];
    EXPECT_STREQ(GetFEN(b, buffer, false, 17), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 17");
    // No size is passed, so the limit comes from the array type: nine characters and the
    // terminator fill the ten bytes.
    char small[10];
    EXPECT_STREQ(GetFEN(b, small, true), "rnbqkbnr/");  // truncated, still terminated
}

// Each node is a copy of the one before, with the board, last move and parent then set by hand.
// m_nMoves falls by one per ply, and the expected side to move goes with it: b at 6, w at 5, b at
// 2.
TEST(Fen, WritesEnPassantAndCastlingFromTheLine) {
    TChessboard root = testing::NodeFromFen("r3k2r/3p4/8/4P3/8/8/8/R3K2R b KQkq - 0 1");
    root.m_nMoves = root.m_nRootMoves = 6;
    EXPECT_EQ(GetFENString(root, false), "r3k2r/3p4/8/4P3/8/8/8/R3K2R b KQkq - 0 1");
    TChessboard child = root;
    child.m_pParent = &root;
    child.m_board[51] = 0;
    child.m_board[35] = BLACK_PAWN;
    // 51 is d7 and 35 is d5, so the last move is a double step and the writer must name d6, the
    // square passed over.
    child.m_lastMove = MakeMove(51, 35);
    child.m_nMoves = 5;
    EXPECT_EQ(GetFENString(child, false), "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    // The king went away and came back: no White castling any more.
    TChessboard c2 = child;
    c2.m_pParent = &child;
    c2.m_board[4] = 0;
    c2.m_board[12] = WHITE_KING;
    c2.m_lastMove = MakeMove(4, 12);
    c2.m_nMoves = 4;
    TChessboard c3 = c2;
    c3.m_pParent = &c2;
    c3.m_board[60] = 0;
    c3.m_board[59] = BLACK_KING;
    c3.m_lastMove = MakeMove(60, 59);
    c3.m_nMoves = 3;
    TChessboard c4 = c3;
    c4.m_pParent = &c3;
    c4.m_board[12] = 0;
    c4.m_board[4] = WHITE_KING;
    c4.m_lastMove = MakeMove(12, 4);
    c4.m_nMoves = 2;
    // On the board alone White could still castle, with the king on e1 and rooks on a1 and h1.
    // Only the move e1 to e2, found two parents up, takes the rights away. The d6 square is gone
    // too, because the double step is no longer the last move.
    EXPECT_EQ(GetFENString(c4, false), "r2k3r/8/8/3pP3/8/8/8/R3K2R b - - 0 3");
}

TEST(Fen, DistanceToAPlacement) {
    const TChessboard b = testing::NodeFromFen("4k3/8/8/3q4/8/8/3P4/4K3 w - - 0 1");
    EXPECT_EQ(CountDifferingSquares(b, "4k3/8/8/3q4/8/8/3P4/4K3", false), 0);
    // A displaced man counts once, although two squares differ: the one it left and the one it
    // stands on.
    EXPECT_EQ(CountDifferingSquares(b, "4k3/8/8/4q3/8/8/3P4/4K3", false), 1);  // one man one square off
    EXPECT_EQ(CountDifferingSquares(b, "4k3/8/8/3q4/8/8/8/4K3", false), 1);    // one man missing
    // The same diagram one file to the right (no men on the h-file): 0 with variants.
    EXPECT_GT(CountDifferingSquares(b, "5k2/8/8/4q3/8/8/4P3/5K2", false), 0);
    EXPECT_EQ(CountDifferingSquares(b, "5k2/8/8/4q3/8/8/4P3/5K2", true), 0);
    EXPECT_EQ(CountDifferingSquares(b, "6k1/8/8/5q2/8/8/5P2/6K1", true), 0);
    EXPECT_EQ(CountDifferingSquares(b, "8/4k3/8/8/3q4/8/8/3P4", true), 0 + 1);  // one rank up, king lost
    // An exact mirror image still counts 1, whereas the exact sideways shifts above count 0.
    EXPECT_EQ(CountDifferingSquares(b, "3k4/8/8/4q3/8/8/4P3/3K4", true), 1);   // mirrored
}

TEST(Fen, Shifts) {
    // The odd starting value shows that the count is overwritten and not added to; each call
    // reports only the men pushed off by that call.
    std::uint8_t lost = 9;
    EXPECT_EQ(ShiftFENLeft("8/8/8/8/8/8/8/K6R", lost), "8/8/8/8/8/8/8/6R1");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ShiftFENRight("8/8/8/8/8/8/8/K6R", lost), "8/8/8/8/8/8/8/1K6");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ShiftFENLeft("8/8/8/8/8/8/8/1K6", lost), "8/8/8/8/8/8/8/K7");
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(ShiftFENUp("k7/8/8/8/8/8/8/K7", lost), "8/8/8/8/8/8/K7/8");
    EXPECT_EQ(lost, 1);
    // The king on a8 moves down to a7, while the king and queen on the first rank fall off, which
    // makes two.
    EXPECT_EQ(ShiftFENDown("k7/8/8/8/8/8/8/KQ6", lost), "8/k7/8/8/8/8/8/8");
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(ShiftFENLeft("K7", lost), "");
}

TEST(Fen, AwardTextHelpers) {
    EXPECT_EQ(GetWordAfterColon(L"Source:  Die Schwalbe 1990"), L"Die");
    EXPECT_EQ(GetWordAfterColon(L"no colon"), L"");
    // Neither the P of "Prize" nor the 1 of "1st" is taken for a reference. A number without its
    // own P gets a Y in front, while P1234 below stays as it is.
    EXPECT_EQ(ExtractProblemReference(L"1st Prize 1234"), L"Y1234");
    EXPECT_EQ(ExtractProblemReference(L"see P1234"), L"P1234");
    // The text in brackets must be a real FEN for the source word to be used: the same sentence
    // with "not a fen" yields nothing.
    EXPECT_EQ(ExtractProblemReference(L"Study (4k3/8/8/8/8/8/8/4K3 w - - 0 1) source: abc"), L"Mabc");
    EXPECT_EQ(ExtractProblemReference(L"Study (not a fen) source: abc"), L"");
    EXPECT_EQ(ExtractProblemReference(L"   "), L"");
}

}  // namespace
}  // namespace tarnwick
