// Whether a White pawn runs through to promote, and the terms of a Black reply that takes a White
// pawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/ordering/replies/reply_capture_terms.h"
#include "engine/ordering/replies/reply_promotion_tests.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyCaptureTerms, WhitePawnRunsThrough) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szPawn;
        bool m_bRuns;
    } kRows[] = {
        {"free_step", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", true},
        {"step_covered", "7r/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7", false},
        // The step is covered, but the pawn takes the rook where nothing takes back.
        {"capture_free", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", true},
        // Pinned along the seventh rank: no step.
        {"rank_pin", "8/r2P3K/8/8/8/8/8/k7 w - - 0 1", "d7", false},
        {"sixth_rank_free", "4k3/8/P7/8/8/8/8/4K3 w - - 0 1", "a6", true},
        // The bishop covers a7 on the way.
        {"sixth_rank_path_covered", "4k3/8/P7/8/8/8/5b2/7K w - - 0 1", "a6", false},
        {"fifth_rank", "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", "e5", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        const TChessboard before = *root.m_pNode;
        EXPECT_EQ(RatePromotionSquare(*root.m_pNode, Square(row.m_szPawn)), row.m_bRuns);
        EXPECT_EQ(std::memcmp(before.m_board, root.m_pNode->m_board, 64), 0);
    }
}

TEST(ReplyCaptureTerms, TakingAWhitePawn) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szWhite;
        const char* m_szReply;
        bool m_bLight;
        int m_nPrimary, m_nFine;
    } kRows[] = {
        // A pawn that goes nowhere: the capture goes back by 3.
        {"harmless", "2r4k/8/8/8/2P5/8/8/1N2K3 w - - 0 1", "e1f1", "c8c4", false, 0, 3},
        // A pawn running through from a6, taken by a rook White cannot take back: fine -2; in the
        // light mode the run is not looked at.
        {"running", "7k/8/Pr6/8/8/8/8/4K2N w - - 0 1", "e1f2", "b6a6", false, 0, -2},
        {"running_light", "7k/8/Pr6/8/8/8/8/4K2N w - - 0 1", "e1f2", "b6a6", true, 0, 3},
        // No White officer: taking a pawn level with White's leading pawn comes first (-1), else
        // fine -1.
        {"race_level", "7k/8/1p6/P7/3P4/8/8/4K3 w - - 0 1", "e1f2", "b6a5", false, -1, 3},
        {"race_behind", "7k/8/1p1P4/P7/8/8/8/4K3 w - - 0 1", "e1f2", "b6a5", false, 0, 2},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& white = *root.m_pNode;
        TChessboard& after = PrepareChild(white);
        TMove w = MakeMove(Square(row.m_szWhite), Square(row.m_szWhite + 2));
        ASSERT_TRUE(MakeWhiteMove(after, w));
        TChessboard& node = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        node = after;
        node.m_nMoves = 16;
        node.m_nRootMoves = 17;
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        const std::uint8_t ucMover = node.m_board[reply.m_from];
        ASSERT_EQ(node.m_board[reply.m_to], WHITE_PAWN);
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        int nPrimary = 0, nFine = 0;
        ScoreWhitePawnCaptureTerms(node, child, reply, ucMover, row.m_bLight, nPrimary, nFine);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
    }
}

// Taking a sixth-rank White pawn beside a seventh-rank one next to the shut-in Black king.
TEST(ReplyCaptureTerms, SixthRankPawnCapture) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szTo;
        int m_nNodeFlights, m_nReplyFlights;
        bool m_bForcedMate;
        int m_nPrimary;
    } kRows[] = {
        // Black is ahead in material: -1 more.
        {"ahead", "5k2/4pPp1/6P1/8/4b3/8/8/7K w - - 0 1", "g6", 0, 1, false, -2},
        {"ahead_forced_mate", "5k2/4pPp1/6P1/8/4b3/8/8/7K w - - 0 1", "g6", 0, 1, true, -3},
        {"level", "5k2/4pPp1/6P1/8/4b3/8/8/5N1K w - - 0 1", "g6", 0, 1, false, -1},
        {"king_had_a_flight", "5k2/4pPp1/6P1/8/4b3/8/8/7K w - - 0 1", "g6", 1, 1, false, 0},
        {"king_still_shut", "5k2/4pPp1/6P1/8/4b3/8/8/7K w - - 0 1", "g6", 0, 0, false, 0},
        {"no_seventh_rank_pawn", "5k2/4p1p1/6P1/8/4b3/8/8/7K w - - 0 1", "g6", 0, 1, false, 0},
        {"fifth_rank", "5k2/4pPp1/8/6P1/4b3/8/8/7K w - - 0 1", "g5", 0, 1, false, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        TChessboard& node = *root.m_pNode;
        if (row.m_bForcedMate) node.Heur |= SH_FINDFORCEDMATE;
        EXPECT_EQ(SixthRankPawnCaptureTerm(node, Square(row.m_szTo), row.m_nNodeFlights, row.m_nReplyFlights),
                  row.m_nPrimary);
    }
}

// The Black man a White man wins by a capture: a cheaper taker always, otherwise only when Black
// cannot take back (the Black king only against a lone attacker).
TEST(ReplyCaptureTerms, WhiteManCapturesTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szMan;
        const char* m_szWon;  // "" none
        bool m_bSweepingRook = false;
    } kRows[] = {
        {"a pawn takes a queen a rook defends", "4r2k/8/8/4q3/3P4/8/8/K7 w - - 0 1", "d4", "e5"},
        {"a queen takes a pawn a pawn defends", "7k/8/8/3p4/4p3/8/8/K3Q3 w - - 0 1", "e1", ""},
        {"a lone rook on a knight beside the king", "8/8/8/8/8/3nk3/8/K2R4 w - - 0 1", "d1", ""},
        {"the same with a second attacker", "8/8/8/1B6/8/3nk3/8/K2R4 w - - 0 1", "d1", "d3"},
        {"the most valuable of two loose men", "7k/8/8/8/8/3n4/8/K2R3r w - - 0 1", "d1", "h1"},
        {"a bishop on a loose knight", "7k/8/8/1B6/8/3n4/8/K7 w - - 0 1", "b5", "d3"},
        {"the same under the sweeping-rook heuristic", "7k/8/8/1B6/8/3n4/8/K7 w - - 0 1", "b5", "", true},
        {"no White man on the square", "7k/8/8/1B6/8/3n4/8/K7 w - - 0 1", "d3", ""},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        TChessboard& b = *root.m_pNode;
        if (row.m_bSweepingRook) b.Heur = SH_SWEEPINGWHITEROOK;
        const TChessboard before = b;
        EXPECT_EQ(RateWhiteManCaptures(b, Square(row.m_szMan)), *row.m_szWon ? Square(row.m_szWon) : 255);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

}  // namespace
}  // namespace tarnwick
