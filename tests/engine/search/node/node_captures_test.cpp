// White's capture generators: list order, promotions, en passant with and without a line, check,
// board edges; and the single-blocker line test.
#include "engine/search/node/node_captures.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/search/node/node_mobility.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

std::string CapturesOf(const TChessboard& b, const char* szSquare) {
    TMove a[kMaxCapturesPerMan];
    const std::uint8_t n = GenerateWhitePieceCaptures(b, String2Square(szSquare), a);
    return MovesText(a, n);
}

TEST(WhiteCaptures, OrderAndEdges) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSquare;
        const char* m_szExpected;
    };
    const TCase aCases[] = {
        {"queen: rook-wise up first, then up-right, then down-left", "7k/3r2n1/8/8/3Q4/8/8/b3K3 w - -", "d4", "d4d7 d4g7 d4a1"},
        {"pawn on the seventh: four promotions per side, left first", "nkn5/1P6/8/8/8/8/8/4K3 w - -", "b7",
         "b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n"},
        {"rook on the h-file does not wrap to the a-file", "k7/8/p7/7R/8/8/8/4K3 w - -", "h5", ""},
        {"rook: first man of each ray only, own men block", "k7/7p/8/7r/8/7P/8/4K2R w - -", "h1", ""},
        {"knight jumps in table order", "k6K/8/8/2n1n3/1n3n2/3N4/1n3n2/2n1n3 w - -", "d3",
         "d3c1 d3c5 d3b2 d3b4 d3e1 d3e5 d3f2 d3f4"},
        {"king takes next to it, castling never", "k7/8/8/8/8/8/3pp3/4K2R w K -", "e1", "e1e2 e1d2"},
        {"no White man: nothing", "k7/8/8/8/8/8/8/4K3 w - -", "d4", ""},
    };
    for (const auto& c : aCases) {
        const TChessboard b = FromFen(c.m_szFen, 5);
        EXPECT_EQ(CapturesOf(b, c.m_szSquare), c.m_szExpected) << c.m_szName;
    }
}

TEST(WhiteCaptures, EnPassantNeedsTheDoubleStep) {
    // Black plays d7-d5 beside the pawn on e5; a Black man waits on f6.
    test::TPlayedLine line("k7/3p4/5n2/4P3/8/8/8/4K3 b - - 0 1", 3);
    const TChessboard& b = line.Play("d7d5");
    EXPECT_EQ(CapturesOf(b, "e5"), "e5d6 e5f6");
    // The same board at the root: no parent, no en passant.
    const TChessboard root = FromFen("k7/8/5n2/3pP3/8/8/8/4K3 w - -", 5);
    EXPECT_EQ(CapturesOf(root, "e5"), "e5f6");
}

TEST(WhiteCaptures, PawnCapturesInCheck) {
    // Double check (rook e8 and knight f3): no pawn capture at all.
    const TChessboard dbl = FromFen("k3r3/8/8/8/8/3p1n2/2P5/4K3 w - -", 5);
    ASSERT_EQ(dbl.m_cWhiteKingCheck, CHECK_DOUBLE);
    EXPECT_EQ(CapturesOf(dbl, "c2"), "");
    // Single check by the knight d3: only its capture, not the other man's.
    const TChessboard one = FromFen("k7/8/8/8/8/1p1n4/2P5/4K3 w - -", 5);
    EXPECT_EQ(CapturesOf(one, "c2"), "c2d3");
    // Pinned along the file by the rook e8: the capture leaves the pin line.
    const TChessboard pinned = FromFen("k3r3/8/8/8/8/3n4/4P3/4K3 w - -", 5);
    EXPECT_EQ(CapturesOf(pinned, "e2"), "");
}

TEST(SingleBlocker, LineAndBlockerKinds) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSquare;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"rook, Black rook between", "4k3/8/4r3/8/8/8/8/K3R3 w - -", "e1", false},
        {"rook, Black bishop between", "4k3/8/4b3/8/8/8/8/K3R3 w - -", "e1", true},
        {"rook, White knight between", "4k3/8/4N3/8/8/8/8/K3R3 w - -", "e1", true},
        {"rook, two men between", "4k3/4p3/4b3/8/8/8/8/K3R3 w - -", "e1", false},
        {"rook, nothing between (a check)", "4k3/8/8/8/8/8/8/K3R3 b - -", "e1", false},
        {"bishop on a file: wrong kind", "4k3/8/4p3/8/8/8/8/K3B3 w - -", "e1", false},
        {"bishop, Black queen between on the diagonal", "8/8/7k/8/8/4q3/8/K1B5 w - -", "c1", false},
        {"queen, Black pawn between on the diagonal", "8/8/7k/8/8/4p3/8/K1Q5 w - -", "c1", true},
        {"off every line", "7k/8/8/8/8/8/8/KR6 w - -", "b1", false},
    };
    for (const auto& c : aCases) {
        const TChessboard b = FromFen(c.m_szFen, 5);
        EXPECT_EQ(HasSingleBlockerToBlackKing(b, String2Square(c.m_szSquare)), c.m_bExpected) << c.m_szName;
    }
}

}  // namespace
}  // namespace tarnwick
