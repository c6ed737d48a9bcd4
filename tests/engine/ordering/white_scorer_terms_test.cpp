// The threat, check and piece-kind terms of the scorer of White's lists, each row a position and a
// move whose coarse score the terms decide, and the position tests behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/make_move.h"
#include "engine/ordering/white_scorer_terms.h"
#include "engine/search/move_lists.h"
#include "engine/search/search_thread_data.h"
#include "engine/search/solve.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TTermRoot : TFenRoot {
    explicit TTermRoot(const std::string& sFen) : TFenRoot(sFen, 3) { StartSearch(2); }
};

// The terms of one move of the root, with the frame prepared as the scorer does.
TWhiteMoveScore TermsOf(TChessboard& node, const std::string& sMove) {
    TMove aList[kMoveListCapacity + 8];
    const int n = GenerateAllWhiteMoves(node, aList);
    const TMove* pMove = std::find_if(aList, aList + n, [&](const TMove& m) { return MoveToLongAlgebraic(m) == sMove; });
    if (pMove == aList + n) throw std::runtime_error("no move " + sMove);
    TWhiteScorerFrame frame;
    PrepareWhiteScorerFrame(node, frame);
    TChessboard& child = PrepareChild(node);
    TMove made = *pMove;
    if (!MakeWhiteMove(child, made)) throw std::runtime_error("refused " + sMove);
    return ScoreWhiteMoveTerms(frame, node, child, *pMove);
}

TEST(WhiteScorerTerms, CoarseScoreOfTheMove) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; int m_nCoarse; };
    const TRow aRows[] = {
        // The threatened queen: saved, or left where it hangs while another man moves.
        {"threatened queen steps to safety", "4k3/8/8/5n2/3Q4/8/8/4K3 w - - 0 1", "d4a1", -9},
        // Left en prise: the queen's loss is charged once as risk (+9); the en-prise charge and the
        // threatened piece's value cancel.
        {"threatened queen left en prise", "4k3/8/8/5n2/3Q4/8/8/4K3 w - - 0 1", "e1d1", 9},
        // A check that wins a loose Black piece, unless the piece is defended or can interpose safely.
        {"check forks king and loose knight", "4k3/8/8/8/1n6/8/8/QR2K3 w - - 0 1", "a1a4", -3},
        {"the knight defended by a pawn", "4k3/8/8/2p5/1n6/8/8/QR2K3 w - - 0 1", "a1a4", 0},
        {"the knight interposes beside its king", "1n2k3/8/8/8/8/8/8/QR2K3 w - - 0 1", "a1a4", 0},
        {"check by the man that already attacked it, king free to leave", "4k3/8/8/8/R3n3/8/8/4K3 w - - 0 1",
         "a4a8", 0},
        // Two knights: the Black king's inner neighbour must stay covered.
        {"two knights, inner square covered", "7k/8/5K2/8/8/8/8/N1N5 w - - 0 1", "a1b3", -2},
        {"two knights, inner square open", "7k/8/8/8/8/8/8/N1N1K3 w - - 0 1", "a1b3", 2},
        // A bishop on a diagonal of a Black king in the corner or on the edge.
        {"bishop leaves the corner king's diagonal", "7k/6p1/8/8/8/8/1B6/4K3 w - - 0 1", "b2a3", 5},
        {"bishop moves along the corner king's diagonal", "7k/6p1/8/8/8/8/1B6/4K3 w - - 0 1", "b2c3", 1},
        {"bishop leaves the edge king's diagonal", "4k3/3p4/8/8/B7/8/8/4K3 w - - 0 1", "a4b3", 3},
        {"bishop moves along the edge king's diagonal", "4k3/3p4/8/8/B7/8/8/4K3 w - - 0 1", "a4b5", 1},
        // A bishop set free from a rim square it could not leave inward.
        {"stuck bishop set free, safely", "7k/8/8/8/8/8/2P5/1B2K3 w - - 0 1", "b1a2", -1},
        {"free bishop gains nothing", "7k/8/8/8/8/8/8/1B2K3 w - - 0 1", "b1a2", 0},
        // A capture that leaves Black only its king while White keeps a queen decides.
        {"rook takes a defended knight", "3k4/8/8/4p3/3n4/8/8/K2R3Q w - - 0 1", "d1d4", 4},
        {"the capture leaves Black a bare king", "8/8/8/2k5/3n4/8/8/K2R3Q w - - 0 1", "d1d4", -1},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        EXPECT_EQ(TermsOf(*root.m_pNode, r.m_szMove).m_nCoarse, r.m_nCoarse);
    }
}

// The terms lift men and make replies on the node stack; the node comes back byte for byte.
TEST(WhiteScorerTerms, PositionTestsLeaveTheBoardAsItWas) {
    TTermRoot root("4k3/8/8/8/1n6/8/8/QR2K3 w - - 0 1");
    TChessboard& node = *root.m_pNode;
    const TChessboard before = node;
    (void)TermsOf(node, "a1a4");
    EXPECT_TRUE(CanBlackKingLeaveEdge(node));
    EXPECT_EQ(0, std::memcmp(&before, &node, sizeof(TChessboard)));
}

TEST(WhiteScorerTerms, LockedPawnPosition) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bLocked; };
    const TRow aRows[] = {
        {"one flight that leads nowhere", "k7/pp1K4/8/8/8/8/8/8 w - - 0 1", true},
        {"two flights", "k7/p2K4/8/8/8/8/8/8 w - - 0 1", false},
        {"the flight leads on", "k7/pp2K3/8/8/8/8/8/8 w - - 0 1", false},
        {"blocked White pawn", "k7/pp1K4/8/6p1/6P1/8/8/8 w - - 0 1", true},
        {"White pawn that can capture", "k7/pp1K4/8/6pp/6P1/8/8/8 w - - 0 1", false},
        {"knight below a Black pawn passes", "k7/pp1K4/8/N7/8/8/8/8 w - - 0 1", true},
        {"free knight", "k7/pp1K4/8/8/4N3/8/8/8 w - - 0 1", false},
        {"no Black pawns", "k7/1b1K4/8/8/8/8/8/8 w - - 0 1", false},
        {"a rook on the board", "k7/pp1K4/8/8/8/8/8/7R w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        EXPECT_EQ(IsLockedPawnPosition(*root.m_pNode), r.m_bLocked);
    }
}

TEST(WhiteScorerTerms, BishopTests) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nSq; bool m_bReach; bool m_bInnerStep; };
    const TRow aRows[] = {
        // Zone of h8: files e-h, ranks 5-8. From b5 only the up-right walk is tried.
        {"up-right walk open", "7k/8/8/1B6/8/8/8/4K3 w - - 0 1", 33, true, true},
        {"up-right walk blocked, down-right open", "7k/8/2p5/1B6/8/8/8/4K3 w - - 0 1", 33, false, true},
        {"inside the zone", "7k/8/8/5B2/8/8/8/4K3 w - - 0 1", 37, true, true},
        {"rim bishop whose inner step is its own pawn", "7k/8/8/8/8/8/2P5/1B2K3 w - - 0 1", 1, false, false},
        {"pinned along the step", "8/8/8/b7/8/8/3B4/4K2k w - - 0 1", 11, true, true},
        {"pinned along a file", "4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", 12, true, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        const TChessboard& node = *root.m_pNode;
        EXPECT_EQ(CanBishopReachBlackKingZone(node, r.m_nSq, node.BlackKingSquare()), r.m_bReach);
        EXPECT_EQ(HasInnerDiagonalStep(node, r.m_nSq), r.m_bInnerStep);
    }
}

}  // namespace
}  // namespace tarnwick
