// The level-search node predicates as tables of positions.
#include "engine/forcedmate/level_predicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/make_move.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// This root resets the thread state directly instead of starting a search, so tests that need more
// of the search set up fill it in themselves.
struct TRoot : TFenRoot {
    explicit TRoot(const std::string& sFen) : TFenRoot(sFen, 3) { m_pNode->m_pSearchData->m_State.Reset(true); }
};

// Square of an algebraic name.
int Sq(const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

// Lines played from a root on its node stack; the last node is asked.
TEST(LevelPredicates, EarlyPositionRepeatedAfterAPawnCapture) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        std::vector<const char*> m_vLine;  // from-to pairs, White first
        bool m_bExpected;
    };
    // In the third case the rook on h2 and king on a8 do occur twice, after plies 2 and 6, but the
    // first time is already after the capture, so the answer is false. In the second case the
    // matching position after ply 2 still had the pawn, so it is true.
    const TCase aCases[] = {
        {"pawn taken on the 2nd rank, men back on their root squares", "1k6/8/8/8/8/8/7p/K6R w - - 0 1",
         {"h1h2", "b8a8", "h2h1", "a8b8"}, true},
        {"compared with the position after the 2nd ply", "1k6/8/8/8/8/8/7p/K6R w - - 0 1",
         {"a1b1", "b8a8", "h1h2", "a8b8", "h2h1", "b8a8"}, true},
        {"a position after the capture is not compared", "1k6/8/8/8/8/8/7p/K6R w - - 0 1",
         {"h1h2", "b8a8", "h2g2", "a8a7", "g2h2", "a7a8"}, false},
        {"pawn taken on the 5th rank two squares from the king", "8/1k6/8/3p4/8/8/8/K2R4 w - - 0 1",
         {"d1d5", "b7b8", "d5d1", "b8b7"}, false},
        {"pawn taken next to the king", "8/1k6/2p5/8/8/8/8/K1R5 w - - 0 1",
         {"c1c6", "b7b8", "c6c1", "b8b7"}, true},
        {"no capture at all", "1k6/8/8/8/8/8/7p/K6R w - - 0 1", {"h1g1", "b8a8", "g1h1", "a8b8"}, false},
        {"the men not back", "1k6/8/8/8/8/8/7p/K6R w - - 0 1", {"h1h2", "b8a8", "h2h3", "a8b8"}, false},
        {"a Black capture on the line", "1k6/8/8/8/8/8/1r5p/K6R w - - 0 1", {"h1h2", "b2b1", "a1b1", "b8a8"}, false},
    };
    // Each case builds its own root, so neither node stack nor thread state carries over from the
    // case before.
    for (const TCase& c : aCases) {
        TRoot root(c.m_szFen);
        TChessboard* pNode = root.m_pNode;
        // Three moves give a root of 5 plies, too few for the six-ply lines in the table. With 9
        // the longest line still leaves 3, and both counters are set together so that their
        // difference remains the number of plies played.
        pNode->m_nMoves = pNode->m_nRootMoves = 9;
        ThreadState(*pNode).m_pRootNode = pNode;
        for (std::size_t k = 0; k < c.m_vLine.size(); ++k) {
            TChessboard& child = PrepareChild(*pNode);
            // Each string holds two square names back to back, so the target starts at offset 2:
            // "h1h2" gives 7 for h1 and 7 + 8 = 15 for h2.
            TMove m = MakeMove(Sq(c.m_vLine[k]), Sq(c.m_vLine[k] + 2));
            const int r = k % 2 == 0 ? int(MakeWhiteMove(child, m)) : int(MakeBlackMove(child, m, 0));
            // A refused move ends the test at once, because the later plies would be played from a
            // position the case does not mean.
            ASSERT_EQ(r, 1) << c.m_szName << " " << c.m_vLine[k];
            pNode = &child;
        }
        EXPECT_EQ(IsEarlyPositionRepeated(*pNode), c.m_bExpected) << c.m_szName;
    }
}

TEST(LevelPredicates, InnerBlackPiecesNotHeldByBlockedSquares) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        std::vector<int> m_vHeld;  // squares of the blocked-figure slots in use
        int m_nExpected;
    };
    // Squares count from a1 = 0 by files, then ranks. So 35 is d5, where the bishop stands, and
    // the count drops from 4 to 3, while 26 is c4, which is empty and changes nothing. 0 and 63
    // are the two kings' corners.
    const TCase aCases[] = {
        {"rook on a2 and h5 are edge squares", "7k/8/8/7r/8/8/r7/K7 w - - 0 1", {}, 0},
        {"knight on b2 counts", "7k/8/8/8/8/8/1n6/K7 w - - 0 1", {}, 1},
        {"queen, rook, bishop, knight inside", "7k/1q6/2r5/3b4/4n3/8/8/K7 w - - 0 1", {}, 4},
        {"a held square without a piece", "7k/1q6/2r5/3b4/4n3/8/8/K7 w - - 0 1", {26}, 4},
        {"the bishop held by a slot", "7k/1q6/2r5/3b4/4n3/8/8/K7 w - - 0 1", {35}, 3},
        {"a held square outside the count", "7k/1q6/2r5/3b4/4n3/8/8/K7 w - - 0 1", {0, 63}, 4},
        {"pawns and the king do not count", "8/1p4k1/2p5/8/8/8/8/K7 w - - 0 1", {}, 0},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.m_szFen);
        TChessboard& node = *root.m_pNode;
        TSearchStatePlain& td = ThreadState(node);
        // The number of slots in use lives in the thread state and the squares in the node, so
        // both are set from the same list. With {35} the count is 1, the first slot holds 35 and
        // the other seven hold 255, which is off the board.
        td.m_DLFU.m_ucCount = std::uint8_t(c.m_vHeld.size());
        for (std::size_t i = 0; i < 8; ++i) node.DLFUSquares[i] = i < c.m_vHeld.size() ? std::uint8_t(c.m_vHeld[i]) : 255;
        EXPECT_EQ(CountUnlistedInnerBlackPieces(node), c.m_nExpected) << c.m_szName;
    }
}

TEST(LevelPredicates, SomeBlackPieceCanMove) {
    struct TCase {
        const char* m_szFen;
        bool m_bExpected;
    };
    // On b8 the bishop's only diagonal neighbours are a7 and c7, both held by its own pawns. The
    // rook on b8 is blocked down the file by b7 but has c8 open, so the answer changes.
    const TCase aCases[] = {
        {"7k/6p1/8/8/8/8/8/K7 w - - 0 1", false},          // king and a pawn that can move
        {"7k/8/8/8/8/8/8/K5n1 w - - 0 1", true},            // a knight
        {"kb6/ppp5/8/8/8/8/8/7K w - - 0 1", false},         // a bishop walled in by its pawns
        {"kr6/pp6/8/8/8/8/8/7K w - - 0 1", true},           // a rook free along the rank
    };
    for (const TCase& c : aCases) {
        TRoot root(c.m_szFen);
        EXPECT_EQ(CanSomeBlackPieceMove(*root.m_pNode), c.m_bExpected) << c.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick
