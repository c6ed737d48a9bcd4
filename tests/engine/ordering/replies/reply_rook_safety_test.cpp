// A Black rook's reply onto a square White attacks: when its safety is weighed (the margin), what
// it costs, and the back-rank test of a checked White king.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/ordering/replies/reply_rook_safety.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyRookSafety, RookRepliesTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szWhite;
        const char* m_szReply;
        bool m_bEnds;
        int m_nPrimary, m_nFine;
    } kRows[] = {
        // The rook steps where White's rook takes it and nothing takes back.
        {"outnumbered", "2r4k/8/8/8/8/8/8/3R2K1 w - - 0 1", "g1g2", "c8d8", true, 3, 0},
        // The same with check, 16 plies left: 3 more.
        {"outnumbered_check", "2r4k/8/8/8/1N6/8/8/6K1 w - - 0 1", "g1g2", "c8c2", true, 6, 0},
        // Guarded by a pawn, but a White pawn takes it.
        {"pawn_taker", "2r4k/8/8/8/3p4/8/1P6/6K1 w - - 0 1", "g1g2", "c8c3", true, 3, 0},
        // Guarded, a knight takes it: a quiet move goes back a little.
        {"knight_taker", "2r4k/8/8/8/3p4/8/8/1N4K1 w - - 0 1", "g1g2", "c8c3", true, 0, 2},
        // Taking a pawn beside the Black king, which guards the rook against the knight.
        {"knight_taker_capture_by_king", "7k/7P/5N2/8/8/8/K7/7r w - - 0 1", "a2b2", "h1h7", true, 0, -1},
        // White's rook takes, a Black pawn takes back: an even trade leaves the reach terms.
        {"rook_taker_held", "2r4k/8/8/8/3p4/8/8/2R3K1 w - - 0 1", "g1g2", "c8c3", false, 0, 0},
        {"not_attacked", "2r4k/8/8/8/8/8/8/6K1 w - - 0 1", "g1g2", "c8d8", false, 0, 0},
        // Taking White's queen well ahead: the rook's safety is not weighed.
        {"big_capture", "q1r3k1/8/8/8/8/2Q5/1P6/6K1 w - - 0 1", "g1f1", "c8c3", false, 0, 0},
        // Taking the knight beside the White king, whose capture the Black king forbids, with
        // Black's officers far ahead: by the margin the safety is not weighed (the White king,
        // the only taker, would not have outnumbered the guard either).
        {"margin_beside_king", "b6b/8/8/8/4k3/r3N3/PP2K3/4R3 w - - 0 1", "b2b4", "a3e3", false, 0, 0},
        // The Black king away: no margin, the rook hangs (and checks).
        {"no_margin", "b6b/8/8/8/7k/r3N3/PP2K3/4R3 w - - 0 1", "b2b4", "a3e3", true, 6, 0},
        // The Black king away again, but once the White king takes the rook a bishop checks it
        // from g5, where nothing takes the bishop: the margin, and the safety is not weighed.
        {"margin_by_a_safe_check", "3b3b/8/8/8/7k/r3N3/PP2K3/4R3 w - - 0 1", "b2b4", "a3e3", false, 0, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 9);
        TChessboard& node = root.BlackToMoveAfter(row.m_szWhite);
        const TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        const std::uint8_t ucCaptured = node.m_board[reply.m_to] & FIG_KIND_MASK;
        TChessboard& child = PlayBlackReply(node, row.m_szReply);
        const TChessboard before = child;
        int nPrimary = 0, nFine = 0;
        EXPECT_EQ(ScoreRookSafetyTerms(node, child, reply, ucCaptured, false, 255, nPrimary, nFine), row.m_bEnds);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
        EXPECT_EQ(std::memcmp(before.m_board, child.m_board, 64), 0);
    }
}

TEST(ReplyRookSafety, BackRankSquare) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szWhite;
        const char* m_szReply;
        const char* m_szPawn;
        bool m_bHolds;
    } kRows[] = {
        // The rook checks along the eighth rank from the promotion file: the king, off the back
        // square's lines and far from it, cannot come back in time.
        {"checked_from_the_file", "8/7K/8/1r6/k7/8/1p6/8 w - - 0 1", "h7h8", "b5b8", "b2", true},
        {"no_check", "8/7K/8/1r6/k7/8/1p6/8 w - - 0 1", "h7h8", "a4a3", "b2", false},
        // The king stands on a diagonal of b1.
        {"king_on_the_diagonal", "8/8/7K/1r6/k7/8/1p6/8 w - - 0 1", "h6h7", "b5b7", "b2", false},
        // The checking rook arrived off b1's lines.
        {"check_off_the_lines", "8/7K/8/2r5/k7/8/1p6/8 w - - 0 1", "h7h8", "c5c8", "b2", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 9);
        TChessboard& child = PlayBlackReply(root.BlackToMoveAfter(row.m_szWhite), row.m_szReply);
        const TChessboard before = child;
        EXPECT_EQ(TestBackRankSquare(child, Square(row.m_szPawn)), row.m_bHolds);
        EXPECT_EQ(std::memcmp(before.m_board, child.m_board, 64), 0);
    }
}

}  // namespace
}  // namespace tarnwick
