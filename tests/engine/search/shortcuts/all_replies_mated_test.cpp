// Every Black reply mated in two: mate and stalemate at the node itself, replies that all allow a
// quick mate, and one reply that escapes.
#include "engine/search/shortcuts/all_replies_mated.h"

#include <gtest/gtest.h>

#include "core/make_move.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Square index counted from a1 = 0 along the ranks: h2 gives 7 + 8 * 1 = 15. It needs a lower-case
// file letter and a rank digit, as nothing is checked.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(AllRepliesMated, AfterWhitesMove) {
    const struct {
        const char* szWhat;
        const char* szFen;
        int nMoves;
        const char* szFrom;
        const char* szTo;
        // Having no reply is not enough: mate counts as true, stalemate as false. Otherwise each
        // reply must lose: after h1-h2 the only one, Ka8-b8, is met by h2-h8 mate.
        bool bMated;
    } aCases[] = {
        {"Black mated", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 2, "a1", "a8", true},
        {"Black stalemated", "7k/8/6Q1/8/8/8/8/6K1 w - - 0 1", 2, "g6", "f7", false},
        {"the only reply allows a mate in one", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 2, "h1", "h2", true},
        {"a reply escapes", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 2, "b6", "c6", false},
        {"many plies left: the replies are tried on a two-move copy", "k7/8/8/2K5/8/8/8/7R w - - 0 1", 6, "c5", "b6", true},
        {"many plies left, the king in the open", "8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 6, "a1", "a4", false},
    };
    for (const auto& c : aCases) {
        TFenRoot root(c.szFen, c.nMoves);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove m = MakeMove(Sq(c.szFrom), Sq(c.szTo));
        // White's move has to be on the board first, because AllRepliesMateInTwo judges a node
        // with Black to move.
        ASSERT_TRUE(MakeWhiteMove(child, m)) << c.szWhat;
        EXPECT_EQ(AllRepliesMateInTwo(child), c.bMated) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
