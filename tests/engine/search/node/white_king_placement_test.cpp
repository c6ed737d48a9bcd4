// The White king's parking square and the king move that supports a promotion.
#include "engine/search/node/white_king_placement.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

TEST(WhiteKingPlacement, ParkingSquare) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nExpected; };
    const TRow aRows[] = {
        {"kings four steps apart", "k7/8/8/8/4K3/8/8/8 w - - 0 1", 255},
        {"the first far safe square with room, out of Black's reach", "k7/8/2K5/8/8/8/8/8 w - - 0 1", Sq("a1")},
        // The rook covers the first rank and reaches every candidate within two moves: the first
        // candidate is the answer.
        {"every candidate within the rook's reach", "k7/8/2K5/8/8/8/8/7r w - - 0 1", Sq("a2")},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        EXPECT_EQ(FindWhiteKingParkingSquare(node), r.m_nExpected) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

TEST(WhiteKingPlacement, KingMoveSupportsPromotion) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szFrom; bool m_bExpected; };
    const TRow aRows[] = {
        {"Kg6-g7 newly guards h8, held by the rook alone", "r7/7P/6K1/8/8/8/8/k7 w - - 0 1", "g6", true},
        {"Kg8-g7: g8 already stood next to h8", "r5K1/7P/8/8/8/8/8/k7 w - - 0 1", "g8", false},
        {"a Black man on g8: the pawn could capture, not considered", "r5n1/7P/6K1/8/8/8/8/k7 w - - 0 1", "g6", false},
        {"a knight can cover h8 from f7", "r7/7P/6Kn/8/8/8/8/k7 w - - 0 1", "g6", false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard child;
        CopyChild(child, *root.m_pNode);
        TMove m = MakeMove(Sq(r.m_szFrom), Sq("g7"));
        ASSERT_TRUE(MakeWhiteMove(child, m)) << r.m_szWhat;
        EXPECT_EQ(DoesKingMoveSupportPromotion(child), r.m_bExpected) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
