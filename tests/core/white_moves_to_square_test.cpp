// White's moves onto one square: the groups in order, promotions, en passant, the check
// restriction, and, over perft trees, every legal White move onto a square being listed.
#include "core/white_moves_to_square.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Expects a lower-case file letter and a rank digit and checks neither: h4 is 7 + 8 * 3 = 31.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// Moves are compared as one string, so the order of the groups is tested too: knight, bishop,
// queen, rooks, pawn, king. The list is not limited to legal moves: in the double-check case e1f2
// is expected although the knight on d3 covers f2.
TEST(WhiteMovesToSquare, GroupsPromotionsAndChecks) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szTo;
        // Null when no last move is to be set. En passant depends on it: the same position gives
        // d5e6 after e7-e5 and nothing without it.
        const char* szLastFrom;
        const char* szLastTo;
        const char* szMoves;
    } aCases[] = {
        {"every group in order, a blocked rank left out", "k7/6Q1/8/8/2Kp3R/4PN2/1B6/3R4 w - - 0 1", "d4", nullptr,
         nullptr, "f3d4 b2d4 g7d4 h4d4 d1d4 e3d4 c4d4"},
        {"a push onto the eighth rank promotes four ways", "7k/1P6/8/8/8/8/8/K7 w - - 0 1", "b8", nullptr, nullptr,
         "b7b8q b7b8r b7b8b b7b8n"},
        {"captures onto the eighth rank from both sides", "1r5k/P1P5/8/8/8/8/8/K7 w - - 0 1", "b8", nullptr, nullptr,
         "a7b8q a7b8r a7b8b a7b8n c7b8q c7b8r c7b8b c7b8n"},
        {"en passant onto the passed square", "7k/8/8/3Pp3/8/8/8/K7 w - - 0 1", "e6", "e7", "e5", "d5e6"},
        {"no en passant without the double step", "7k/8/8/3Pp3/8/8/8/K7 w - - 0 1", "e6", nullptr, nullptr, ""},
        {"double step", "7k/8/8/8/8/8/4P3/K7 w - - 0 1", "e4", nullptr, nullptr, "e2e4"},
        {"a pawn never pushes onto an occupied square", "7k/8/8/8/4p3/4P3/8/K7 w - - 0 1", "e4", nullptr, nullptr, ""},
        {"double check: nothing two squares away", "4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1", "e3", nullptr, nullptr, ""},
        {"double check: the king's step", "4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1", "f2", nullptr, nullptr, "e1f2"},
        {"single check: an interposition", "4r2k/8/8/8/R7/8/8/4K3 w - - 0 1", "e4", nullptr, nullptr, "a4e4"},
        {"single check: a square off the line", "4r2k/8/8/8/R7/8/8/4K3 w - - 0 1", "a5", nullptr, nullptr, ""},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.szFen, 7);
        if (c.szLastFrom) b.m_lastMove = MakeMove(Sq(c.szLastFrom), Sq(c.szLastTo));
        TMove a[40];
        // The inner call fills a and returns the count that MovesText needs.
        EXPECT_EQ(MovesText(a, ListWhiteMovesToSquare(b, Sq(c.szTo), a)), c.szMoves) << c.szWhat;
    }
}

// Every legal White move but castling appears in the list of its to-square, and the node is left
// as it was.
TEST(WhiteMovesToSquare, ListsEveryLegalMoveOntoTheSquare) {
    const char* aszRoots[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "k7/7r/8/8/8/1q6/5p2/KQ5R w - -",
    };
    int nChecked = 0;
    for (const char* szFen : aszRoots) {
        TChessboard root = FromFen(szFen, 7);
        WalkTree(root, 2, [&](TChessboard& b) {
            if (!b.WhiteToMove()) return;
            // This copy, compared with the node after all the calls, shows whether any of them
            // altered it.
            const TChessboard before = b;
            for (const TLegal& l : LegalMoves(b)) {
                const TMove& m = l.m_move;
                // An ordinary king move changes the file by at most one, so a difference of two
                // means castling: e1-g1 gives |4 - 6| = 2.
                if (b.m_board[m.m_from] == WHITE_KING && Abs(FileOf(m.m_from) - FileOf(m.m_to)) == 2) continue;
                TMove a[40];
                const int n = ListWhiteMovesToSquare(b, m.m_to, a);
                // Only one direction is tested: a legal move must be listed, while extra entries
                // raise no error. IsSameMove compares the promotion figure, so each of the four
                // promotions has to appear by itself.
                const bool bListed = std::any_of(a, a + n, [&](const TMove& x) { return IsSameMove(x, m); });
                EXPECT_TRUE(bListed) << MoveText(m) << " in " << GetFENString(b, false);
                ++nChecked;
            }
            EXPECT_TRUE(SameBytes(before, b));
        });
    }
    // Keeps the test from passing when the walk ends early and few moves were compared.
    EXPECT_GT(nChecked, 1000);
}

}  // namespace
}  // namespace tarnwick
