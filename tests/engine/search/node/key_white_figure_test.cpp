// The key White figure (a rook or bishop held off the Black king by one Black man) and the tests
// on the Black figures SH_DONTLETFIGUREUNBLOCK keeps shut in.
#include "engine/search/node/key_white_figure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/heuristic_flags.h"
#include "engine/search/node/guarded_figure_tests.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Positions are set up directly, without a search, and each test function is asked one question
// per row. DetectKeyWhiteFigure answers through its return value, a flag in the node's Heur and
// the squares in the thread state, so these are compared together. The guard tests depend on two
// parallel lists, m_DLFU in the thread state and DLFUSquares in the node, where 255 marks a figure
// that has gone. TGuarded fills both lists before a call.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

constexpr int kNone = -1;

TEST(KeyWhiteFigure, Detection) {
    // A shield that is itself a rook is accepted (f6), while a Black rook elsewhere (a8) rules the
    // bishop out. The last two rows share the rook b1 and the bishop c1, shut in by its pawns b2
    // and d2: that pair stands only while nothing better turns up, so adding the bishop e3 behind
    // the knight f2 moves the answer there.
    const struct {
        const char* szWhat;
        const char* szFen;
        int nFigure, nShield;
    } aCases[] = {
        {"rook behind a knight on the king's file", "4k3/8/8/8/4n3/8/8/K3R3 w - - 0 1", Sq("e1"), Sq("e4")},
        {"a White knight before the shield", "4k3/8/8/8/4n3/8/4N3/K3R3 w - - 0 1", Sq("e1"), Sq("e4")},
        {"a second man beyond the shield", "4k3/8/4p3/8/4n3/8/8/K3R3 w - - 0 1", kNone, kNone},
        {"two Black men, no White knight", "4k3/8/4n3/8/4n3/8/8/K3R3 w - - 0 1", kNone, kNone},
        {"White has a queen", "4k3/8/8/8/4n3/8/8/KQ2R3 w - - 0 1", kNone, kNone},
        {"two White rooks", "4k3/8/8/8/4n3/8/8/K3R2R w - - 0 1", kNone, kNone},
        {"bishop behind a knight on the king's diagonal", "7k/8/5n2/8/8/2B5/8/K7 w - - 0 1", Sq("c3"), Sq("f6")},
        {"the same with a free Black rook", "r6k/8/5n2/8/8/2B5/8/K7 w - - 0 1", kNone, kNone},
        {"bishop behind a Black rook, a free Black rook", "7k/8/5r2/8/8/2B5/8/K7 w - - 0 1", Sq("c3"), Sq("f6")},
        {"bishop two steps from the king", "7k/6n1/5B2/8/8/8/8/K7 w - - 0 1", Sq("f6"), Sq("g7")},
        {"a first-rank bishop walled in by its pawns: kept as the last choice", "7K/8/8/8/8/8/1p1p4/1Rb3k1 w - - 0 1",
         Sq("b1"), Sq("c1")},
        {"a later regular candidate wins over the walled-in bishop", "7K/8/8/8/8/4B3/1p1p1n2/1Rb3k1 w - - 0 1",
         Sq("e3"), Sq("f2")},
    };
    for (const auto& c : aCases) {
        TFenRoot root(c.szFen, 9);
        TChessboard& n = *root.m_pNode;
        n.Heur = 0;
        const bool bFound = DetectKeyWhiteFigure(n);
        EXPECT_EQ(bFound, c.nFigure != kNone) << c.szWhat;
        EXPECT_EQ((n.Heur & SH_KEYWHITEFIGURE) != 0, bFound) << c.szWhat;
        // Without a figure there are no squares to compare, and an expected -1 would index m_board
        // out of range below.
        if (!bFound || c.nFigure == kNone) continue;
        const TSearchStatePlain& st = ThreadState(n);
        EXPECT_EQ(st.m_cKeyFigureSquare, c.nFigure) << c.szWhat;
        EXPECT_EQ(st.m_ucKeyShieldSquare, c.nShield) << c.szWhat;
        EXPECT_EQ(st.m_bKeyLineStraight, n.m_board[c.nFigure] == WHITE_ROOK ? 1 : 0) << c.szWhat;
    }
}

TEST(KeyWhiteFigure, BlackQueenOnAGuardedSquareIsNotFree) {
    const char* szFen = "q3k3/8/8/8/4n3/8/8/K3R3 w - - 0 1";
    {
        TFenRoot root(szFen, 9);
        EXPECT_FALSE(DetectKeyWhiteFigure(*root.m_pNode)) << "a free Black queen";
    }
    for (const std::uint8_t bEff : {0, 1}) {
        TFenRoot root(szFen, 9);
        TChessboard& n = *root.m_pNode;
        TDLFUList& dlfu = ThreadState(n).m_DLFU;
        dlfu.m_bEff = bEff;
        dlfu.m_ucCount = 1;
        // The list read is the thread's in the plain form and the node's in the relaxed one.
        dlfu.m_aucSquares[0] = bEff ? 255 : std::uint8_t(Sq("a8"));
        // The list that is not meant to be read holds 255, so a lookup in the wrong one would miss
        // a8 and the queen would count as free again.
        n.DLFUSquares[0] = bEff ? std::uint8_t(Sq("a8")) : 255;
        EXPECT_TRUE(DetectKeyWhiteFigure(n)) << "queen held on a8, EFF " << int(bEff);
    }
}

