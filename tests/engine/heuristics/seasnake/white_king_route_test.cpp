// Black moves that bring a man to bear on a square (kings two steps away, castling, promotions next
// to the square, rooks already bearing on it, step-aside moves), the release of a promotion square,
// and the White king's route step over the squares Black cannot cover.
#include "engine/heuristics/seasnake/white_king_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/black_moves_toward.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
// After the oracle: the perft header has a LegalMoves of its own.
#include "core/perft.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

std::set<std::string> Toward(const char* szFen, const char* szFrom, const char* szTarget) {
    TChessboard b = FromFen(szFen, 5);
    const TChessboard before = b;
    TMove a[kMaxMovesPerNode];
    const int n = GenerateBlackMovesTowardSquare(b, Sq(szFrom), Sq(szTarget), a);
    EXPECT_TRUE(SameBytes(before, b)) << szFen;
    std::set<std::string> s;
    for (int i = 0; i < n; ++i) s.insert(MoveToUci(a[i]));
    return s;
}

TEST(WhiteKingRoute, BlackMovesTowardSquare) {
    using S = std::set<std::string>;
    // The king two squares away: only the free, unattacked middle squares; one square away: none.
    EXPECT_EQ(Toward("8/8/8/8/3k4/8/8/K7 w - -", "d4", "f6"), (S{"d4e5"}));
    EXPECT_EQ(Toward("8/8/8/8/3k4/8/8/K3R3 w - -", "d4", "f6"), (S{}));
    EXPECT_EQ(Toward("8/8/8/8/3k4/8/8/K7 w - -", "d4", "d6"), (S{"d4c5", "d4d5", "d4e5"}));
    EXPECT_EQ(Toward("8/8/8/8/3k4/8/8/K7 w - -", "d4", "d5"), (S{}));
    // Castling: long for a target on d8 (the rook lands on it), short along the rank (the rook on f8
    // sees d8 over the empty e8); the king's steps off the rank uncover the h8 rook.
    EXPECT_EQ(Toward("r3k2r/8/8/8/8/8/8/K7 w - -", "e8", "d8"), (S{"e8c8", "e8g8", "e8d7", "e8e7", "e8f7"}));
    EXPECT_EQ(Toward("r3k2r/8/8/8/8/8/8/K7 w - -", "e8", "f4"), (S{"e8g8"}));
    EXPECT_EQ(Toward("r3k2r/8/8/8/8/8/8/K4R2 w - -", "e8", "f4"), (S{})) << "f8 attacked";
    // A promotion onto the target adds nothing; next to it a knight's jump gives one promotion,
    // a clear line two.
    EXPECT_EQ(Toward("7k/8/8/8/8/8/3p4/K7 w - -", "d2", "d1"), (S{}));
    EXPECT_EQ(Toward("7k/8/8/8/8/8/3p4/K7 w - -", "d2", "f2"), (S{"d2d1n"}));
    EXPECT_EQ(Toward("7k/8/8/8/8/8/3p4/K7 w - -", "d2", "g1"), (S{"d2d1q", "d2d1r"}));
    // A rook already bearing on the target adds nothing; one White man between: its capture.
    EXPECT_EQ(Toward("r6k/8/8/8/8/8/8/K7 w - -", "a8", "a3"), (S{}));
    EXPECT_EQ(Toward("r6k/8/8/N7/8/8/8/K7 w - -", "a8", "a3"), (S{"a8a5"}));
    // A bishop on the target's file with a rook behind it: all its moves uncover the rook.
    const S bishop = Toward("3r3k/8/8/3b4/8/8/8/K7 w - -", "d5", "d2");
    EXPECT_TRUE(bishop.count("d5a2") && bishop.count("d5h1") && bishop.count("d5e6")) << bishop.size();
}

TEST(WhiteKingRoute, PromotionSquareRelease) {
    // c8 is guarded only by the knight on d6 (e8 beyond): any knight move releases it.
    TChessboard b = FromFen("7k/2P5/3n4/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(BlackMoveReleasesPromotionSquare(b, MakeMove(Sq("d6"), Sq("f5")), Sq("c7")));
    // With a second guard (the rook on a8 along the rank) nothing releases it.
    TChessboard two = FromFen("r6k/2P5/3n4/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(BlackMoveReleasesPromotionSquare(two, MakeMove(Sq("d6"), Sq("f5")), Sq("c7")));
    // A rook that stays on the eighth rank keeps guarding; one that leaves releases it.
    TChessboard rook = FromFen("5r1k/2P5/8/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(BlackMoveReleasesPromotionSquare(rook, MakeMove(Sq("f8"), Sq("e8")), Sq("c7")));
    EXPECT_TRUE(BlackMoveReleasesPromotionSquare(rook, MakeMove(Sq("f8"), Sq("f1")), Sq("c7")));
    // The Black king beside the free promotion square is a guard too.
    TChessboard king = FromFen("3k4/2P5/3n4/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(BlackMoveReleasesPromotionSquare(king, MakeMove(Sq("d6"), Sq("f5")), Sq("c7")));
}

TEST(WhiteKingRoute, RouteStep) {
    // An open board: the king walks straight at the Black king.
    TChessboard open = FromFen("7k/8/8/8/8/8/8/K7 w - -", 21);
    AttachSearchData(open);
    EXPECT_EQ(FindWhiteKingRouteStep(open), Sq("b2"));
    EXPECT_EQ(FindWhiteKingApproachStep(open), Sq("b2"));
    // The avoid list closes b2: the king goes round.
    ThreadState(open).m_WhiteKingAvoidSquares.Add(std::uint8_t(Sq("b2")));
    const std::uint8_t ucStep = FindWhiteKingRouteStep(open);
    EXPECT_TRUE(ucStep == Sq("a2") || ucStep == Sq("b1")) << int(ucStep);
    FreeSearchData(open);
    // The knight on d6 can cover the king's squares, but every such move gives up c8, the only
    // guard of the c7 pawn's promotion: the approach step opens what the route step closes.
    {
        TChessboard knight = FromFen("k7/2P5/3n4/8/8/8/8/7K w - -", 21);
        AttachSearchData(knight);
        EXPECT_EQ(FindWhiteKingRouteStep(knight), 255);
        EXPECT_NE(FindWhiteKingApproachStep(knight), 255);
        FreeSearchData(knight);
    }
    // Walled off by a defended Black rook's file and rank: no route.
    TChessboard shut = FromFen("7k/8/8/8/4b3/8/2r5/K7 w - -", 21);
    AttachSearchData(shut);
    EXPECT_EQ(FindWhiteKingRouteStep(shut), 255);
    FreeSearchData(shut);
}

}  // namespace
}  // namespace tarnwick
