// Black's running pawns in the full reply scorer: the lists of one call, and the terms that read
// them (the king's walk toward them, White's chance to take them after a reply, a man blocking one,
// a pawn stepping behind a lower listed pawn). Also White's capture test with a man lifted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "engine/ordering/replies/reply_hanging_men.h"
#include "engine/ordering/replies/reply_pawn_run.h"
#include "engine/ordering/replies/reply_pawn_terms.h"
#include "engine/ordering/replies/reply_pawn_threats.h"
#include "engine/search/node/node_checks.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return (sz[1] - '1') * 8 + sz[0] - 'a'; }
TMove Move(const char* sz) {
    const int nPromotion = sz[4] == 'q' ? FIG_QUEEN : 0;
    return MakeMove(Sq(sz), Sq(sz + 2), nPromotion);
}

std::string ListText(const TSquareList& list) {
    std::string s;
    for (const std::uint8_t q : list) s += std::string(s.empty() ? "" : " ") + char('a' + q % 8) + char('1' + q / 8);
    return s;
}

// A problem from a FEN with White to move; Play makes the moves on the thread's node stack (White
// first) and returns the last position, a slot of its own above the root's children.
struct TLine {
    TFenRoot m_root;
    explicit TLine(const char* szFen, int nMoves = 8) : m_root(szFen, nMoves) { m_root.StartSearch(2); }
    TChessboard& Play(const std::vector<const char*>& aMoves) {
        TChessboard* p = m_root.m_pNode;
        int nSlot = kSearchStackSize - 1;
        for (const char* sz : aMoves) {
            TChessboard& next = p->m_pSearchData->StackNode(nSlot--);
            next = *p;
            next.m_pParent = p;
            TMove m = Move(sz);
            const bool bMade = p->WhiteToMove() ? MakeWhiteMove(next, m) != 0 : MakeBlackMove(next, m, 0) != 0;
            EXPECT_TRUE(bMade) << sz;
            p = &next;
        }
        return *p;
    }
};

TEST(ReplyPawnThreats, ListsOfOneCall) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move; White's move is made, then the lists of Black's node
        const char* m_szWhite;
        bool m_bLight, m_bReduced;
        std::uint32_t m_uHeur;
        const char *m_szFirst, *m_szSecond;
        bool m_bFew, m_bFlag;
        int m_nFirstValue;  // of the first entry
    } kRows[] = {
        // A pawn outrunning the king, against one knight: listed, White cannot take it, and one
        // White officer makes Black's counterplay dangerous.
        {"runner_few_officers", "7K/8/8/8/7N/p7/8/7k w - - 0 1", "h8g8", false, false, 0, "a3", "", true, true, 0},
        // The knight b1 takes it safely: value 2.
        {"runner_taken_safely", "7K/8/8/8/8/p7/8/1N5k w - - 0 1", "h8g8", false, false, 0, "a3", "", true, true, 2},
        // In reduced mode the plain lists: no values, not the few-officers case.
        {"runner_reduced", "7K/8/8/8/8/p7/8/1N5k w - - 0 1", "h8g8", false, true, 0, "a3", "", false, true, 0},
        // No White officer and too little Black material: the flag stays clear.
        {"runner_no_material", "8/8/8/8/8/p7/8/2K4k w - - 0 1", "c1c2", false, false, 0, "a3", "", true, false, 0},
        // Stopped only by the lone knight in front of it: watched.
        {"watched_lone_knight", "8/8/8/8/8/p7/8/N1K4k w - - 0 1", "c1c2", false, false, 0, "", "a3", true, true, 0},
        // Light mode and the forced-mate heuristic list nothing.
        {"light", "7K/8/8/8/7N/p7/8/7k w - - 0 1", "h8g8", true, true, 0, "", "", false, false, 0},
        {"forced_mate", "7K/8/8/8/7N/p7/8/7k w - - 0 1", "h8g8", false, false, SH_FINDFORCEDMATE, "", "", false, false, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TLine line(row.m_szFen);
        TChessboard& node = line.Play({row.m_szWhite});
        node.Heur = row.m_uHeur;
        const TChessboard before = node;
        TReplyPawnThreats t;
        PrepareReplyPawnThreats(node, row.m_bLight, row.m_bReduced, t);
        EXPECT_EQ(ListText(t.m_First), row.m_szFirst);
        EXPECT_EQ(ListText(t.m_Second), row.m_szSecond);
        EXPECT_EQ(t.m_bFewWhiteOfficers, row.m_bFew);
        EXPECT_EQ(t.m_bFlag, row.m_bFlag);
        EXPECT_EQ(int(t.m_aucValues[0]), row.m_nFirstValue);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
    }
}