// In the fourth row the rook e1 already stands on the file of e5, and the rook h1 can go to h5,
// the corner that shares its rank. In the next row the target e6 moves that corner to h6, which
// the knight g4 attacks, and the answer turns to false.
TEST(KeyWhiteFigure, TwoHeavyPiecesForSquare) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szTarget;
        bool bTwo;
    } aCases[] = {
        {"two queens, no rook", "7k/8/8/8/8/8/8/KQQ5 w - - 0 1", "e5", true},
        {"one queen", "7k/8/8/8/8/8/8/KQ6 w - - 0 1", "e5", false},
        {"queen and a rook on the file", "7k/8/8/8/8/8/8/KQ2R3 w - - 0 1", "e5", true},
        {"two rooks, one over a free corner", "k7/8/8/8/8/8/8/K3R2R w - - 0 1", "e5", true},
        {"the corner attacked by Black", "k7/8/8/8/6n1/8/8/K3R2R w - - 0 1", "e6", false},
        {"the rook's corners both barred", "k7/8/8/6n1/8/8/7p/K3R2R w - - 0 1", "e5", false},
    };
    for (const auto& c : aCases) {
        TFenRoot root(c.szFen, 9);
        EXPECT_EQ(WhiteHasTwoHeavyPiecesForSquare(*root.m_pNode, c.szTarget[0] - 'a', c.szTarget[1] - '1'), c.bTwo)
            << c.szWhat;
    }
}

// A root whose guard list holds one figure at its home square.
struct TGuarded : TFenRoot {
    // Home mode means m_bEff 0, tracking mode 1. The home square goes into both lists, so either
    // mode finds the figure where it stands.
    TGuarded(const char* szFen, const char* szHome, bool bHomeMode, const char* szVacated) : TFenRoot(szFen, 9) {
        TChessboard& n = *m_pNode;
        TDLFUList& dlfu = ThreadState(n).m_DLFU;
        dlfu.m_bEff = bHomeMode ? 0 : 1;
        dlfu.m_ucCount = 1;
        dlfu.m_aucSquares[0] = std::uint8_t(Sq(szHome));
        n.DLFUSquares[0] = std::uint8_t(Sq(szHome));
        // The from-square carries the case; the to-square is a filler, a1, or b1 when a1 itself is
        // vacated, so that the two differ. The move is not played: the board already shows the
        // position after it.
        n.m_lastMove = MakeMove(Sq(szVacated), Sq(szVacated) == 0 ? 1 : 0);
    }
};

// Reaching the vacated square is not always enough. In tracking mode the rook a8, stopped after a7
// by its pawn a6, still gets out sideways through b7, but a pawn on b7 as well turns the answer to
// false. Pins count too: the bishop b2 stands between c1 and its king a3, so the free a1 on its
// other diagonal does not help.
TEST(GuardedFigures, UnblockedThroughTheVacatedSquare) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szHome;
        bool bHomeMode;
        const char* szVacated;
        bool bOut;
    } aCases[] = {
        {"rook, home mode, vacated square next to it on its file", "r6k/8/8/8/8/8/8/K7 w - - 0 1", "a8", true, "a7",
         true},
        {"rook, home mode, a Black man on the vacated square", "r6k/p7/8/8/8/8/8/K7 w - - 0 1", "a8", true, "a7",
         false},
        {"rook, tracking, only one step then its own pawn: it turns aside", "r6k/8/p7/8/8/8/8/K7 w - - 0 1", "a8",
         false, "a7", true},
        {"rook, tracking, one step and no side square", "r6k/1p6/p7/8/8/8/8/K7 w - - 0 1", "a8", false, "a7",
         false},
        {"rook, tracking, a long way out", "r6k/8/8/8/8/8/8/K7 w - - 0 1", "a8", false, "a7", true},
        {"knight a jump from the vacated square", "n6k/8/8/8/8/8/8/K7 w - - 0 1", "a8", true, "b6", true},
        {"pinned knight", "k7/8/2n5/8/4B3/8/8/7K w - - 0 1", "c6", true, "d4", false},
        {"the same knight free", "k7/8/2n5/8/8/8/8/7K w - - 0 1", "c6", true, "d4", true},
        {"bishop pinned along another diagonal", "8/8/8/8/8/k7/1b6/K1B5 w - - 0 1", "b2", true, "a1", false},
        {"bishop free on that diagonal", "7k/8/8/8/8/8/1b6/K7 w - - 0 1", "b2", true, "c3", true},
        {"vacated square off every line of the figure", "r6k/8/8/8/8/8/8/K7 w - - 0 1", "a8", true, "c6", false},
    };
    for (const auto& c : aCases) {
        TGuarded root(c.szFen, c.szHome, c.bHomeMode, c.szVacated);
        EXPECT_EQ(DidLastMoveUnblockFigure(*root.m_pNode, 0, 0), c.bOut) << c.szWhat;
    }
    TGuarded gone("r6k/8/8/8/8/8/8/K7 w - - 0 1", "a8", true, "a7");
    // Board and thread list match the first row, which gives true; this entry alone turns the
    // answer to false.
    gone.m_pNode->DLFUSquares[0] = 255;
    EXPECT_FALSE(DidLastMoveUnblockFigure(*gone.m_pNode, 0, 0)) << "the figure has gone";
}

