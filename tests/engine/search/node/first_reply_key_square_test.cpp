// The key square the first Black node sets for the queen facing a rook beside its king on one
// diagonal: White's first move, Qa4-b5, lines the queen up three squares from the king.
#include "engine/search/node/first_reply_key_square.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/make_move.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Each row builds a root from a FEN, presets the thread's key square, plays Qa4-b5 in a child and
// calls SetFirstReplyKeySquare on that child. The result is read through the thread state taken
// from the root, so both nodes must reach the same one. Each row after the first alters one
// condition of the first and expects the preset value back: -1 for none, or h1.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(FirstReplyKeySquare, QueenOnTheRooksDiagonal) {
    struct TCase {
        const char* szWhat;
        const char* szFen;  // White to move; White plays Qa4-b5
        int nKeyBefore;
        int nPliesBelowRoot;
        int nKeyAfter;
    } const kCases[] = {
        {"queen three squares off, rook beside the king", "4k3/3r4/4K3/8/Q7/8/8/8 w - - 0 1", -1, 1, Sq("b5")},
        {"a key square is set already", "4k3/3r4/4K3/8/Q7/8/8/8 w - - 0 1", Sq("h1"), 1, Sq("h1")},
        {"not the first Black node", "4k3/3r4/4K3/8/Q7/8/8/8 w - - 0 1", -1, 3, -1},
        {"the square beyond the rook is taken", "4k3/3r4/2P1K3/8/Q7/8/8/8 w - - 0 1", -1, 1, -1},
        {"a Black pawn guards the queen's square", "4k3/3r4/p3K3/8/Q7/8/8/8 w - - 0 1", -1, 1, -1},
        {"White has a knight too", "4k3/3r4/4K3/8/Q7/8/8/7N w - - 0 1", -1, 1, -1},
        {"the kings stand three squares apart", "4k3/3r4/8/4K3/Q7/8/8/8 w - - 0 1", -1, 1, -1},
        {"Black has a knight too", "4k3/3r4/4K3/8/Q7/8/8/6n1 w - - 0 1", -1, 1, -1},
    };
    for (const TCase& c : kCases) {
        TFenRoot root(c.szFen, 4);
        TChessboard& r = *root.m_pNode;
        root.StartSearch(1);
        r.Heur = 0;
        TSearchStatePlain& td = ThreadState(r);
        td.m_cKeySquare = std::int8_t(c.nKeyBefore);
        TChessboard& node = PrepareChild(r);
        TMove m = MakeMove(Sq("a4"), Sq("b5"));
        ASSERT_NE(MakeWhiteMove(node, m), 0) << c.szWhat;
        // The difference between the two counters stands in for the depth, so no further moves are
        // needed: 1 makes this the first Black node, 3 a later one.
        node.m_nRootMoves = std::uint16_t(node.m_nMoves + c.nPliesBelowRoot);
        // The copy is taken after the counter has changed, so the last check sees only what the
        // call itself writes to the node.
        std::array<unsigned char, sizeof(TChessboard)> before{};
        std::memcpy(before.data(), &node, sizeof node);
        SetFirstReplyKeySquare(node);
        EXPECT_EQ(td.m_cKeySquare, c.nKeyAfter) << c.szWhat;
        EXPECT_EQ(std::memcmp(before.data(), &node, sizeof node), 0) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
