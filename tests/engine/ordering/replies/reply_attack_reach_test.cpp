// What a Black man reaches and the line measures of the reply scorers, one table per question,
// each with the twin position that turns the answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ordering/replies/reply_attack_reach.h"
#include "engine/ordering/replies/reply_promotion_tests.h"
#include "engine/ordering/replies/reply_queen_attack.h"
#include "engine/ordering/replies/reply_hanging_men.h"
#include "core/heuristic_flags.h"
#include "core/board_queries.h"
#include "core/make_move.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return (sz[1] - '1') * 8 + (sz[0] - 'a'); }

struct TRow {
    const char* m_szName;
    const char* m_szFen;
    const char* m_szSquare;
    bool m_bExpected;
};

TEST(ReplyAttackReach, BlackManCanCaptureWhiteMan) {
    const TRow kRows[] = {
        // The rook's rank: a White pawn far from the Black king, behind it a knight two steps away.
        {"through_white_pawn", "8/7k/8/r1P2N2/8/8/8/K7 w - - 0 1", "a5", true},
        {"only_the_far_pawn", "8/7k/8/r1P5/8/8/8/K7 w - - 0 1", "a5", false},
        // A Black man ends the line.
        {"own_man_blocks", "8/7k/8/r1p2N2/8/8/8/K7 w - - 0 1", "a5", false},
        // A pawn takes toward lower ranks only.
        {"pawn_down", "8/8/6k1/5p2/4N3/8/8/K7 w - - 0 1", "f5", true},
        {"pawn_not_up", "8/8/4N1k1/5p2/8/8/8/K7 w - - 0 1", "f5", false},
        {"empty_square", "8/8/6k1/8/4N3/8/8/K7 w - - 0 1", "f5", false},
    };
    for (const TRow& row : kRows) {
        TFenRoot root(row.m_szFen, 2);
        EXPECT_EQ(BlackManCanCaptureWhiteMan(*root.m_pNode, Sq(row.m_szSquare)), row.m_bExpected) << row.m_szName;
    }
}

TEST(ReplyAttackReach, BlackManAttacksWhitePiece) {
    const TRow kRows[] = {
        // A knight's jump counts a Black man too.
        {"knight_defends_bishop", "7k/8/4b3/8/3n4/8/8/K7 w - - 0 1", "d4", true},
        {"knight_alone", "7k/8/8/8/3n4/8/8/K7 w - - 0 1", "d4", false},
        // Along a line the first Black man ends it, whatever stands behind.
        {"rook_behind_own_bishop", "7k/8/8/8/r1b1N3/8/8/K7 w - - 0 1", "a4", false},
        {"rook_sees_knight", "7k/8/8/8/r3N3/8/8/K7 w - - 0 1", "a4", true},
        // White pawns and the White king neither count nor end the line.
        {"through_pawn_and_king", "7k/8/8/8/r1P1K1B1/8/8/8 w - - 0 1", "a4", true},
        {"pawn_and_king_only", "7k/8/8/8/r1P1K3/8/8/8 w - - 0 1", "a4", false},
    };
    for (const TRow& row : kRows) {
        TFenRoot root(row.m_szFen, 2);
        EXPECT_EQ(BlackManAttacksWhitePiece(*root.m_pNode, Sq(row.m_szSquare)), row.m_bExpected) << row.m_szName;
    }
}

TEST(ReplyAttackReach, UndefendedPieceAlongRank) {
    const TRow kRows[] = {
        {"loose_knight", "7k/8/8/8/r3N3/8/8/K7 w - - 0 1", "a4", true},
        {"knight_guarded_by_pawn", "7k/8/8/8/r3N3/3P4/8/K7 w - - 0 1", "a4", false},
        // A rook is not such a piece, and the first man ends the direction.
        {"rook_first", "7k/8/8/8/r1R1N3/8/8/K7 w - - 0 1", "a4", false},
        {"up_the_file", "B6k/8/8/8/r7/8/8/7K w - - 0 1", "a4", true},
    };
    for (const TRow& row : kRows) {
        TFenRoot root(row.m_szFen, 2);
        EXPECT_EQ(AttacksUndefendedWhitePieceAlongRank(*root.m_pNode, Sq(row.m_szSquare)), row.m_bExpected)
            << row.m_szName;
    }
}