// The king's edge weight does not count while a pawn runs and the king keeps flights: more than
// one when the kings are far apart or White has at most one officer, else more than two.
TEST(ReplyPawnThreats, RunningPawnCancelsTheKingsEdgeWeight) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        bool m_bFlag;
        int m_nFlights;
        bool m_bCancelled;
    } kRows[] = {
        {"no_runner", "7K/8/8/8/8/8/8/k7 w - - 0 1", false, 5, false},
        {"kings_far_two_flights", "7K/8/8/8/8/8/8/k7 w - - 0 1", true, 2, true},
        {"kings_far_one_flight", "7K/8/8/8/8/8/8/k7 w - - 0 1", true, 1, false},
        {"kings_near_two_officers_two_flights", "8/8/8/8/8/2K5/8/k3NN2 w - - 0 1", true, 2, false},
        {"kings_near_two_officers_three_flights", "8/8/8/8/8/2K5/8/k3NN2 w - - 0 1", true, 3, true},
        {"kings_near_one_officer_two_flights", "8/8/8/8/8/2K5/8/k3N3 w - - 0 1", true, 2, true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        TReplyPawnThreats t;
        t.m_bFlag = row.m_bFlag;
        EXPECT_EQ(PawnThreatsCancelKingEdgeTerm(*root.m_pNode, t, row.m_nFlights), row.m_bCancelled);
    }
}

// The king's walk toward the listed pawns, each weighted by its rank (8 on the second rank, 4 on
// the third): the nearer it comes, the earlier the reply.
TEST(ReplyPawnThreats, KingWalkTowardListedPawns) {
    const struct {
        const char* m_szName;
        const char* m_szBefore;  // the Black king's square before and after
        const char* m_szAfter;
        const char* m_szWhite;   // White's men besides the king (FEN rank 1)
        std::vector<const char*> m_aFirst, m_aSecond;
        int m_nPrimary, m_nFine;
    } kRows[] = {
        // To c2's side: one step nearer (-8 in the first sum) and beside it (+8 in the second).
        // With a White rook the divisors are 8 and 4: -1 - 2.
        {"runner_with_white_rook", "e4", "d3", "R7", {"c2"}, {}, 0, -3},
        // Without White's heavy men 16 and 8: 0 - 1.
        {"runner_minor_pieces", "e4", "d3", "7N", {"c2"}, {}, 0, -1},
        // A watched pawn weighs more: (-8) / 4 - 8 / 2.
        {"watched", "e4", "d3", "7N", {}, {"c2"}, 0, -6},
        // Two watched pawns on a3 and b2; the king on b3 beside both and guarding a3's way down:
        // -2 (way) - 6 (steps) - 6 (beside); the squares below them near the king: primary -2.
        {"two_watched_near_rank", "d5", "b3", "7N", {}, {"a3", "b2"}, -2, -14},
        // A step away from them goes the other way.
        {"walking_away", "d3", "e4", "R7", {"c2"}, {}, 0, 3},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        const auto Fen = [&](const char* szKing) {
            std::string sBoard(64, '.');
            sBoard[std::size_t(Sq(szKing))] = 'k';
            sBoard[std::size_t(Sq("h8"))] = 'K';
            std::string sFen;
            for (int r = 7; r >= 0; --r) {
                std::string sRank = r == 0 ? std::string(row.m_szWhite) : "";
                if (r != 0) {
                    int nEmpty = 0;
                    for (int f = 0; f < 8; ++f) {
                        const char c = sBoard[std::size_t(r * 8 + f)];
                        if (c == '.') {
                            ++nEmpty;
                            continue;
                        }
                        if (nEmpty) sRank += char('0' + nEmpty);
                        nEmpty = 0;
                        sRank += c;
                    }
                    if (nEmpty) sRank += char('0' + nEmpty);
                }
                sFen += sRank + (r ? "/" : "");
            }
            return sFen + " w - - 0 1";
        };
        TFenRoot before(Fen(row.m_szBefore), 3), after(Fen(row.m_szAfter), 3);
        TReplyPawnThreats t;
        for (const char* sz : row.m_aFirst) t.m_First.Add(std::uint8_t(Sq(sz)));
        for (const char* sz : row.m_aSecond) t.m_Second.Add(std::uint8_t(Sq(sz)));
        int nPrimary = 0, nFine = 0;
        ScoreKingPawnDistanceTerms(*before.m_pNode, *after.m_pNode, t, nPrimary, nFine);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
    }
}

