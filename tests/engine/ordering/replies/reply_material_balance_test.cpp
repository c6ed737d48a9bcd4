// The material-balance search of the reply scorers (which Black replies win material whatever
// White answers), its two estimates of what White takes back, and the lone White officer's
// threats built on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/movegen.h"
#include "engine/ordering/replies/reply_material_balance.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

std::string MoveText(const TMove& m) {
    std::string s{char('a' + FileOf(m.m_from)), char('1' + RankOf(m.m_from)), char('a' + FileOf(m.m_to)),
                  char('1' + RankOf(m.m_to))};
    return s;
}

// Rows of the search itself: the succeeding Black replies at a given depth and threshold.
TEST(ReplyMaterialBalance, SucceedingReplies) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;
        int m_nPlies, m_nThreshold;
        int m_nResult;
        const char* m_szFirst;  // the first succeeding reply, "" none
    } kRows[] = {
        // The rook takes the queen and nothing takes back.
        {"queen_taken", "2r4k/8/8/8/2Q5/8/8/4K3 w - - 0 1", "e1f1", 1, 8, 1, "c8c4"},
        // The knight takes back the rook: 9 - 5 is short of 8.
        {"queen_taken_back", "2r4k/8/8/8/2Q5/8/3N4/4K3 w - - 0 1", "e1f1", 1, 8, 0, ""},
        // A knight's check forks king and queen: only a three-ply search sees the queen fall.
        {"fork_one_ply", "7k/8/8/8/3n4/8/Q7/4K3 w - - 0 1", "a2a3", 1, 8, 0, ""},
        {"fork_three_plies", "7k/8/8/8/3n4/8/Q7/4K3 w - - 0 1", "a2a3", 3, 8, 1, "d4c2"},
        // The queen is guarded by a pawn that takes the knight back: 9 - 3 wins 6, not 7.
        {"fork_taken_back", "7k/8/8/8/3n4/8/QP6/4K3 w - - 0 1", "a2a3", 3, 6, 1, "d4c2"},
        {"fork_taken_back_short", "7k/8/8/8/3n4/8/QP6/4K3 w - - 0 1", "a2a3", 3, 7, 0, ""},
        // Black's promotion to a queen gains 7: enough for 7, short of 8.
        {"promotion_seven", "7k/8/8/8/8/8/p7/4K3 w - - 0 1", "e1f1", 1, 7, 1, "a2a1"},
        {"promotion_not_eight", "7k/8/8/8/8/8/p7/4K3 w - - 0 1", "e1f1", 1, 8, 0, ""},
        // Stalemate counts as holding, a mate does not.
        {"stalemate", "7k/5K2/8/6Q1/8/8/8/8 w - - 0 1", "g5g6", 3, 2, 1, ""},
        {"mated", "7k/5K2/8/6Q1/8/8/8/8 w - - 0 1", "g5g7", 3, 2, 0, ""},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        TChessboard& node = root.BlackToMoveAfter(row.m_szWhite);
        const TChessboard before = node;
        TMove aOut[kMaxMovesPerNode];
        const int n = SearchMaterialBalance(node, row.m_nPlies, row.m_nThreshold, 0, aOut);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << "the node is unchanged";
        EXPECT_EQ(n, row.m_nResult);
        EXPECT_EQ(SearchMaterialBalance(node, row.m_nPlies, row.m_nThreshold, 0, nullptr), row.m_nResult != 0 ? 1 : 0);
        if (row.m_szFirst[0] != 0 && n > 0) {
            EXPECT_EQ(MoveText(aOut[0]), row.m_szFirst);
        }
    }
}

