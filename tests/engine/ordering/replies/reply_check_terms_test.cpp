// The terms of a checking Black reply, each row a position after White's move, Black's check and
// the primary and fine changes the terms give it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/attackers.h"
#include "core/make_move.h"
#include "core/position_tests.h"
#include "engine/ordering/replies/reply_check_terms.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyCheckTerms, ChangesByKindOfCheck) {
    struct TRow {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szWhite;
        const char* m_szReply;  // a checking reply
        int m_nPlies;
        bool m_bSecondPass, m_bLight, m_bBlackAhead;
        int m_nPrimary, m_nFine;
        bool m_bReduced = false;
    };
    // Position 1: the knight on e5 shields the White king from the e8 rook; White's queen on b6.
    const char* szShield = "4r2k/8/1Q6/4n3/8/8/P7/4K3 w - - 0 1";
    // Position 2: a White bishop on g4 for the knight to take while uncovering the check.
    const char* szBishop = "4r2k/8/1Q6/4n3/6B1/8/P7/4K3 w - - 0 1";
    // Position 3: a knight check from d3, where White's c2 pawn takes it; with a Black pawn on e4
    // in position 4 Black takes back.
    const char* szTaken = "7k/8/8/8/5n2/8/2P5/R3K3 w - - 0 1";
    const char* szRetaken = "7k/8/8/8/4pn2/8/2P5/R3K3 w - - 0 1";
    // Position 3b: White's rook takes the d3 knight with check on the d8 king.
    const char* szTakenWithCheck = "3k4/8/8/8/R4n2/8/8/4K3 w - - 0 1";
    // Position 5: the rook's check along the third rank lets the White king step to d4, forking
    // three loose knights.
    const char* szFork = "r6k/8/8/2n1n3/8/2K1n3/7P/8 w - - 0 1";
    const TRow kRows[] = {
        // Every check in the second pass: -15 and nothing else.
        {"second_pass", szShield, "a2a3", "e5c4", 16, true, false, false, -15, 0},
        // Discovered check with the knight now on the queen: -4 (queen), the unanswered far
        // checker -2 (one White officer), fine -6 for a check.
        {"discovered_on_queen", szShield, "a2a3", "e5c4", 16, false, false, false, -6, -6},
        {"discovered_elsewhere", szShield, "a2a3", "e5c6", 16, false, false, false, -2, -6},
        // Light: no far-checker term.
        {"discovered_light", szShield, "a2a3", "e5c4", 16, false, true, false, -4, -6},
        // Black well ahead: a check from a square White does not attack -5 more; c6 is covered by
        // the queen.
        {"ahead_safe_square", szShield, "a2a3", "e5c4", 16, false, false, true, -11, -6},
        {"ahead_covered_square", szShield, "a2a3", "e5c6", 16, false, false, true, -2, -6},
        // Taking a White bishop while uncovering the check, two White officers: fine -2 more.
        {"discovered_capture", szBishop, "a2a3", "e5g4", 16, false, false, false, -2, -8},
        // A checker White wins (more than 19 plies): its small value less 5, plus 1 when White
        // takes it with check (Black taking back changes nothing); at 16 plies an ordinary check.
        {"checker_lost", szTaken, "a1b1", "f4d3", 20, false, false, false, 0, -3},
        {"checker_lost_black_retakes", szRetaken, "a1b1", "f4d3", 20, false, false, false, 0, -3},
        {"checker_taken_with_check", szTakenWithCheck, "a4a3", "f4d3", 20, false, false, false, 0, -2},
        {"checker_lost_near_plies", szTaken, "a1b1", "f4d3", 16, false, false, false, 0, -6},
        // A check the king answers with a forking step: +2, not when reduced.
        {"king_fork_flight", szFork, "h2h3", "a8a3", 16, false, false, false, 0, -6},
        {"king_fork_flight_reduced", szFork, "h2h3", "a8a3", 16, false, false, false, -2, -6, true},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& white = *root.m_pNode;
        TChessboard& after = PrepareChild(white);
        TMove w = MakeMove(Square(row.m_szWhite), Square(row.m_szWhite + 2));
        ASSERT_TRUE(MakeWhiteMove(after, w));
        TChessboard& node = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        node = after;
        node.m_nMoves = std::uint16_t(row.m_nPlies);
        node.m_nRootMoves = std::uint16_t(row.m_nPlies + 1);
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        const std::uint8_t ucMover = node.m_board[reply.m_from];
        const std::uint8_t ucCaptured = std::uint8_t(node.m_board[reply.m_to] & FIG_KIND_MASK);
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        ASSERT_TRUE(child.IsWhiteInCheck());
        const TChessboard before = child;
        int nPrimary = 0, nFine = 0;
        ScoreCheckingReplyTerms(node, child, reply, ucMover, ucCaptured,
                                {row.m_bSecondPass, row.m_bLight, WhiteOfficers(node), row.m_bBlackAhead, row.m_bReduced}, nPrimary, nFine);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
        EXPECT_EQ(std::memcmp(&before, &child, sizeof(TChessboard)), 0);
    }
}