// After each reply (few White officers): twice the change of White's chance to take each running
// pawn (0 cannot, 1 only by losing the man, 2 safely), the pawn that moved followed, one that
// promoted left out; a man's reply also by what it does to the square below the pawn, and a man
// landing there blocks it (+1).
TEST(ReplyPawnThreats, RunningPawnAfterTheReply) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;
        const char* m_szReply;
        int m_nFine;     // the update
        int m_nBlocking; // the blocking term
    } kRows[] = {
        // The knight b1 takes a3 safely (2); the king steps to defend it: with Black's
        // counterplay the unsafe capture counts as none (0): -4.
        {"king_defends", "7K/8/8/1k6/8/p7/8/1N6 w - - 0 1", "h8g8", "b5b4", -4, 0},
        // A king step that leaves it hanging changes nothing.
        {"king_elsewhere", "7K/8/8/1k6/8/p7/8/1N6 w - - 0 1", "h8g8", "b5c5", 0, 0},
        // The pawn steps out of the knight's reach: followed to a2, where no one takes it: -4 (a
        // pawn does not block itself).
        {"pawn_steps_away", "7K/8/8/1k6/8/p7/8/1N6 w - - 0 1", "h8g8", "a3a2", -4, 0},
        // The knight c3 takes a2 safely; the pawn promotes: nothing for it.
        {"pawn_promotes", "7K/8/8/5k2/8/2N5/p7/8 w - - 0 1", "h8g8", "a2a1q", 0, 0},
        // Black's own knight steps in front of the pawn: the square below fills, +2, and blocks, +1.
        {"knight_in_front", "7K/8/8/5k2/8/p7/8/2n5 w - - 0 1", "h8g8", "c1a2", 2, 1},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TLine line(row.m_szFen);
        TChessboard& node = line.Play({row.m_szWhite});
        TReplyPawnThreats t;
        PrepareReplyPawnThreats(node, false, false, t);
        ASSERT_TRUE(t.m_bFewWhiteOfficers);
        ASSERT_GE(t.m_First.Size(), 1u);
        TChessboard& child = line.Play({row.m_szWhite, row.m_szReply});
        const TMove reply = Move(row.m_szReply);
        const TChessboard nodeBefore = node, childBefore = child;
        int nFine = 0;
        ScoreRunningPawnUpdate(node, child, reply, node.m_board[reply.m_from], t, nFine);
        EXPECT_EQ(nFine, row.m_nFine);
        EXPECT_EQ(PawnBlockingTerm(reply, node.m_board[reply.m_from], t), row.m_nBlocking);
        EXPECT_EQ(std::memcmp(&nodeBefore, &node, sizeof node), 0);
        EXPECT_EQ(std::memcmp(&childBefore, &child, sizeof child), 0);
    }
}

