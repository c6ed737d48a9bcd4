// Black's capture after a White move played in the light form: the check it gives, the promoted
// kind, the castling rook and the en-passant victim all count; the node comes back byte for byte.
// And the clean-capture test at the horizon of the material-gain search, which asks it.
#include "engine/search/node/black_take_after_white_move.h"

#include <gtest/gtest.h>

#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "engine/search/shortcuts/material_gain_searches.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(BlackTakeAfterWhiteMove, Table) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nFrom, m_nTo, m_nPromotion;
        int m_nSquare;
        bool m_bExpected;
    };
    const TRow aRows[] = {
        // The rook checks from a5, the square asked about: any Black man may take the checker.
        {"a check from s itself: the rook on h5 takes", "k7/8/8/7r/8/8/8/R5K1 w - - 0 1", 0, 32, 0, 32, true},
        {"a check from s that nothing reaches", "k7/8/8/7r/8/8/8/R5K1 w - - 0 1", 0, 24, 0, 24, false},
        // The knight steps off the sixth rank to g5, next to the Black king: the rook checks from a6.
        {"a discovered check: the king takes on g5", "8/8/R3N1k1/8/8/8/8/K7 w - - 0 1", 44, 38, 0, 38, true},
        {"a discovered check: g5 guarded by the pawn", "8/8/R3N1k1/8/7P/8/8/K7 w - - 0 1", 44, 38, 0, 38, false},
        {"a discovered check: the rook on g2 may not take", "8/8/R3N1k1/8/7P/8/6r1/K7 w - - 0 1", 44, 38, 0, 38,
         false},
        // The promoted kind decides: a queen on g8 guards h7, a knight checks from g8 and does not.
        {"promotion to a queen guards h7", "8/6PN/7k/8/8/8/8/K7 w - - 0 1", 54, 62, FIG_QUEEN, 55, false},
        {"promotion to a knight checks and leaves h7", "8/6PN/7k/8/8/8/8/K7 w - - 0 1", 54, 62, FIG_KNIGHT, 55, true},
        // Castling takes the h1 rook to f1, where it no longer guards the knight on h4.
        {"castling moves the rook off h1", "8/8/8/6k1/7N/8/8/4K2R w K - 0 1", 4, 6, 0, 31, true},
        {"a plain king step leaves the rook on h1", "8/8/8/6k1/7N/8/8/4K2R w K - 0 1", 4, 5, 0, 31, false},
        // White's double step passes the Black pawn on d4: taken en passant.
        {"the double step is taken en passant", "k7/8/8/8/3p4/8/4P3/K7 w - - 0 1", 12, 28, 0, 28, true},
        {"no Black pawn beside it", "k7/8/8/8/2p5/8/4P3/K7 w - - 0 1", 12, 28, 0, 28, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TChessboard b = FromFen(r.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(CanBlackTakeAfterWhiteMove(b, r.m_nSquare, MakeMove(r.m_nFrom, r.m_nTo, r.m_nPromotion)), r.m_bExpected);
        EXPECT_TRUE(SameBytes(before, b));
    }
}

// The clean capture is a question about the board: a capture the active heuristics would refuse
// in the make-move still counts.
TEST(BlackTakeAfterWhiteMove, CleanCaptureIgnoresTheHeuristicsRefusal) {
    const THeuristicHooks saved = g_heuristicHooks;
    g_heuristicHooks.fnWhiteAfterCaptureStep = [](TChessboard&, const TMove&, TPieceCode) { return THookVerdict::Refuse; };
    TChessboard b = FromFen("k7/8/8/8/3n4/8/8/3QK3 w - - 0 1", 5);
    b.Heur = SH_KEEPKINGWITHINEXTEDGE;
    const TChessboard before = b;
    TChessboard child = b;
    TMove capture = MakeMove(3, 27);  // Qd1xd4
    const std::uint8_t ucMade = MakeWhiteMove(child, capture);
    const bool bClean = HasCleanWhiteCapture(b);
    g_heuristicHooks = saved;
    ASSERT_EQ(ucMade, 0) << "the make-move refuses the capture";
    EXPECT_TRUE(bClean);
    EXPECT_TRUE(SameBytes(before, b));
}

}  // namespace
}  // namespace tarnwick
