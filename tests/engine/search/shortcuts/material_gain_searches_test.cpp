// The material-gain searches on small endings: what a White move nets against Black's best answer,
// the pieces Black keeps, mate and the clean capture at the horizon.
#include "engine/search/shortcuts/material_gain_searches.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Targets come in pairs on either side of the exact gain: the lone knight passes at 3 and fails at
// 4, so an off-by-one in the comparison or a changed piece value shows up here.
TEST(MaterialGain, StripAndWinTable) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        bool m_bStrip;  // else CanWhiteWinMaterial with edge limit 0
        int m_nPlies, m_nTarget;
        bool m_bExpected;
    };
    // The two searches score a promotion differently, 8 when stripping and 6 when winning. Target
    // 100 is more than any capture here could bring, so only Rh8 mate can satisfy it; with the
    // king on c6 instead of b6 that mate is gone and the same target fails.
    const TRow aRows[] = {
        {"the queen takes the last knight", "k7/8/8/8/8/8/3n4/3QK3 w - -", true, 1, 3, true},
        {"the knight is worth no more than 3", "k7/8/8/8/8/8/3n4/3QK3 w - -", true, 1, 4, false},
        {"a second knight stays on the board", "k7/8/8/8/8/8/3n4/3QK2n w - -", true, 1, 3, false},
        {"the queen promotion counts 8 when stripping", "7k/P7/8/8/8/8/8/K7 w - -", true, 1, 8, true},
        {"and not 9", "7k/P7/8/8/8/8/8/K7 w - -", true, 1, 9, false},
        {"the queen promotion counts 6 when winning", "7k/P7/8/8/8/8/8/K7 w - -", false, 1, 6, true},
        {"and not 7", "7k/P7/8/8/8/8/8/K7 w - -", false, 1, 7, false},
        {"a pawn for a pawn is no win", "k7/8/8/3p4/4P3/8/8/K7 w - -", false, 1, 1, false},
        {"Black takes the queen back", "k7/8/8/4p3/3n4/8/8/3QK3 w - -", false, 1, 1, false},
        {"a mate ends the line as a success", "k7/8/1K6/8/8/8/8/7R w - -", false, 3, 100, true},
        {"no mate, nothing to win", "k7/8/2K5/8/8/8/8/7R w - -", false, 3, 100, false},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        // Copied before the call so that the byte comparison below catches a search that leaves a
        // move or a changed field on the caller's board.
        const TChessboard before = b;
        const bool bResult = r.m_bStrip ? CanWhiteStripBlackPieces(b, std::uint8_t(r.m_nPlies), std::int16_t(r.m_nTarget), 0)
                                        : CanWhiteWinMaterial(b, std::uint8_t(r.m_nPlies), std::int16_t(r.m_nTarget), 0, 0);
        EXPECT_EQ(bResult, r.m_bExpected) << r.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << r.m_szWhat;
    }
}

// Recapture on the capture square does not spoil a capture, but a White piece left hanging
// elsewhere does: after Qxd4 the king on a8 takes the rook on b7, unless the White king on c6
// guards it.
TEST(MaterialGain, CleanCaptures) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bExpected; };
    const TRow aRows[] = {
        {"the queen takes the knight", "k7/8/8/8/3n4/8/8/3QK3 w - -", true},
        {"the capturer may be taken back", "k7/8/8/4p3/3n4/8/8/3QK3 w - -", true},
        {"the Black king then takes the rook on b7", "k7/1R6/8/8/3n4/8/8/3Q3K w - -", false},
        {"the White king covers the rook", "k7/1R6/2K5/8/3n4/8/8/3Q4 w - -", true},
        {"pawns are no pieces", "k7/8/8/8/3p4/8/8/3QK3 w - -", false},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        EXPECT_EQ(HasCleanWhiteCapture(b), r.m_bExpected) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