// A pawn's step while another pawn runs: its own way down is not looked at, and with the edge-king
// traits a step behind a lower listed pawn only gives the fine score -3 instead of primary -1.
TEST(ReplyPawnThreats, PawnStepWhileAnotherRuns) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;
        const char* m_szReply;
        std::uint16_t m_usTraits;
        bool m_bFlag, m_bReduced;
        int m_nPrimary, m_nFine;
    } kRows[] = {
        // Blocked by its own pawn: +4 without a runner, the free pawn's -2 with one.
        {"blocked_no_runner", "4k3/8/8/8/4p3/8/4p3/K7 w - - 0 1", "a1b1", "e4e3", 0, false, false, 0, 4},
        {"blocked_while_running", "4k3/8/8/8/4p3/8/4p3/K7 w - - 0 1", "a1b1", "e4e3", 0, true, false, 0, -2},
        // Edge-king traits, b2 listed below d4.
        {"traits_lower_runner", "K7/8/8/3p4/8/8/1p6/2k5 w - - 0 1", "a8b8", "d5d4", 0x02, true, false, 0, -3},
        {"traits_no_runner", "K7/8/8/3p4/8/8/1p6/2k5 w - - 0 1", "a8b8", "d5d4", 0x02, false, false, -1, 0},
        {"traits_runner_reduced", "K7/8/8/3p4/8/8/1p6/2k5 w - - 0 1", "a8b8", "d5d4", 0x02, true, true, -1, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TLine line(row.m_szFen, 9);
        TChessboard& node = line.Play({row.m_szWhite});
        node.m_nMoves = 16;
        node.m_shPositionTraits = row.m_usTraits;
        TChessboard& child = PrepareChild(node);
        TMove reply = Move(row.m_szReply);
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        TReplyPawnThreats t;
        t.m_First.Add(std::uint8_t(Sq("b2")));
        t.m_bFlag = row.m_bFlag;
        int nPrimary = 0, nFine = 0;
        ScorePawnAdvanceTerms(node, child, reply, row.m_bReduced, t, nPrimary, nFine);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
    }
}

// White can take on a square once a man is lifted: the king where Black does not guard, another
// man (pins honoured), en passant right after the double step; in check from elsewhere only the
// king.
TEST(ReplyPawnThreats, WhiteCaptureWithManLifted) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move (after the moves below)
        std::vector<const char*> m_aMoves;
        const char* m_szTarget;
        const char* m_szLifted;
        bool m_bTakes;
    } kRows[] = {
        {"bishop_line_opened", "8/7k/8/8/3B4/8/1p6/7K w - - 0 1", {}, "a1", "b2", true},
        {"bishop_line_blocked", "8/7k/8/8/3B4/8/1p6/7K w - - 0 1", {}, "a1", "h4", false},
        {"king_takes_unguarded", "7k/8/8/8/8/8/pK6/8 w - - 0 1", {}, "a1", "a2", true},
        {"king_square_guarded", "r6k/8/8/8/8/8/pK6/8 w - - 0 1", {}, "a1", "a2", false},
        {"in_check_other_men_cannot", "r7/8/6k1/8/8/8/8/K6R w - - 0 1", {}, "c1", "h4", false},
        {"in_check_king_takes_beside", "r7/8/6k1/8/8/8/8/K6R w - - 0 1", {}, "b1", "h4", true},
        {"en_passant_after_double_step", "4k3/3p4/8/4P3/8/8/8/4K3 w - - 0 1", {"e1f1", "d7d5"}, "d5", "h4", true},
        {"no_en_passant_after_single_step", "4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", {"e1f1", "d6d5"}, "d5", "h4", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TLine line(row.m_szFen);
        TChessboard& node = row.m_aMoves.empty() ? *line.m_root.m_pNode : line.Play(row.m_aMoves);
        const TChessboard before = node;
        const int t = Sq(row.m_szTarget);
        EXPECT_EQ(CanWhiteCaptureWithManRemoved(node, t % 8, t / 8, Sq(row.m_szLifted)), row.m_bTakes);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
    }
}