// White takes on the square with check: any capturer when White is not in check or the checker
// stands there, a pawn promoting as a queen or a knight, the king only on an unguarded square;
// in double check only a king capture that uncovers a slider.
TEST(ReplyCheckTerms, WhiteCapturesOnSquareWithCheck) {
    struct TRow {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szSquare;
        bool m_bExpected;
    };
    const TRow kRows[] = {
        {"queen takes with check", "4k3/8/8/8/4r3/8/8/K6Q w - - 0 1", "e4", true},
        {"queen takes without check", "4k3/8/8/8/8/5n2/8/K6Q w - - 0 1", "f3", false},
        {"the checker taken with check", "4k3/8/8/8/4r3/8/8/4K2Q w - - 0 1", "e4", true},
        {"in check from elsewhere", "4k3/8/8/8/3p4/8/8/r3K2Q w - - 0 1", "d4", false},
        {"pawn promotes to a checking queen", "r3k3/1P6/8/8/8/8/8/K7 w - - 0 1", "a8", true},
        {"pawn promotes to a checking knight", "r7/1P6/1k6/8/8/8/8/K7 w - - 0 1", "a8", true},
        {"promotion without check", "r7/1P6/8/7k/8/8/8/K7 w - - 0 1", "a8", false},
        {"king uncovers the rook", "4k3/8/8/8/8/3p4/4K3/4R3 w - - 0 1", "d3", true},
        {"guarded square: no king capture", "4k3/8/8/5b2/8/3p4/4K3/4R3 w - - 0 1", "d3", false},
        {"double check: king steps off the line", "4k3/8/8/7b/3n4/8/3pK3/4R3 w - - 0 1", "d2", true},
        {"double check: the square guarded", "4k3/8/8/7b/3n4/4p3/3pK3/4R3 w - - 0 1", "d2", false},
        {"double check: king stays on the line", "4k3/8/8/7b/3n4/4p3/3pK3/4R3 w - - 0 1", "e3", false},
        {"double check: square out of reach", "4k3/8/8/7b/3n4/4p3/3pK3/4R3 w - - 0 1", "d4", false},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& b = *root.m_pNode;
        const TChessboard before = b;
        EXPECT_EQ(CanWhiteCaptureOnSquareWithCheck(b, Square(row.m_szSquare)), row.m_bExpected);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0);
    }
}

// White wins the Black man on a square: by the king where Black does not guard it (even in check
// from elsewhere), else by a checking capture that uncovers a check or that nothing but the Black
// king takes back, the king's recapture counting only against a lone capturer beside it.
TEST(ReplyCheckTerms, WhiteWinsOnSquare) {
    struct TRow {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szSquare;
        bool m_bExpected;
    };
    const TRow kRows[] = {
        {"king takes, checked from elsewhere", "4k3/8/8/8/8/3n4/r3K3/8 w - - 0 1", "d3", true},
        {"checked from elsewhere", "4k3/8/8/7n/8/8/r3K3/7Q w - - 0 1", "h5", false},
        {"queen takes with check", "4k3/8/8/7n/8/r7/4K3/7Q w - - 0 1", "h5", true},
        {"lone capturer beside the Black king", "4k3/3r4/8/8/8/8/8/K2Q4 w - - 0 1", "d7", false},
        {"a second checking capturer", "4k3/3r4/8/1B6/8/8/8/K2Q4 w - - 0 1", "d7", true},
        {"the Black king away", "8/3r3k/8/8/8/8/8/K2Q4 w - - 0 1", "d7", true},
        {"taken back by a pawn", "4k3/3r4/2p5/8/8/8/8/K2Q4 w - - 0 1", "d7", false},
        {"uncovered rook check, taken back", "4k3/8/1p6/2p5/4N3/8/8/K3R3 w - - 0 1", "c5", true},
        {"no check: nothing listed", "4k3/8/1p6/2p5/4N3/8/8/K7 w - - 0 1", "c5", false},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& b = *root.m_pNode;
        const TChessboard before = b;
        EXPECT_EQ(CanWhiteWinOnSquare(b, Square(row.m_szSquare)), row.m_bExpected);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0);
    }
}

