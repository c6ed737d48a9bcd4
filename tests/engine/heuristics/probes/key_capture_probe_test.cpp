// The capture exchange probe: White takes Black's one mobile piece with its one taker, and exactly
// one White piece then hangs; anything else gives no line. The node's heuristic words come back
// as they were.
#include "engine/heuristics/probes/key_capture_probe.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/heuristic_flags.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using TNode = test_heuristics::TSearchRoot;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(KeyCaptureProbe, Table) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        bool m_bLine;
    } kCases[] = {
        // Rxd5, and the rook hangs to the e6 pawn: exd5.
        {"queen taken, rook retaken", "7k/6pp/4p3/3q4/8/8/5PPP/3R2K1 w - -", true},
        {"a safe check first", "7k/6pp/4p3/3q4/8/8/5PPP/1R1R2K1 w - -", false},
        {"two White men can take the queen", "7k/6pp/4p3/3q4/8/5B2/5PPP/3R2K1 w - -", false},
        {"nothing hangs after the capture", "7k/6pp/8/3q4/8/8/5PPP/3R2K1 w - -", false},
        {"no Black piece", "7k/6pp/4p3/8/8/8/5PPP/3R2K1 w - -", false},
    };
    for (const auto& c : kCases) {
        TNode n(c.m_szFen, 9);
        n.m_node.Heur = SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE;
        n.m_node.HeurParams = 0x1234;
        const TChessboard before = n.m_node;
        TChessboard* p = FindKeyMoveAfterSafeCheck(n.m_node);
        EXPECT_EQ(p != nullptr, c.m_bLine) << c.m_szName;
        EXPECT_EQ(n.m_node.Heur, before.Heur) << c.m_szName;
        EXPECT_EQ(n.m_node.HeurParams, before.HeurParams) << c.m_szName;
        EXPECT_TRUE(std::equal(before.m_board, before.m_board + 64, n.m_node.m_board)) << c.m_szName;
        if (p) {
            EXPECT_EQ(p->m_board[Sq("d5")], BLACK_PAWN) << c.m_szName;
            EXPECT_EQ(p->m_nWhiteRooks, 0) << c.m_szName;
            EXPECT_EQ(p->m_nBlackQueens, 0) << c.m_szName;
            EXPECT_EQ(p->Heur, 0u) << "the line is played without heuristics";
            EXPECT_EQ(CountKeyMoveKingFlights(n.m_node), 1) << "g8";
        } else {
            EXPECT_EQ(CountKeyMoveKingFlights(n.m_node), 255) << c.m_szName;
        }
    }
}

TEST(KeyCaptureProbe, SmallTests) {
    TNode n("r6k/6pp/4p3/3q4/8/2b5/5PPP/3R2K1 w - -", 9);
    // The bishop c3 is not pinned: queen 9, rook 5, bishop 3 and three pawns.
    EXPECT_EQ(CountBlackMaterialSafe(n.m_node), 20);
    TSquareList64 mobile{};
    CollectMobileBlackPieces(n.m_node, mobile);
    ASSERT_EQ(mobile.m_count, 1) << "only the queen, the most valuable kind, is listed";
    EXPECT_EQ(mobile.m_squares[0], Sq("d5"));
    TSquareList64 white{};
    CollectUntrappedWhitePieces(n.m_node, white);
    ASSERT_EQ(white.m_count, 1);
    EXPECT_EQ(white.m_squares[0], Sq("d1"));

    TNode z("7k/8/8/8/8/8/8/R5K1 w - -", 9);
    EXPECT_TRUE(IsWhiteManInBlackKingZone(z.m_node, Sq("a1")) == false);
    TNode y("7k/8/8/8/8/8/8/6RK w - -", 9);
    EXPECT_TRUE(IsWhiteManInBlackKingZone(y.m_node, Sq("g1"))) << "the rook next to the king's file";
}

}  // namespace
}  // namespace tarnwick