// How far a Black pawn runs: a White man covering a square of its way stops it (counted
// thoroughly only where the material makes it matter), so does White's king beside the way; with
// Black to move a capture onto a White man below that White does not cover lets it through.
TEST(ReplyPawnThreats, PawnRunsToPromotion) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szPawn;
        std::uint8_t m_ucRun;
    } kRows[] = {
        {"free_way", "k7/7R/6R1/8/8/4p3/8/7K w - - 0 1", "e3", PAWN_RUN_THROUGH},
        {"bishop_covers_promotion_square", "k7/7R/6R1/8/8/2B1p3/8/7K w - - 0 1", "e3", PAWN_RUN_STOPPED},
        {"white_king_beside_the_way", "k7/7R/6R1/8/8/4p3/8/5K2 w - - 0 1", "e3", PAWN_RUN_STOPPED},
        {"own_pawn_in_the_way", "k7/7R/6R1/8/8/4p3/4p3/7K w - - 0 1", "e3", PAWN_RUN_STOPPED},
        // A single White knight covering the way, one step from the Black king, with a thorough
        // count: runs unless White finds an answer.
        {"lone_knight_king_beside", "8/8/8/8/8/1k6/p7/2N4K w - - 0 1", "a2", PAWN_RUN_UNLESS_ANSWERED},
        {"lone_knight_king_away", "8/8/8/8/1k6/p7/8/2N4K w - - 0 1", "a3", PAWN_RUN_STOPPED},
        // Black to move: the bishop e1 blocks the way, but the pawn takes the knight d1, which
        // nothing of White's covers.
        {"black_takes_onto_free_square", "k7/8/8/8/8/8/4p2R/3NB2K b - - 0 1", "e2", PAWN_RUN_THROUGH},
        {"black_capture_square_covered", "k7/8/8/8/8/8/2K1p3/3NB3 b - - 0 1", "e2", PAWN_RUN_STOPPED},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = testing_oracle::FromFen(row.m_szFen, row.m_szFen[std::strlen(row.m_szFen) - 9] == 'w' ? 9 : 8);
        b.Heur = 0;
        const TChessboard before = b;
        const int p = Sq(row.m_szPawn);
        EXPECT_EQ(int(RateSquareAgainstBlack(b, p % 8, p / 8)), int(row.m_ucRun));
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

// One White man wins a Black officer at once: line pieces and knights through BlackPieceIsWon
// with themselves as the only attacker, pawns and the king by their own rules, pins honoured.
TEST(ReplyPawnThreats, WhiteManWinsABlackPiece) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szMan;
        std::uint32_t m_uHeur;
        bool m_bWins;
    } kRows[] = {
        {"bishop_loose_knight", "7k/8/8/8/3n4/8/1B6/K7 w - - 0 1", "b2", 0, true},
        {"bishop_knight_beside_its_king", "8/8/8/4k3/3n4/8/1B6/K7 w - - 0 1", "b2", 0, false},
        {"sweeping_rook_only", "7k/8/8/8/3n4/8/1B6/K7 w - - 0 1", "b2", SH_SWEEPINGWHITEROOK, false},
        {"rook_defended_queen", "7k/8/4p3/3q4/8/8/8/K2R4 w - - 0 1", "d1", 0, true},
        {"rook_pawn_first_on_the_file", "7k/8/8/3q4/3p4/8/8/K2R4 w - - 0 1", "d1", 0, false},
        {"pawn_pinned_on_the_file", "4r2k/8/8/8/8/3b4/4P3/4K3 w - - 0 1", "e2", 0, false},
        {"pawn_takes_its_pinner", "7k/8/8/8/8/4b3/3P4/2K5 w - - 0 1", "d2", 0, true},
        {"pawn_pinned_off_the_capture", "7k/8/8/b7/8/4n3/3P4/4K3 w - - 0 1", "d2", 0, false},
        {"king_loose_knight", "7k/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1", 0, true},
        {"king_guarded_knight", "3r3k/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1", 0, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = testing_oracle::FromFen(row.m_szFen, 9);
        b.Heur = row.m_uHeur;
        const TChessboard before = b;
        EXPECT_EQ(WhiteManCanCaptureBlackPiece(b, Sq(row.m_szMan)), row.m_bWins);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

// An officer beside the Black king that White takes with its one attacker and only the king
// defends; a second attacker (an x-ray one too), a defender or a check elsewhere spoil it.
TEST(ReplyPawnThreats, OfficerBesideKingHangsToLoneAttacker) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        bool m_bHangs;
    } kRows[] = {
        {"one bishop on the knight beside the king", "4k3/3n4/8/1B6/8/8/8/7K w - - 0 1", true},
        {"a second attacker, a rook", "4k3/3n4/8/1B6/8/8/8/3R3K w - - 0 1", false},
        {"a second attacker behind the first (x-ray)", "4k3/3n4/8/1B6/Q7/8/8/7K w - - 0 1", false},
        {"a Black rook defends it", "3rk3/3n4/8/1B6/8/8/8/7K w - - 0 1", false},
        {"two steps from the king", "4k3/8/3n4/8/1B6/8/8/7K w - - 0 1", false},
        {"a pawn is no officer", "4k3/3p4/8/1B6/8/8/8/7K w - - 0 1", false},
        {"White in check from elsewhere", "4k3/3n4/8/1B6/8/8/8/r5K1 w - - 0 1", false},
        {"White in check by the officer itself", "4k3/3n4/8/2K5/B7/8/8/8 w - - 0 1", true},
        {"nothing White attacks", "4k3/3n4/8/8/8/8/8/7K w - - 0 1", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = testing_oracle::FromFen(row.m_szFen, 9);
        const TChessboard before = b;
        EXPECT_EQ(TestBlackRecaptures(b), row.m_bHangs);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

// A king reply and the squares beside its new square: a loose White man there comes first; its
// own pawn there by how it runs and by the list it is on (the lists are given, as the node's call
// filed them).
TEST(ReplyPawnThreats, KingBesideMenAndPawns) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;
        const char* m_szReply;
        const char *m_szFirst, *m_szSecond;
        int m_nPrimary, m_nFine;
    } kRows[] = {
        // The knight c3, loose and out of the king's reach before, is beside it now: first.
        {"loose_knight", "8/8/8/4k3/8/2N5/8/K7 w - - 0 1", "a1b1", "e5d4", "", "", -1, 0},
        {"guarded_knight", "8/8/8/4k3/8/2N5/8/K7 w - - 0 1", "a1b2", "e5d4", "", "", 0, 0},
        // Beside its listed pawn a3 that the knight c1 still stops: later (+4 without White's
        // heavy men).
        {"runner_still_stopped", "7K/8/8/2k5/8/p7/8/2N5 w - - 0 1", "h8g8", "c5b4", "a3", "", 0, 4},
        // Beside a watched pawn that runs: -4; with White's rook and knight and no Black
        // counterplay only -1.
        {"watched_pawn_runs", "8/8/4k3/8/4p3/8/8/1K6 w - - 0 1", "b1b2", "e6e5", "", "e4", 0, -4},
        {"watched_pawn_runs_white_rook", "N6R/8/4k3/8/4p3/8/8/1K6 w - - 0 1", "b1b2", "e6e5", "", "e4", 0, -1},
    };
    const auto Fill = [](TSquareList& list, const char* sz) {
        list.Clear();
        for (; sz[0] != 0; sz += sz[2] == ' ' ? 3 : 2) (void)list.Add(std::uint8_t(Sq(sz)));
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TLine line(row.m_szFen);
        TChessboard& node = line.Play({row.m_szWhite});
        TReplyPawnThreats t;
        PrepareReplyPawnThreats(node, false, false, t);
        Fill(t.m_First, row.m_szFirst);
        Fill(t.m_Second, row.m_szSecond);
        TChessboard& child = line.Play({row.m_szWhite, row.m_szReply});
        const TChessboard nodeBefore = node, childBefore = child;
        int nPrimary = 0, nFine = 0, nEdgeTerm = 0;
        ScoreKingNeighbourTerms(node, child, Move(row.m_szReply), 0, false, t, nPrimary, nFine, nEdgeTerm);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
        EXPECT_EQ(std::memcmp(&nodeBefore, &node, sizeof node), 0);
        EXPECT_EQ(std::memcmp(&childBefore, &child, sizeof child), 0);
    }
}

// A man's reply that makes a watched pawn's way safer: here the knight steps between White's rook
// and the pawn's way.
TEST(ReplyPawnThreats, ReplyImprovesAWatchedPawnsWay) {
    const struct {
        const char* m_szName;
        const char* m_szReply;
        bool m_bImproved;
    } kRows[] = {
        {"knight_blocks_the_rook", "g4f2", true},
        {"knight_elsewhere", "g4h6", false},
        {"pawn_steps_itself", "e4e3", false},  // the listed square no longer holds the pawn
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TLine line("8/8/4k3/8/4p1n1/8/1K5R/8 w - - 0 1");
        TChessboard& node = line.Play({"b2b1"});
        TReplyPawnThreats t;
        PrepareReplyPawnThreats(node, false, false, t);
        ASSERT_EQ(ListText(t.m_Second), "e4");
        TChessboard& child = line.Play({"b2b1", row.m_szReply});
        const TChessboard nodeBefore = node, childBefore = child;
        EXPECT_EQ(AnyListedBlackPawnQualifies(child, t.m_Second), row.m_bImproved);
        EXPECT_EQ(std::memcmp(&nodeBefore, &node, sizeof node), 0);
        EXPECT_EQ(std::memcmp(&childBefore, &child, sizeof child), 0);
    }
}

}  // namespace
}  // namespace tarnwick