// A pawn taking on the eighth rank is listed as a queen, then a rook and a bishop where the queen
// checks, and as a knight, each only when it checks.
TEST(ReplyCheckTerms, CheckingCapturesOfAPromotingPawn) {
    struct TRow {
        const char* m_szFen;  // White to move, b7 takes on a8
        std::string m_sKinds;
    };
    const TRow kRows[] = {
        {"r3k3/1P6/8/8/8/8/8/K7 w - - 0 1", "QR"},
        {"r7/1P6/1k6/8/8/8/8/K7 w - - 0 1", "N"},
        {"r7/1P6/8/7k/8/8/8/K7 w - - 0 1", ""},
        {"r7/1P6/8/8/8/8/6k1/K7 w - - 0 1", "QB"},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szFen);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& b = *root.m_pNode;
        TMove aOut[kAttackerListCapacity + 8];
        const int n = ListWhiteCheckingCaptures(b, Square("a8"), aOut);
        std::string sKinds;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(aOut[i].m_from, Square("b7"));
            const int k = aOut[i].PromotionKind();
            sKinds += k == FIG_QUEEN ? 'Q' : k == FIG_ROOK ? 'R' : k == FIG_BISHOP ? 'B' : k == FIG_KNIGHT ? 'N' : '?';
        }
        EXPECT_EQ(sKinds, row.m_sKinds);
    }
}

}  // namespace
// The check-square term for a checker White cannot simply take with another man: beside the
// White king it counts when Black guards the square (or White has no taker at all), far from the
// king when White does not attack the square; two points with at most two White officers, one
// with more. A checker that another White man takes stops the term.
TEST(ReplyCheckTerms, CheckSquareBesideAndAwayFromTheKing) {
    struct TRow {
        const char* m_szName;
        const char* m_szFen;  // White to move, in check
        int m_nWhiteOfficers;
        bool m_bTakenByAnother;
        int m_nTerm;
    };
    const TRow kRows[] = {
        {"beside the king, guarded", "4k3/8/8/8/8/3b4/4r3/4K3 w - - 0 1", 0, false, -2},
        {"beside the king, guarded, many officers", "4k3/8/8/8/8/3b4/4r3/4K3 w - - 0 1", 3, false, -1},
        {"beside the king, unguarded, no Black knight", "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", 0, false, 0},
        {"beside the king, unguarded, the king takes", "4k3/8/8/8/8/1n6/4r3/4K3 w - - 0 1", 0, false, 0},
        {"away from the king, unattacked", "4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", 0, false, -2},
        {"another White man takes the checker", "4k3/4r3/8/8/8/Q7/8/4K3 w - - 0 1", 1, true, 0},
        {"beside the king, another man takes it", "4k3/8/8/8/8/8/4r2R/4K3 w - - 0 1", 1, true, 0},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& b = *root.m_pNode;
        const TChessboard before = b;
        const int c = RateCheckingPiece(b);
        ASSERT_EQ(c, b.m_cWhiteKingCheck);
        EXPECT_EQ(TestCheckerAgainstWhiteKing(b), row.m_bTakenByAnother);
        if (!row.m_bTakenByAnother) {
            EXPECT_EQ(CheckSquareKingTerm(b, b, c, c, row.m_nWhiteOfficers), row.m_nTerm);
        }
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0);
    }
    TFenRoot quiet("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 3);
    EXPECT_EQ(RateCheckingPiece(*quiet.m_pNode), 255) << "no check, no checker";
}

}  // namespace tarnwick