TEST(ReplyAttackReach, LineMeasures) {
    {
        // The first White man on d4's diagonals, looking through the Black pawn of e5.
        TFenRoot root("8/6B1/8/4p2k/3b4/8/7K/8 w - - 0 1", 2);
        EXPECT_EQ(FindWhiteManOnDiagonalsXray(*root.m_pNode, Sq("d4")), Sq("g7"));
        TFenRoot none("8/8/8/4p2k/3b4/8/7K/8 w - - 0 1", 2);
        EXPECT_EQ(FindWhiteManOnDiagonalsXray(*none.m_pNode, Sq("d4")), 255);
    }
    struct TReach {
        const char* m_szFen;
        int m_nDiagonal, m_nRookLine;
    };
    // A man on d4 alone on its lines: 13 diagonal and 14 rook-line squares; a Black man ends a ray
    // before itself, a White man after itself.
    const TReach kReach[] = {
        {"8/8/8/7k/3b4/8/7K/8 w - - 0 1", 13, 14},
        {"8/8/5p2/7k/3b4/8/7K/8 w - - 0 1", 10, 14},
        {"8/8/5P2/7k/3b4/8/7K/8 w - - 0 1", 11, 14},
        {"8/8/8/3p3k/3b4/8/7K/8 w - - 0 1", 13, 10},
    };
    for (const TReach& row : kReach) {
        TFenRoot root(row.m_szFen, 2);
        EXPECT_EQ(CountDiagonalReach(*root.m_pNode, Sq("d4")), row.m_nDiagonal) << row.m_szFen;
        EXPECT_EQ(CountRookLineReach(*root.m_pNode, Sq("d4")), row.m_nRookLine) << row.m_szFen;
    }
    {
        // An a1 rook on an otherwise open board reaches 14 squares.
        TFenRoot root("8/8/8/7k/8/6K1/8/R7 w - - 0 1", 2);
        EXPECT_EQ(CountRookLineReach(*root.m_pNode, Sq("a1")), 14);
    }
    struct THeavy {
        const char* m_szFen;
        const char* m_szExpected;  // null: none
    };
    const THeavy kHeavy[] = {
        {"8/8/7k/3Q4/8/8/1Q6/K7 w - - 0 1", "b2"},  // two queens: the lower square
        {"8/8/6k1/3R4/8/8/8/K6R w - - 0 1", "h1"},
        {"8/8/k7/3R4/8/6Q1/8/K6R w - - 0 1", "g3"},  // the queen before any rook
        {"7k/8/8/3B4/8/8/8/K7 w - - 0 1", nullptr},
    };
    for (const THeavy& row : kHeavy) {
        TFenRoot root(row.m_szFen, 2);
        EXPECT_EQ(FindWhiteHeavyPieceSquare(*root.m_pNode), row.m_szExpected ? Sq(row.m_szExpected) : 255)
            << row.m_szFen;
    }
}

