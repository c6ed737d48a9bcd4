// The squares a Black bishop or rook can use: the pinned bishop keeps its own square only, the
// free bishop breaks the pattern at its third square, guards tied to their line keep a piece off a
// square, a shift that leaves a mate, and rooks whose region is or is not narrow.
#include "engine/heuristics/seasnake/black_line_squares.h"

#include <gtest/gtest.h>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

using TNode = test_heuristics::TSearchRoot;

TEST(BlackLineSquares, BishopSquares) {
    {   // Pinned against its king on h8 by the rook on a8: every step off g8 is refuted.
        TNode n("R5bk/6pp/8/8/8/8/8/K7 w - -", 5);
        const TChessboard before = n.m_node;
        TSquareList squares, guards, watchers, mates;
        TSquareList64 frozen;
        EXPECT_TRUE(CollectBlackBishopSquares(n.m_node, Sq("g8"), squares, guards, watchers, mates, frozen));
        EXPECT_EQ(squares.m_count, 1);
        EXPECT_TRUE(SameBytes(before, n.m_node));
    }
    {   // A free bishop: the third square breaks the pattern.
        TNode n("7k/8/8/8/3b4/8/8/K7 w - -", 5);
        TSquareList squares, guards, watchers, mates;
        TSquareList64 frozen;
        EXPECT_FALSE(CollectBlackBishopSquares(n.m_node, Sq("d4"), squares, guards, watchers, mates, frozen));
        EXPECT_EQ(squares.m_count, 3);
    }
}

TEST(BlackLineSquares, GuardsAndOpenSquares) {
    TSquareList64 frozen;
    {   // The e1 rook guards e5 but is not tied to its file (d1, f1 empty): e5 is open.
        TNode n("7k/8/8/8/8/8/8/K3R3 w - -", 5);
        TSquareList guards, watchers;
        guards.Add(std::uint8_t(Sq("e1")));
        EXPECT_FALSE(IsWhiteGuardTiedToLine(n.m_node, Sq("e1"), Sq("e5")));
        EXPECT_TRUE(IsSquareOpenToBlackPiece(n.m_node, 4, 4, guards, watchers, frozen));
        EXPECT_EQ(watchers.m_count, 0);
        // Not a guard: it blocks and is watched.
        TSquareList none;
        EXPECT_FALSE(IsSquareOpenToBlackPiece(n.m_node, 4, 4, none, watchers, frozen));
        EXPECT_TRUE(watchers.Contains(std::uint8_t(Sq("e1"))));
    }
    {   // White men on d1 and f1 tie the guard to its file.
        TNode n("7k/8/8/8/8/8/8/K2NRN2 w - -", 5);
        TSquareList guards, watchers;
        guards.Add(std::uint8_t(Sq("e1")));
        EXPECT_TRUE(IsWhiteGuardTiedToLine(n.m_node, Sq("e1"), Sq("e5")));
        EXPECT_FALSE(IsSquareOpenToBlackPiece(n.m_node, 4, 4, guards, watchers, frozen));
    }
    {   // Two Black defenders that are neither guards nor frozen open the square whatever attacks it.
        TNode n("7k/8/2n3n1/8/8/8/8/K3R3 w - -", 5);
        TSquareList guards, watchers;
        EXPECT_TRUE(IsSquareOpenToBlackPiece(n.m_node, 4, 4, guards, watchers, frozen));
    }
    // A pinned pawn: one that could take the slider is not pinned; one that cannot move is not either.
    {
        TNode n("8/8/8/8/3k4/8/1p6/B6K w - -", 5);
        EXPECT_FALSE(IsBlackManPinnedBySlider(n.m_node, Sq("b2"), Sq("a1")));
        TNode m("8/8/8/4k3/8/2p5/8/B6K w - -", 5);
        EXPECT_TRUE(IsBlackManPinnedBySlider(m.m_node, Sq("c3"), Sq("a1")));
        TNode blocked("8/8/8/4k3/8/2p5/2P5/B6K w - -", 5);
        EXPECT_FALSE(IsBlackManPinnedBySlider(blocked.m_node, Sq("c3"), Sq("a1")));
    }
}