TEST(ReplyMaterialBalance, WhitePromotionGain) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szMove;
        bool m_bPossible;
        int m_nGain;
    } kRows[] = {
        {"free_queen", "7k/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", true, 8},
        // The rook takes the new queen and the knight takes back: 5 - 1.
        {"rook_takes_knight_back", "r6k/1P6/2N5/8/8/8/8/4K3 w - - 0 1", "b7b8", true, 4},
        // The rook takes and nothing takes back.
        {"rook_takes", "r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", false, 0},
        // Pinned on the diagonal by the bishop it takes: the capture stays on the pin line.
        {"pin_capture", "2b4k/1P6/K7/8/8/8/8/8 w - - 0 1", "b7c8", true, 8},
        {"pin_push", "2b4k/1P6/K7/8/8/8/8/8 w - - 0 1", "b7b8", false, 0},
        // The Black king beside the square, White's rook guarding it through the pawn's square:
        // the king cannot take.
        {"king_beside_guarded", "8/kP6/8/8/8/8/8/1R2K3 w - - 0 1", "b7b8", true, 8},
        {"king_beside_free", "8/kP6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", false, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        TChessboard& b = *root.m_pNode;
        const TChessboard before = b;
        const TPromotionGain g = WhitePawnPromotionGain(b, Square(row.m_szMove), Square(row.m_szMove + 2));
        EXPECT_EQ(g.m_bPossible, row.m_bPossible);
        EXPECT_EQ(int(g.m_ucGain), row.m_nGain);
        EXPECT_EQ(std::memcmp(before.m_board, b.m_board, 64), 0);
    }
}

TEST(ReplyMaterialBalance, BestWhiteCapture) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;  // White's move that reaches the position, then Black's
        const char* m_szBlack;
        int m_nValue;
    } kRows[] = {
        // Not in check: the dearest officer White takes (pawns do not count).
        {"queen_over_rook", "7k/1q6/8/8/8/r7/8/RQ2K3 w - - 0 1", "e1f1", "h8g8", 9},
        {"pawn_not_counted", "7k/8/8/8/8/p7/8/R3K3 w - - 0 1", "e1f1", "h8g8", 0},
        // In check by a knight White's rook takes: its value.
        {"checker_taken", "7k/8/8/2n5/8/8/7P/3RK3 w - - 0 1", "h2h3", "c5d3", 3},
        // Double check by knight and rook: only the king's captures count (the rook beside it),
        // not the rook's of the knight or the queen.
        {"double_check_king", "4r2k/q7/8/8/8/R3n3/3r3P/4K3 w - - 0 1", "h2h3", "e3d3", 5},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 5);
        TChessboard& child = PlayBlackReply(root.BlackToMoveAfter(row.m_szWhite), row.m_szBlack);
        EXPECT_EQ(int(BestWhiteCaptureValue(child)), row.m_nValue);
    }
}

TEST(ReplyMaterialBalance, LoneWhiteOfficerThreats) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;
        const char* m_szThreat;  // "" none
    } kRows[] = {
        {"fork_of_the_queen", "7k/8/8/8/3n4/8/Q7/4K3 w - - 0 1", "a2a3", "d4c2"},
        // Two White officers: no threats are looked for.
        {"two_officers", "7k/8/8/8/3n4/8/Q7/4K1N1 w - - 0 1", "a2a3", ""},
        // The officer hangs now: that is another term's business.
        {"hangs_now", "7k/8/8/8/8/8/Q7/1n2K3 w - - 0 1", "a2a3", ""},
        // A pawn race without Black rooks and queens.
        {"pawn_race", "7k/8/8/8/3n4/8/Q5P1/4K3 w - - 0 1", "a2a3", ""},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 5);
        TChessboard& node = root.BlackToMoveAfter(row.m_szWhite);
        TMove aOut[kMaxMovesPerNode];
        const int n = FindLoneWhiteOfficerThreats(node, aOut);
        if (row.m_szThreat[0] == 0) {
            EXPECT_EQ(n, 0);
        } else {
            EXPECT_TRUE(std::any_of(aOut, aOut + n, [&](const TMove& m) { return MoveText(m) == row.m_szThreat; }));
        }
    }
}

}  // namespace
}  // namespace tarnwick
