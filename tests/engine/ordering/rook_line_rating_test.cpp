// The rating of the rank and file through a square as lines for White's rooks and queens: the
// scans' edge rows, the man found at the line's end and the bits that need a clear line to it.
#include "engine/ordering/white_scorer/candidate_scorer_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Each row compares the whole rating for equality, so a bit set too many fails the row just as a
// missing one does.
TEST(RookLineRating, RankAndFileThroughASquare) {
    // m_nExpected is a sum of bits: 1 for an accepted rank, 2 for an accepted file, 4 or 8 more
    // when a White rook is found along the rank or the file. A White bishop on b4 spoils the rank
    // of d4 and leaves 2.
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szSquare; int m_nExpected; };
    // Neighbouring rows differ in few men, which ties a change of the rating to them. With Black's
    // e5 pawn guarded once, by d6, the file of e1 fails and the rating is 1. A White rook on e8
    // behind it gives 1 + 2 + 8 = 11, and one more Black pawn on e6 brings it back to 1.
    const TRow aRows[] = {
        {"empty rank and file", "k7/8/8/8/3R4/8/8/7K w - -", "d4", 3},
        {"a rook on the rank's a-file square bears on the king's zone", "1k6/8/8/8/R2R4/8/8/7K w - -", "d4", 1 | 2 | 4 | 64},
        {"that rook attacked by Black", "1k6/8/2b5/8/R2R4/8/8/7K w - -", "d4", 1 | 2 | 4 | 16 | 64},
        {"a bishop on the rank fails it", "k7/8/8/8/1B1R4/8/8/7K w - -", "d4", 2},
        {"two Black men on the rank fail it", "k7/8/8/8/1pp1R3/8/8/7K w - -", "e4", 2},
        {"a defended Black pawn on the rank fails it", "k7/8/8/2p5/1p2R3/8/8/7K w - -", "e4", 2},
        {"an undefended Black pawn away from the king is accepted", "k7/8/8/8/1p2R3/8/8/7K w - -", "e4", 3},
        {"a knight beside the king, not attacked by White", "8/8/8/3k4/2n2R2/8/8/7K w - -", "f4", 2},
        {"a knight beside the king, attacked by White", "8/8/8/3k4/2n2R2/8/B7/7K w - -", "f4", 3},
        {"a Black rook on the rank not attacked", "k7/8/8/8/1r2R3/8/8/7K w - -", "e4", 2},
        {"a Black rook on the rank while Black is in check", "k7/8/8/8/1r2R3/8/8/R6K b - -", "e4", 3},
        {"a doubly defended Black pawn on the file", "k7/8/3p1p2/4p3/8/8/8/4R2K w - -", "e1", 1},
        {"a singly defended Black pawn without a heavy man behind", "k7/8/3p4/4p3/8/8/8/4R2K w - -", "e1", 1},
        {"a singly defended Black pawn with a rook on the eighth rank", "4R3/k7/3p4/4p3/8/8/8/4R2K w - -", "e1", 1 | 2 | 8},
        {"a second Black man after a singly defended one", "4R3/k7/3pp3/4p3/8/8/8/4R2K w - -", "e1", 1},
        {"a rook on the file's first-rank square, line clear", "k7/8/8/8/4R3/8/8/4R2K w - -", "e4", 1 | 2 | 8},
        {"a lone Black rook between the square and the rook found does not close the line",
         "k7/8/8/8/3R1r1R/8/8/K7 w - -", "d4", 1 | 2 | 4 | 16},
    };
    for (const TRow& r : aRows) {
        // The second argument follows the side to move: the one row with Black to move passes 4,
        // the others 5.
        TChessboard b = FromFen(r.m_szFen, std::strstr(r.m_szFen, " b ") ? 4 : 5);
        const TChessboard before = b;
        const int s = String2Square(r.m_szSquare);
        EXPECT_EQ(int(RateRookLinesThroughSquare(b, FileOf(s), RankOf(s))), r.m_nExpected) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