TEST(BlackLineSquares, ShiftAndMate) {
    TNode mate("6k1/5ppp/8/8/8/8/8/K3R3 w - -", 5);
    const TChessboard before = mate.m_node;
    EXPECT_TRUE(DoesWhiteMateAfterBlackShift(mate.m_node, Sq("g8"), Sq("g8"))) << "the position as it stands";
    EXPECT_TRUE(SameBytes(before, mate.m_node));
    // The king steps to h8 first: Re8 is still mate; with h7 moved to h6 it is not.
    EXPECT_TRUE(DoesWhiteMateAfterBlackShift(mate.m_node, Sq("g8"), Sq("h8")));
    EXPECT_FALSE(DoesWhiteMateAfterBlackShift(mate.m_node, Sq("h7"), Sq("h6")));
    EXPECT_TRUE(SameBytes(before, mate.m_node));
}

TEST(BlackLineSquares, RookRegions) {
    TSquareList64 frozen;
    {   // Safe squares a7 and b8 and then b7: two ranks, not narrow.
        TNode n("r1n5/2p5/pp6/8/8/8/8/K6k w - -", 5);
        TSquareList squares, guards;
        EXPECT_FALSE(IsBlackRookRegionNarrow(n.m_node, Sq("a8"), squares, guards));
    }
    {   // With b7 held by its own pawn only a7 and b8 remain: narrow, and from them the rook finds
        // no way on, so it counts as boxed in at home.
        TNode n("r1n5/1pp5/pp6/8/8/8/8/K6k w - -", 5);
        TSquareList squares, guards, watchers;
        EXPECT_TRUE(IsBlackRookRegionNarrow(n.m_node, Sq("a8"), squares, guards));
        EXPECT_TRUE(IsBlackRookBoxedIn(n.m_node, Sq("a8"), squares, guards, watchers, frozen));
        EXPECT_EQ(ExtendBlackRookSquares(n.m_node, Sq("a8"), squares, guards, watchers, frozen), 1);
    }
    {   // Shut in by its own men: boxed in, the result of a rook at home.
        TNode n("rn6/pp6/8/8/8/8/8/K6k w - -", 5);
        TSquareList squares, guards, watchers;
        EXPECT_TRUE(IsBlackRookBoxedIn(n.m_node, Sq("a8"), squares, guards, watchers, frozen));
        EXPECT_EQ(ExtendBlackRookSquares(n.m_node, Sq("a8"), squares, guards, watchers, frozen), 1);
    }
    {   // An open rook escapes and its region is wide.
        TNode n("r7/8/8/8/8/8/8/K6k w - -", 5);
        TSquareList squares, guards, watchers;
        EXPECT_FALSE(IsBlackRookBoxedIn(n.m_node, Sq("a8"), squares, guards, watchers, frozen));
        EXPECT_EQ(ExtendBlackRookSquares(n.m_node, Sq("a8"), squares, guards, watchers, frozen), 0);
    }
}

// Every analysis puts the node back byte for byte, over the peer problems' roots and their children.
TEST(BlackLineSquares, NodeUnchanged) {
    const std::vector<std::string> peers = PeerFens();
    int nTried = 0;
    for (std::size_t i = 0; i < peers.size(); i += 3) {
        TChessboard root = FromFen(peers[i], 5);
        AttachSearchData(root);
        WalkTree(root, 1, [&](TChessboard& b) {
            b.m_pSearchData = root.m_pSearchData;
            for (int s = 0; s < 64; ++s) {
                const std::uint8_t c = b.m_board[s];
                if (c != BLACK_BISHOP && c != BLACK_ROOK) continue;
                const TChessboard before = b;
                TSquareList squares, guards, watchers, mates;
                TSquareList64 frozen;
                if (c == BLACK_BISHOP) {
                    (void)CollectBlackBishopSquares(b, s, squares, guards, watchers, mates, frozen);
                } else {
                    (void)ExtendBlackRookSquares(b, s, squares, guards, watchers, frozen);
                    (void)IsBlackRookRegionNarrow(b, s, squares, guards);
                }
                ASSERT_TRUE(SameBytes(before, b)) << GetFENString(b, false) << " " << s;
                ++nTried;
            }
            if (b.WhiteToMove()) {
                const TChessboard before = b;
                TMove m{};
                (void)FindWinningWhiteCapture(b, &m);
                ASSERT_TRUE(SameBytes(before, b));
            }
        });
        FreeSearchData(root);
    }
    EXPECT_GT(nTried, 20);
}

}  // namespace
}  // namespace tarnwick