// The squares of a king's field a line piece reaches: each line ends at its first man, which
// counts; a rook beside the king on the king's rank counts its own square, not the one above it.
TEST(ReplyAttackReach, KingFieldSquaresReachedByLinePiece) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szCentre;
        const char* m_szPiece;
        int m_nExpected;
    } kRows[] = {
        {"rook beside the king on its rank", "4k3/8/8/8/8/8/8/3rK3 w - - 0 1", "e1", "d1", 2},
        {"rook down the king's file", "4r2k/8/8/8/8/8/8/4K3 w - - 0 1", "e1", "e8", 2},
        {"rook along the rank up to the king", "7k/8/8/8/8/8/8/r5K1 w - - 0 1", "g2", "a1", 2},
        {"rook line shut by a man", "7k/8/8/8/8/8/8/r1n3K1 w - - 0 1", "g2", "a1", 0},
        {"bishop on the king's diagonal", "7k/8/8/8/7b/8/8/4K3 w - - 0 1", "e1", "h4", 2},
        {"queen far away", "q6k/8/8/8/8/8/8/4K3 w - - 0 1", "e1", "a8", 0},
        {"queen on a diagonal, a rank and a file", "7k/8/8/8/8/8/8/1q2K3 w - - 0 1", "c2", "b1", 6},
        {"a knight reaches nothing", "7k/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1", "d2", 0},
        {"a pawn reaches nothing", "7k/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1", "d2", 0},
    };
    for (const auto& row : kRows) {
        TFenRoot root(row.m_szFen, 3);
        EXPECT_EQ(CountKingFieldSquaresReachedByLinePiece(*root.m_pNode, Sq(row.m_szCentre), Sq(row.m_szPiece)),
                  row.m_nExpected)
            << row.m_szName;
    }
}

TEST(ReplyAttackReach, QueenSafeLineMove) {
    const TRow kRows[] = {
        // Pinned on the e-file by the e8 rook: only e5-e7 (guarded by the rook) and e8 (beside the
        // Black king, one attacker) are walked; the Black queen on her rank does not count.
        {"pinned", "3kr3/8/8/8/q3Q3/8/8/4K3 w - - 0 1", "e4", false},
        // Unpinned she has the whole board.
        {"free", "3k1r2/8/8/8/q3Q3/8/8/4K3 w - - 0 1", "e4", true},
        // The Black queen first on an open line.
        {"takes_the_queen", "7k/8/8/8/8/8/1q6/Q6K w - - 0 1", "a1", true},
        // Cornered: every reachable square is guarded by a Black man.
        {"boxed_in", "k7/8/8/8/8/7K/rr6/Qr6 w - - 0 1", "a1", false},
    };
    for (const TRow& row : kRows) {
        TFenRoot root(row.m_szFen, 2);
        TChessboard& b = *root.m_pNode;
        std::uint8_t aBefore[64];
        std::memcpy(aBefore, b.m_board, 64);
        EXPECT_EQ(WhiteQueenHasSafeLineMove(b, Sq(row.m_szSquare)), row.m_bExpected) << row.m_szName;
        EXPECT_EQ(std::memcmp(aBefore, b.m_board, 64), 0) << row.m_szName;
    }
}

