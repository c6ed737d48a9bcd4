// Spare moves of the Black pawns beside the Black king: a push that lets White mate at once is no
// spare move, a White-to-move node is judged after White's pass, and with White in check every
// evasion must leave the move (one that takes the pawn leaves none).
#include "engine/search/node/black_pawn_spare_moves.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(BlackPawnSpareMoves, NextToTheKing) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bExpected; };
    const TRow aRows[] = {
        // After ...h6 (or h5) Rg8 mates: the bishop covers h7, the king g7.
        {"every push allows a mate in one", "7k/5K1p/8/8/8/8/8/1B4R1 w - - 0 1", false},
        {"without the bishop the king escapes to h7", "7k/5K1p/8/8/8/8/8/6R1 w - - 0 1", true},
        {"no Black pawn next to the king", "7k/5K2/8/8/8/8/8/6R1 w - - 0 1", false},
        // White in check from h4: Rxh4 takes the pawn.
        {"an evasion takes the pawn", "8/8/8/7k/7p/6K1/8/7R w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        EXPECT_EQ(HasBlackPawnSpareMoveNearKing(node), r.m_bExpected) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
