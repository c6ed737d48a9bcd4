// A Black queen White attacks after her reply: when she is lost there, and the scores then; and
// whether the last capture took a man worth counting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/ordering/replies/reply_queen_safety.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyQueenSafety, LastCaptureWasSignificant) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szMove;
        bool m_bSignificant;
    } kRows[] = {
        // White has nothing but its king: a knight taken counts.
        {"knight_no_minor", "4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", true},
        // White keeps a bishop: only rooks and queens count.
        {"knight_with_bishop", "4k3/8/5n2/8/8/8/1B6/4K3 w - - 0 1", "b2f6", false},
        {"rook_with_bishop", "4k3/8/5r2/8/8/8/1B6/4K3 w - - 0 1", "b2f6", true},
        // White keeps a rook: nothing counts.
        {"with_rook", "4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1", "e1d2", false},
        {"quiet", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d2", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove m = MakeMove(Square(row.m_szMove), Square(row.m_szMove + 2));
        ASSERT_TRUE(MakeWhiteMove(child, m));
        EXPECT_EQ(LastCaptureWasSignificant(child), row.m_bSignificant);
        EXPECT_FALSE(LastCaptureWasSignificant(*root.m_pNode));  // a root has no last move
    }
}

TEST(ReplyQueenSafety, LostQueenTerms) {
    const char* szPawns = "7k/8/8/q7/2PP4/8/P7/7K w - - 0 1";      // c5 and d5 under White pawns
    const char* szDefended = "7k/8/1p6/q7/8/8/P7/2Q4K w - - 0 1";  // c5 under the White queen, b6 guards
    const char* szQueens = "7k/8/8/q1Q5/3P4/8/P7/7K w - - 0 1";
    const char* szQueensRooks = "rr5k/8/8/q1Q5/3P4/8/P7/7K w - - 0 1";
    const char* szRookTaken = "rr5k/8/8/q1R5/3P4/8/PPP2PPP/7K w - - 0 1";
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;
        const char* m_szReply;
        std::uint8_t m_ucSearchType;
        std::uint32_t m_uHeur;
        std::uint16_t m_usTraits;
        bool m_bLost;
        int m_nPrimary, m_nFine;
    } kRows[] = {
        {"quiet_lost", szPawns, "a2a3", "a5c5", 2, 0, 0, true, 5, 0},
        // Lost with check: fine +6, or primary +4 with the edge-king traits.
        {"check_lost", szPawns, "a2a3", "a5d5", 2, 0, 0, true, 5, 6},
        {"check_lost_traits", szPawns, "a2a3", "a5d5", 2, 0, 0x02, true, 9, 0},
        // Guarded against the queen alone: not lost.
        {"guarded", szDefended, "a2a3", "a5c5", 2, 0, 0, false, 0, 0},
        // Taking White's queen where a pawn takes back: +4, +1 in the forced-mate passes; with
        // Black's rooks the gain is worth her.
        {"queen_for_queen", szQueens, "a2a3", "a5c5", 2, 0, 0, true, 4, 0},
        {"queen_for_queen_ffm", szQueens, "a2a3", "a5c5", 0, SH_FINDFORCEDMATE, 0, true, 1, 0},
        {"queen_for_queen_ahead", szQueensRooks, "a2a3", "a5c5", 2, 0, 0, false, 0, 0},
        // Taking White's last rook with much Black material left: first in the exhaustive pass
        // (fine +6), back elsewhere (+5).
        {"rook_exhaustive", szRookTaken, "h2h3", "a5c5", 2, 0, 0, true, 0, 6},
        {"rook_plain", szRookTaken, "h2h3", "a5c5", 0, 0, 0, true, 5, 0},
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
        node.m_ucSearchType = row.m_ucSearchType;
        node.Heur = row.m_uHeur;
        node.m_shPositionTraits = row.m_usTraits;
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        const std::uint8_t ucCaptured = std::uint8_t(node.m_board[reply.m_to] & FIG_KIND_MASK);
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        const TChessboard before = child;
        int nPrimary = 0, nFine = 0;
        EXPECT_EQ(ScoreQueenLossTerms(node, child, reply.m_to, ucCaptured, nPrimary, nFine), row.m_bLost);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
        EXPECT_EQ(std::memcmp(before.m_board, child.m_board, 64), 0);
    }
}

}  // namespace
}  // namespace tarnwick