// The promotion test of a seventh-rank White pawn, and the promotion with check.
TEST(ReplyPromotionTests, SeventhRankPawns) {
    struct TPawnRow {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szPawn;
        bool m_bPasses, m_bChecks;
    };
    const TPawnRow kRows[] = {
        {"free_push", "8/3P4/8/8/8/8/8/K5k1 w - - 0 1", "d7", true, false},
        {"push_with_check", "8/3P4/8/8/8/8/8/K2k4 w - - 0 1", "d7", true, true},
        // The Black king beside the promotion square takes the new queen.
        {"king_takes", "8/2kP4/8/8/8/8/8/K7 w - - 0 1", "d7", false, false},
        // ... unless White guards the square.
        {"guarded_square", "8/2kP4/8/8/8/8/8/K2R4 w - - 0 1", "d7", true, true},
        // The square is blocked; the capture of the rook on e8 goes to a square the bishop covers.
        {"blocked_capture_covered", "3nr2k/3P4/6b1/8/8/8/8/K7 w - - 0 1", "d7", false, false},
        // The capture on c8 is answered by the b8 rook, but the b7 pawn guards c8 too and the rook
        // is Black's only attacker there; the knight on d8 blocks the push and the check.
        {"second_pawn_holds", "1rbn3k/1P1P4/8/8/8/8/8/K7 w - - 0 1", "d7", true, false},
        // The pawn is pinned against its king by the a7 rook (the king on h7): no step passes.
        {"pinned_on_the_rank", "8/r2P3K/8/8/8/8/8/k7 w - - 0 1", "d7", false, false},
        // Not a seventh-rank pawn.
        {"sixth_rank", "8/8/3P4/8/8/8/8/K5k1 w - - 0 1", "d6", false, false},
    };
    for (const TPawnRow& row : kRows) {
        TFenRoot root(row.m_szFen, 2);
        TChessboard& b = *root.m_pNode;
        std::uint8_t aBefore[64];
        std::memcpy(aBefore, b.m_board, 64);
        EXPECT_EQ(PassesWhitePromotionTest(b, Sq(row.m_szPawn)), row.m_bPasses) << row.m_szName;
        EXPECT_EQ(HasWhitePromotionPawn(b), row.m_bPasses) << row.m_szName;
        EXPECT_EQ(HasWhitePromotionWithCheck(b), row.m_bChecks) << row.m_szName;
        EXPECT_EQ(std::memcmp(aBefore, b.m_board, 64), 0) << row.m_szName;
    }
    // In check from off the eighth rank no step passes, unless the check is disregarded (White
    // about to take the checker); a checker on the eighth rank is taken either way.
    const struct {
        const char* m_szFen;
        bool m_bWithCheck, m_bDisregarded;
    } kChecked[] = {
        {"8/3P4/8/8/8/8/1b6/K5k1 w - - 0 1", false, true},
        {"2r5/3P4/8/8/8/8/8/2K3k1 w - - 0 1", true, true},
        {"8/2kP4/8/8/8/8/1b6/K7 w - - 0 1", false, false},
    };
    for (const auto& row : kChecked) {
        TFenRoot root(row.m_szFen, 2);
        TChessboard& b = *root.m_pNode;
        EXPECT_EQ(PassesWhitePromotionTest(b, Sq("d7")), row.m_bWithCheck) << row.m_szFen;
        EXPECT_EQ(PassesWhitePromotionTest(b, Sq("d7"), false), row.m_bDisregarded) << row.m_szFen;
    }
}

