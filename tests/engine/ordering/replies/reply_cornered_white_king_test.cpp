// A Black man closing in on a White king hemmed in on the edge.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/ordering/heuristic_questions.h"
#include "engine/ordering/replies/reply_cornered_white_king.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

// Reads just two characters, a lower-case file letter and a rank digit, without checking them:
// "d6" gives (6 - 1) * 8 + 3 = 43.
int Sq(const char* sz) { return (sz[1] - '1') * 8 + sz[0] - 'a'; }

// Distance and free lines decide the answer. For the king on e1, the rook on d6 counts because d5
// down to d1 is empty, and a pawn on d4 turns that off. The knight on d3 is three files and two
// ranks from a1 and counts, but on d4 it is three and three away and does not. The last three rows
// ask about squares with no man on them, so the function must answer for an empty square too.
TEST(ReplyCorneredWhiteKing, BlackManNearWhiteKingTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSquare;
        bool m_bNear;
    } kRows[] = {
        {"rook on the next file, free down to the king", "4k3/8/3r4/8/8/8/8/4K3 w - - 0 1", "d6", true},
        {"the same rook with a pawn in the way", "4k3/8/3r4/8/3p4/8/8/4K3 w - - 0 1", "d6", false},
        {"rook on the king's rank, free to it", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "a1", true},
        {"rook far on no line", "4k3/8/8/r7/8/8/8/4K3 w - - 0 1", "a5", false},
        {"queen off the lines walks the diagonal", "4k3/8/8/q7/8/8/8/4K3 w - - 0 1", "a5", true},
        {"bishop walks the diagonal to the king", "4k3/8/8/b7/8/8/8/4K3 w - - 0 1", "a5", true},
        {"bishop's walk stopped by a man", "4k3/8/8/b7/8/2P5/8/4K3 w - - 0 1", "a5", false},
        {"bishop on the king's file, three away", "4k3/8/8/8/4b3/8/8/4K3 w - - 0 1", "e4", false},
        {"bishop on the king's file, two away", "4k3/8/8/8/8/4b3/8/4K3 w - - 0 1", "e3", true},
        {"knight three and two away", "4k3/8/8/8/8/3n4/8/K7 w - - 0 1", "d3", true},
        {"knight three and three away", "4k3/8/8/8/3n4/8/8/K7 w - - 0 1", "d4", false},
        {"Black king two steps away", "8/8/8/8/8/2k5/8/K7 w - - 0 1", "c3", true},
        {"Black king three steps away", "8/8/8/8/3k4/8/8/K7 w - - 0 1", "d4", false},
        {"an empty square two ranks above", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f3", true},
        {"an empty square three ranks above", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f4", false},
        {"an empty square below the king's rank", "4k3/8/8/8/4K3/8/8/8 w - - 0 1", "e3", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        const TChessboard b = testing_oracle::FromFen(row.m_szFen, 9);
        EXPECT_EQ(IsBlackPieceNearWhiteKing(b, FileOf(Sq(row.m_szSquare)), RankOf(Sq(row.m_szSquare))), row.m_bNear);
    }
}

// The escape tests answer per row (they live in the heuristics family).
bool g_bEscapeByCheck = false, g_bUnattackedCheck = false;
bool FakeEscapeByCheck(TChessboard&) noexcept { return g_bEscapeByCheck; }
bool FakeUnattackedCheck(TChessboard&) noexcept { return g_bUnattackedCheck; }

// Rows come in pairs that differ in one condition, so a wrong result points at that condition.
// With a knight on g2 beside the king on h1, the term is 0 while the king can take it and -1 once
// the g8 rook guards it.
TEST(ReplyCorneredWhiteKing, TermTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // after the reply, White to move
        // The square the reply ended on, which need not be the checker's: in the discovered-check
        // row it is f4, while the rook gives check from h8.
        const char* m_szTo;
        bool m_bEscape, m_bUnattacked, m_bReduced;
        int m_nTerm;
    } kRows[] = {
        {"back-rank check by the rook", "4k3/8/8/8/8/8/6PP/r6K w - - 0 1", "a1", false, false, false, -1},
        {"White has a check Black cannot take", "4k3/8/8/8/8/8/6PP/r6K w - - 0 1", "a1", false, true, false, 0},
        {"reduced mode", "4k3/8/8/8/8/8/6PP/r6K w - - 0 1", "a1", false, false, true, 0},
        {"White takes the checker", "4k3/8/8/8/8/8/2N3PP/r6K w - - 0 1", "a1", false, false, false, 0},
        {"the king takes a loose man beside it", "4k3/8/8/8/8/8/6nP/r6K w - - 0 1", "a1", false, false, false, 0},
        {"the man beside the king is guarded", "4k1r1/8/8/8/8/8/6nP/r6K w - - 0 1", "a1", false, false, false, -1},
        {"a quiet knight, Black escapes by a check", "4k3/8/8/8/8/4n3/6PP/7K w - - 0 1", "e3", true, false, false,
         -1},
        {"a quiet knight, no check to escape by", "4k3/8/8/8/8/4n3/6PP/7K w - - 0 1", "e3", false, false, false, 0},
        {"a discovered check, the knight away from the king", "4k2r/8/8/8/5n2/8/6P1/7K w - - 0 1", "f4", false,
         false, false, -1},
        {"two free squares", "4k3/8/8/8/8/4n3/8/7K w - - 0 1", "e3", true, false, false, 0},
        {"the same check against a king off the edge", "4k3/8/8/8/8/5PPP/r5K1/5NBN w - - 0 1", "a2", false, false,
         false, 0},
    };
    // Both functions have the same signature, so swapping them here would still compile and would
    // exchange the meaning of the two row flags. The named local lives until the end of the test
    // and so covers each row.
    const TOrderingStandInScope standIns({&FakeEscapeByCheck, &FakeUnattackedCheck});
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        // Both globals are set again for each row before the call, so no answer carries over from
        // the row before.
        g_bEscapeByCheck = row.m_bEscape;
        g_bUnattackedCheck = row.m_bUnattacked;
        TChessboard b = testing_oracle::FromFen(row.m_szFen, 9);
        const TChessboard before = b;
        EXPECT_EQ(CorneredWhiteKingTerm(b, Sq(row.m_szTo), row.m_bReduced), row.m_nTerm);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

}  // namespace
}  // namespace tarnwick