TEST(GuardedFigures, SecondPassThroughAnotherHomeSquare) {
    // The rook a8 cannot use the vacated h1; figure 1's home a6 (now empty) opens its file.
    TGuarded root("r6k/8/8/8/8/8/8/K6N w - - 0 1", "a8", true, "h1");
    TChessboard& n = *root.m_pNode;
    TDLFUList& dlfu = ThreadState(n).m_DLFU;
    dlfu.m_ucCount = 2;
    dlfu.m_aucSquares[1] = std::uint8_t(Sq("a6"));
    // Figure 1 is gone, but the thread's list still holds its home a6, and that is the square the
    // second pass tries.
    n.DLFUSquares[1] = 255;
    EXPECT_TRUE(DidLastMoveUnblockFigure(n, 0, 1));
    // When the vacated square is figure 1's home, one pass only.
    n.m_lastMove = MakeMove(Sq("c6"), Sq("c5"));
    dlfu.m_aucSquares[1] = std::uint8_t(Sq("c6"));
    EXPECT_FALSE(DidLastMoveUnblockFigure(n, 0, 1));
}

// The step is only assumed: the figure still stands at home, and its code and direction are passed
// in. Going straight on is no escape, so the bishop with c8 and a6 taken is hemmed although c6 is
// free. The last two queen rows differ only in d5, just past the pawn c6 on the diagonal from b7:
// free, it is a way out; taken, it is not.
TEST(GuardedFigures, EscapeFromTheFirstStep) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szHome;
        const char* szStep;
        std::uint8_t ucCode;
        int nDf, nDr;
        bool bOut;
    } aCases[] = {
        {"bishop turns aside", "b6k/8/8/8/8/8/8/K7 w - - 0 1", "a8", "b7", BLACK_BISHOP, 1, -1, true},
        {"bishop hemmed", "b1n4k/8/p7/8/8/8/8/K7 w - - 0 1", "a8", "b7", BLACK_BISHOP, 1, -1, false},
        {"rook along a rank: below and above", "r6k/1p6/8/8/8/8/8/K7 w - - 0 1", "a8", "b8", BLACK_ROOK, 1, 0, false},
        {"queen: a neighbour far enough from home", "q6k/8/8/8/8/8/8/K7 w - - 0 1", "a8", "b7", BLACK_QUEEN, 1, -1,
         true},
        {"queen: only through a Black man to a free square", "q1n4k/2pp4/ppp5/1p6/8/8/8/K7 w - - 0 1", "a8",
         "b7", BLACK_QUEEN, 1, -1, true},
        {"queen hemmed two deep", "q1n4k/2pp4/ppp5/1p1p4/8/8/8/K7 w - - 0 1", "a8", "b7", BLACK_QUEEN, 1, -1, false},
        {"a knight never", "n6k/8/8/8/8/8/8/K7 w - - 0 1", "a8", "b6", BLACK_KNIGHT, 1, -2, false},
    };
    for (const auto& c : aCases) {
        TFenRoot root(c.szFen, 9);
        EXPECT_EQ(CanGuardedFigureEscapeFrom(*root.m_pNode, Sq(c.szHome), Sq(c.szStep), c.ucCode, c.nDf, c.nDr), c.bOut)
            << c.szWhat;
    }
}

// The to-square decides: a8 is on the list and b8 is not. The move onto a8 is asked twice, because
// without SH_DONTLETFIGUREUNBLOCK in Heur the answer must be false whatever the list holds.
TEST(GuardedFigures, LastMoveOnAGuardedSquare) {
    TGuarded root("r6k/8/8/8/8/8/8/K7 w - - 0 1", "a8", true, "a7");
    TChessboard& n = *root.m_pNode;
    n.m_lastMove = MakeMove(Sq("a7"), Sq("a8"));
    n.Heur = 0;
    EXPECT_FALSE(IsLastMoveOnDLFUSquare(n)) << "heuristic off";
    n.Heur = SH_DONTLETFIGUREUNBLOCK;
    EXPECT_TRUE(IsLastMoveOnDLFUSquare(n));
    n.m_lastMove = MakeMove(Sq("a7"), Sq("b8"));
    EXPECT_FALSE(IsLastMoveOnDLFUSquare(n));
}

}  // namespace
}  // namespace tarnwick