// Attacks on White's only queen, as the change of the two scores of one reply. Each position has
// White to move; White's first move is made and then Black's reply.
TEST(ReplyQueenAttack, Terms) {
    struct TQueenRow {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;
        const char* m_szReply;
        std::uint16_t m_usTraits;
        bool m_bLight;
        int m_nPrimary, m_nFine;
    };
    const TQueenRow kRows[] = {
        // Re5-h5 attacks the queen on h2 along the open file; g6 defends h5, no cheaper White man
        // can take the rook, a White rook keeps the fall-back test quiet.
        {"rook_attack", "k7/8/6p1/4r3/8/8/7Q/KR6 w - - 0 1", "b1c1", "e5h5", 0, false, 0, -2},
        {"rook_attack_edge_traits", "k7/8/6p1/4r3/8/8/7Q/KR6 w - - 0 1", "b1c1", "e5h5", 0x02, false, 0, -4},
        {"rook_attack_light", "k7/8/6p1/4r3/8/8/7Q/KR6 w - - 0 1", "b1c1", "e5h5", 0, true, 0, -2},
        // The rook on h5 is not defended: the queen takes it.
        {"undefended", "k7/8/8/4r3/8/8/7Q/KR6 w - - 0 1", "b1c1", "e5h5", 0, false, 0, 0},
        // A White pawn takes the rook more cheaply.
        {"cheaper_taker", "k7/8/6p1/4r3/6P1/8/7Q/KR6 w - - 0 1", "b1c1", "e5h5", 0, false, 0, 0},
        // The knight on f3 attacked the queen before: a quiet second attack adds nothing.
        {"exposed_before", "k7/8/6p1/4r3/8/5n2/7Q/KR6 w - - 0 1", "b1c1", "e5h5", 0, false, 0, 0},
        // A knight White cannot take (f2 is guarded by the f8 rook) attacks the queen, which her
        // own men shut in: with no White rook and no safe line move she is in danger, -7 more.
        {"knight_no_fall_back", "k4r2/8/8/8/8/3n4/P5PP/6KQ w - - 0 1", "a2a3", "d3f2", 0, false, -7, -2},
        // The same knight jump without the rook's guard: the king takes it.
        {"knight_taken", "k7/8/8/8/8/3n4/P5PP/6KQ w - - 0 1", "a2a3", "d3f2", 0, false, 0, 0},
        // A reply by the queen or the king is no direct attack.
        {"king_move", "k7/8/6p1/4r3/8/8/7Q/KR6 w - - 0 1", "b1c1", "a8b8", 0, false, 0, 0},
        // Bh5-e8 uncovers the h8 rook, held beside its king, onto the queen, whose every line move
        // runs into it: -7, in the light mode too; a White rook on the board keeps it quiet.
        {"discovered_no_fall_back", "6kr/8/8/7b/8/8/5PP1/6KQ w - - 0 1", "f2f3", "h5e8", 0, false, -7, 0},
        {"discovered_light", "6kr/8/8/7b/8/8/5PP1/6KQ w - - 0 1", "f2f3", "h5e8", 0, true, -7, 0},
        {"discovered_white_rook", "6kr/8/8/7b/8/8/5PP1/R5KQ w - - 0 1", "f2f3", "h5e8", 0, false, 0, 0},
        // The bishop leaves the file but another Black man still stands on it: no attack.
        {"discovered_blocked", "6kr/7p/8/7b/8/8/5PP1/6KQ w - - 0 1", "f2f3", "h5e8", 0, false, 0, 0},
    };
    for (const TQueenRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& white = *root.m_pNode;
        TChessboard& node = PrepareChild(white);
        TMove w = MakeMove(Sq(row.m_szWhite), Sq(row.m_szWhite + 2));
        ASSERT_TRUE(MakeWhiteMove(node, w));
        node.m_shPositionTraits = row.m_usTraits;
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Sq(row.m_szReply), Sq(row.m_szReply + 2));
        const std::uint8_t ucCaptured = std::uint8_t(node.m_board[reply.m_to] & FIG_KIND_MASK);
        ASSERT_EQ(MakeBlackMove(child, reply, 0), MAKE_DONE);
        int nPrimary = 0, nFine = 0;
        ScoreQueenAttackTerms(node, child, reply, ucCaptured, row.m_bLight, nPrimary, nFine);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
    }
}

