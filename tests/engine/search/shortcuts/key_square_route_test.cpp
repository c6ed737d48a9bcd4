// The key-square route: the deepening loops over the key-square win searches, the White king's
// route onto the key square and the distance that picks the loop.
#include "engine/search/shortcuts/key_square_route.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/movegen.h"
#include "engine/search/shortcuts/key_square_win.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(KeySquareRoute, DeepeningLoopsNeedAKeySquare) {
    TFenRoot root("r5k1/5ppp/8/8/8/8/8/Q5K1 w - - 0 1", 7);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    const TChessboard before = node;
    TMove out{};
    out.m_from = 7;
    EXPECT_EQ(FindKeySquareRouteA(node, out), 0);
    EXPECT_EQ(FindKeySquareRouteB(node, out), 0);
    EXPECT_EQ(FindKeySquareRouteC(node, out), 0);
    EXPECT_EQ(SearchKeySquareRoute(node, out, 9), 0);
    EXPECT_EQ(out.m_from, 7) << "nothing found: the out move is left alone";
    // Qxa8 mates: every loop stops at its first depth with that move.
    ThreadState(node).m_cKeySquare = 56;
    using TLoop = std::uint16_t (*)(TChessboard&, TMove&);
    for (TLoop fn : {TLoop(FindKeySquareRouteA), TLoop(FindKeySquareRouteB), TLoop(FindKeySquareRouteC)}) {
        TMove m{};
        EXPECT_EQ(fn(node, m), 1);
        EXPECT_EQ(MoveToLongAlgebraic(m), "a1a8");
    }
    EXPECT_EQ(std::memcmp(&before.m_board, &node.m_board, sizeof node.m_board), 0);
}

TEST(KeySquareRoute, NoWinGivesZeroAtEveryDepth) {
    TFenRoot root("r5k1/5ppp/8/8/8/8/8/6K1 w - - 0 1", 9);
    root.StartSearch(2);
    ThreadState(*root.m_pNode).m_cKeySquare = 56;
    TMove m{};
    EXPECT_EQ(FindKeySquareRouteC(*root.m_pNode, m), 0);
}

TEST(KeySquareRoute, ExtendedSearchAgreesWithoutTheOpposition) {
    // No queen against a lone rook: the extended root search is the plain one.
    const char* aFens[] = {"r5k1/5ppp/8/8/8/8/8/Q5K1 w - - 0 1", "6k1/5ppp/8/8/8/8/5PPP/Q5K1 w - - 0 1",
                           "r5k1/5ppp/8/8/8/8/8/6K1 w - - 0 1"};
    for (const char* szFen : aFens) {
        TFenRoot root(szFen, 9);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        ThreadState(node).m_cKeySquare = 56;
        for (std::uint16_t n = 1; n <= 3; ++n) {
            const bool bPlain = FindKeySquareWin(node, n);
            const TMove plain = ThreadState(node).m_KeySquareWinMove;
            ThreadState(node).m_KeySquareWinMove = TMove{};
            EXPECT_EQ(FindKeySquareWinExtended(node, n), bPlain) << szFen << " " << n;
            if (bPlain) {
                EXPECT_TRUE(IsSameMove(ThreadState(node).m_KeySquareWinMove, plain)) << szFen << " " << n;
            }
        }
    }
}

TEST(KeySquareRoute, ExtendedSearchGivesTheOppositionTwoMoreMoves) {
    // Kd7 puts the kings in opposition with the queen against the lone rook while f4-f3 would hit
    // the key square g2: the extended search looks four moves below it and finds the win that two
    // plain moves do not.
    TFenRoot root("r7/1k6/3K4/8/5p2/2Q5/8/8 w - - 0 1", 3);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    ThreadState(node).m_cKeySquare = std::int8_t(String2Square("g2"));
    const TChessboard before = node;
    EXPECT_FALSE(FindKeySquareWin(node, 2));
    EXPECT_TRUE(FindKeySquareWinExtended(node, 2));
    EXPECT_EQ(MoveToLongAlgebraic(ThreadState(node).m_KeySquareWinMove), "d6d7");
    EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
}

TEST(KeySquareRoute, WhiteKingWalksOntoTheKeySquare) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szKey; int m_nBudget; int m_nLength; const char* m_szFirst; };
    const TRow aRows[] = {
        {"three steps up the file", "7k/8/8/8/8/8/8/4K3 w - - 0 1", "e4", 9, 3, "e1e2"},
        {"the king takes an unguarded rook on its way", "7k/8/8/8/8/8/8/3rK3 w - - 0 1", "b3", 9, 3, "e1d1"},
        {"beyond the budget", "7k/8/8/8/8/8/8/4K3 w - - 0 1", "e4", 2, 0, ""},
        {"one step", "7k/8/8/8/8/8/8/4K3 w - - 0 1", "d2", 9, 1, "e1d2"},
        {"the one step is guarded by Black", "7k/8/8/8/8/8/8/r3K3 w - - 0 1", "d1", 9, 0, ""},
        {"the king already stands there", "7k/8/8/8/8/8/8/4K3 w - - 0 1", "e1", 9, 0, ""},
        {"a guarded rook's file cuts the king off", "3r3k/8/8/8/8/8/8/3rK3 w - - 0 1", "b3", 9, 0, ""},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 25);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        ThreadState(node).m_cKeySquare = std::int8_t(String2Square(r.m_szKey));
        TMove m{};
        EXPECT_EQ(SearchKeySquareRoute(node, m, r.m_nBudget), r.m_nLength) << r.m_szWhat;
        if (r.m_nLength != 0) {
            EXPECT_EQ(MoveToLongAlgebraic(m), r.m_szFirst) << r.m_szWhat;
        }
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

TEST(KeySquareRoute, DistanceFromTheWhiteKing) {
    TFenRoot root("7k/8/8/8/8/8/8/4K3 w - - 0 1", 25);
    EXPECT_EQ(KeySquareDistance(*root.m_pNode, String2Square("e1")), -1);
    EXPECT_EQ(KeySquareDistance(*root.m_pNode, String2Square("f2")), 0);
    EXPECT_EQ(KeySquareDistance(*root.m_pNode, String2Square("e5")), 3);
}

}  // namespace
}  // namespace tarnwick