// Black pieces a reply leaves to be won through the square it vacated, and officers won where they
// stand. Each row: White's first move, Black's reply, then the position after it.
TEST(ReplyHangingPieces, DiscoveredAndEnPrise) {
    struct THangRow {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;
        const char* m_szReply;
        bool m_bSweepingRook;
        const char* m_szTarget;  // the piece listed through the vacated square (null: none)
        const char* m_szEnPrise;  // FindEnPriseBlackPiece (null: none)
    };
    const THangRow kRows[] = {
        // Be4-d5 opens the e-file: the rook on e1 wins the queen on e7.
        {"bishop_uncovers_queen", "7k/4q3/8/8/4b3/8/7K/4R3 w - - 0 1", "h2g1", "e4d5", false, "e7", "e7"},
        // Defended by the a7 rook she is still won by the cheaper rook.
        {"queen_defended", "7k/r3q3/8/8/4b3/8/7K/4R3 w - - 0 1", "h2g1", "e4d5", false, "e7", "e7"},
        // Rc3-c8 opens the long diagonal onto the e5 knight: the king beside it defends it ...
        {"knight_beside_king", "8/8/5k2/4n3/8/2r5/8/B3K3 w - - 0 1", "e1e2", "c3c8", false, nullptr, nullptr},
        // ... two squares away it does not.
        {"knight_king_away", "8/6k1/8/4n3/8/2r5/8/B3K3 w - - 0 1", "e1e2", "c3c8", false, "e5", "e5"},
        // With the sweeping-rook heuristic only a White rook's line counts; without it the queen wins
        // the undefended queen.
        {"queen_line_sweeping", "7k/4q3/8/8/4b3/8/7K/4Q3 w - - 0 1", "h2g1", "e4d5", true, nullptr, nullptr},
        {"queen_line", "7k/4q3/8/8/4b3/8/7K/4Q3 w - - 0 1", "h2g1", "e4d5", false, "e7", "e7"},
    };
    for (const THangRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& white = *root.m_pNode;
        TChessboard& node = PrepareChild(white);
        TMove w = MakeMove(Sq(row.m_szWhite), Sq(row.m_szWhite + 2));
        ASSERT_TRUE(MakeWhiteMove(node, w));
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Sq(row.m_szReply), Sq(row.m_szReply + 2));
        ASSERT_EQ(MakeBlackMove(child, reply, 0), MAKE_DONE);
        if (row.m_bSweepingRook) child.Heur = SH_SWEEPINGWHITEROOK;
        std::uint8_t aTargets[16], aAttackers[16];
        const int n = CollectForVacatedSquares(child, aTargets, aAttackers);
        if (row.m_szTarget) {
            ASSERT_EQ(n, 1);
            EXPECT_EQ(aTargets[0], Sq(row.m_szTarget));
            EXPECT_EQ(FindBlackPieceExposedByLastMove(child), row.m_bSweepingRook ? 255 : Sq(row.m_szTarget));
        } else {
            EXPECT_EQ(n, 0);
        }
        EXPECT_EQ(FindEnPriseBlackPiece(child), row.m_szEnPrise ? Sq(row.m_szEnPrise) : 255);
    }
}

// The hanging Black pieces of the node re-rated after a reply: still hanging (+ its value), now
// defended (- its value), moved away (left out).
TEST(ReplyHangingPieces, RatingAfterTheReply) {
    struct TRateRow {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szReply;
        int m_nExpected;
    };
    const TRateRow kRows[] = {
        // The d5 knight, attacked by the d1 rook and undefended, stays so after a king move.
        {"still_hanging", "7k/4p3/8/3n4/8/8/8/K2R4 w - - 0 1", "h8g8", 2},
        // e7-e6 defends it: only a defended piece is left, the rating is negative.
        {"now_defended", "7k/4p3/8/3n4/8/8/8/K2R4 w - - 0 1", "e7e6", -2},
        // The knight itself moves away.
        {"moved_away", "7k/4p3/8/3n4/8/8/8/K2R4 w - - 0 1", "d5b6", 0},
        // Attacked by a pawn it stays hanging though defended; with no queen or rook on the board
        // a knight counts 3.
        {"pawn_attack", "7k/8/4p3/3n4/2P5/8/8/K7 w - - 0 1", "h8g8", 3},
    };
    for (const TRateRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& white = *root.m_pNode;
        TChessboard& node = PrepareChild(white);
        TMove w = MakeMove(Sq("a1"), Sq("b1"));
        ASSERT_TRUE(MakeWhiteMove(node, w));
        std::uint8_t aSquares[16], aFlags[16];
        const int n = FindHangingBlackPieces(node, aSquares, aFlags);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(aSquares[0], Sq("d5"));
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Sq(row.m_szReply), Sq(row.m_szReply + 2));
        ASSERT_EQ(MakeBlackMove(child, reply, 0), MAKE_DONE);
        EXPECT_EQ(RateHangingBlackPiecesAfterReply(child, n, aSquares, aFlags, 0), row.m_nExpected);
    }
}

}  // namespace
}  // namespace tarnwick
