// The diagonal-rook shortcut: the positions it is tried in, a position it declines because a
// direct mate is near, and the search it runs (White narrowed to the queen's triangle until a
// Black reply leaves the pattern; Black never narrowed).
#include "engine/search/shortcuts/diagonal_rook_shortcut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/types.h"
#include "engine/nodecheck/zugzwang_triangle.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/white_node_side.h"
#include "tests/engine/nodecheck/node_fixtures.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using test_nodecheck::TNode;

constexpr int Sq(const char* p) { return (p[0] - 'a') + 8 * (p[1] - '1'); }

// Kb8 with the rook c7 pinned by the queen f4 along the diagonal.
constexpr const char* kPinned = "1k6/2r5/8/8/5Q2/8/8/K7 w - - 0 1";

TEST(DiagonalRookShortcut, TriedOnlyInLongProblemsWithTheRookPinnedBesideTheKing) {
    InstallSearchEngine();
    InstallZugzwangTriangle();
    // GuardedShutIn: SH_DONTLETFIGUREUNBLOCK on, the guard list naming the Black bishop h8.
    enum class TState { Plain, PlainPass, InOwnSearch, KeyFigurePending, GuardedShutIn };
    struct TCase {
        const char* szWhy;
        const char* szFen;
        int nPlies;
        TState eState;
        bool bTried;
    };
    for (const TCase& c : {
             TCase{"21 plies", kPinned, 21, TState::Plain, true},
             TCase{"20 plies", kPinned, 20, TState::Plain, false},
             TCase{"pass without heuristics", kPinned, 21, TState::PlainPass, false},
             TCase{"inside its own search", kPinned, 21, TState::InOwnSearch, false},
             TCase{"key-figure search pending", kPinned, 21, TState::KeyFigurePending, false},
             TCase{"queen on the king's file", "1k6/1r6/8/8/1Q6/8/8/K7 w - - 0 1", 21, TState::Plain, false},
             TCase{"White man between", "1k6/2r5/3N4/8/5Q2/8/8/K7 w - - 0 1", 21, TState::Plain, false},
             TCase{"Black bishop between", "1k6/2r5/3b4/8/5Q2/8/8/K7 w - - 0 1", 21, TState::Plain, false},
             TCase{"rook two squares off the king", "1k6/8/3r4/8/5Q2/8/8/K7 w - - 0 1", 21, TState::Plain, false},
             TCase{"White in check", "1k6/2r5/8/8/5Q2/8/8/2K5 w - - 0 1", 21, TState::Plain, false},
             TCase{"a White knight stops a Black pawn", "1k6/2r5/8/7p/5Q1N/8/8/K7 w - - 0 1", 21, TState::Plain, false},
             TCase{"the White king stops a Black pawn from afar", "1k6/2r5/7p/8/5Q1K/8/8/8 w - - 0 1", 21,
                   TState::Plain, false},
             TCase{"a White pawn stops a Black pawn", "1k6/2r5/8/7p/5Q1P/8/8/K7 w - - 0 1", 21, TState::Plain, true},
             TCase{"a Black man stands between", "1k6/2r5/7p/7n/5Q1N/8/8/K7 w - - 0 1", 21, TState::Plain, true},
             TCase{"the guarded bishop is shut in", "1k5b/2r3p1/8/8/5Q2/8/8/K7 w - - 0 1", 21, TState::GuardedShutIn,
                   false},
             TCase{"the guarded bishop can move", "1k5b/2r5/8/8/5Q2/8/K7/8 w - - 0 1", 21, TState::GuardedShutIn, true},
             TCase{"the bishop shut in but not guarded", "1k5b/2r3p1/8/8/5Q2/8/8/K7 w - - 0 1", 21, TState::Plain, true},
         }) {
        TNode n(c.szFen, c.nPlies, c.nPlies, 0);
        TSearchStatePlain& td = ThreadState(n.m_node);
        if (c.eState == TState::PlainPass) n.m_node.m_ucSearchType = 2;
        if (c.eState == TState::InOwnSearch) td.m_bInPatternShortcut = 1;
        if (c.eState == TState::KeyFigurePending) td.m_nKeyWhiteFigurePending = 3;
        if (c.eState == TState::GuardedShutIn) {
            n.m_node.Heur |= SH_DONTLETFIGUREUNBLOCK;
            td.m_DLFU.m_ucCount = 1;
            n.m_node.DLFUSquares[0] = std::uint8_t(Sq("h8"));
        }
        EXPECT_EQ(IsDiagonalRookShortcutPosition(n.m_node), c.bTried) << c.szWhy;
        if (!c.bTried) {
            const std::uint32_t uHeur = n.m_node.Heur, uParams = n.m_node.HeurParams;
            TMove key{};
            EXPECT_FALSE(TryDiagonalRookShortcut(n.m_node, &key)) << c.szWhy;
            EXPECT_EQ(n.m_node.Heur, uHeur) << c.szWhy;
            EXPECT_EQ(n.m_node.HeurParams, uParams) << c.szWhy;
        }
    }
}

// With the king b6 beside the rook Black to move is mated within four plies, and White to move
// mates within seven as well: the direct mate is the main search's, the shortcut declines and
// leaves the node's heuristic words as it found them.
TEST(DiagonalRookShortcut, DeclinesWhenADirectMateIsNear) {
    InstallSearchEngine();
    InstallZugzwangTriangle();
    TNode n("1k6/2r5/1K6/8/5Q2/8/8/8 w - - 0 1", 21, 21, SH_KEEPKINGONTHEEDGE);
    n.m_node.HeurParams = ComputeHeurParams(n.m_node);
    const std::uint32_t uHeur = n.m_node.Heur, uParams = n.m_node.HeurParams;
    ASSERT_TRUE(IsDiagonalRookShortcutPosition(n.m_node));
    TMove key{};
    EXPECT_FALSE(TryDiagonalRookShortcut(n.m_node, &key));
    EXPECT_FALSE(TryDiagonalRookShortcut<2>(n.m_node));
    EXPECT_EQ(n.m_node.Heur, uHeur);
    EXPECT_EQ(n.m_node.HeurParams, uParams);
    EXPECT_EQ(ThreadState(n.m_node).m_bInPatternShortcut, 0);
    EXPECT_EQ(ThreadState(n.m_node).m_nKeyWhiteFigurePending, -1);
}

// White's king and pawns are frozen (Ka1 boxed in by its bishop and the pawns a2, c2; a5 stuck),
// so only the queen moves. With Black to move the pinned rook cannot stir and Kb8 Qd8 mates; with
// White to move the queen has to lose a tempo: 1.Qg8+ Rb8 2.Qg2+ Rb7 3.Qd5 Kb8 4.Qd8#. That mate
// of seven plies is longer than the direct mates the shortcut leaves to the main search (Black
// to move is mated in two plies, so direct mates up to five plies), and the shortcut proves it.
constexpr const char* kTriangle = "k7/pr6/p7/P2Q4/8/p1p5/P1P5/KB6 w - - 0 1";

TEST(DiagonalRookShortcut, ProvesTheKeyOfTheQueensTriangle) {
    InstallZugzwangTriangle();
    {
        TFenRoot plain(kTriangle, 11);
        EXPECT_FALSE(test::ReferenceWhiteMates(*plain.m_pNode, 3));
        const std::vector<TMove> keys = test::ReferenceMatingKeys(*plain.m_pNode, 4);
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
                                [](const TMove& m) { return MoveToLongAlgebraic(m) == "d5g8"; }));
    }
    for (const int nReplyOrdering : {0, 2}) {
        TFenRoot root(kTriangle, 11);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
        TMove key{};
        const bool bProved = nReplyOrdering == 0 ? TryDiagonalRookShortcut(node, &key) : TryDiagonalRookShortcut<2>(node);
        ASSERT_TRUE(bProved) << nReplyOrdering;
        const TSearchStatePlain& td = ThreadState(node);
        EXPECT_EQ(MoveToLongAlgebraic(td.m_MatingMove), "d5g8") << nReplyOrdering;
        if (nReplyOrdering == 0) {
            EXPECT_EQ(MoveToLongAlgebraic(key), "d5g8");
        }
        EXPECT_EQ(node.Heur, uHeur) << nReplyOrdering;
        EXPECT_EQ(node.HeurParams, uParams) << nReplyOrdering;
        // What it leaves for the search that follows: the pattern, the key square (the queen's
        // square) and the traits bit.
        EXPECT_EQ(td.m_bZugzwangPattern, 1) << nReplyOrdering;
        EXPECT_EQ(td.m_bInPatternShortcut, 0) << nReplyOrdering;
        EXPECT_EQ(td.m_cKeySquare, Sq("d5")) << nReplyOrdering;
        EXPECT_NE(node.m_shPositionTraits & 0x200, 0) << nReplyOrdering;
    }
}

// With the pattern recorded, White's ordinary list at a node that still shows it starts with the
// queen's triangle moves; without a recorded pattern, or once the board differs, the list stays
// as it was.
TEST(DiagonalRookShortcut, TriangleMovesLeadTheOrdinaryList) {
    InstallZugzwangTriangle();
    TFenRoot root(kTriangle, 11);
    root.StartSearch(1);
    TChessboard& node = *root.m_pNode;
    ASSERT_TRUE(TryDiagonalRookShortcut(node));
    TSearchStatePlain& td = ThreadState(node);
    const auto IsTriangleMove = [](const TMove& m) {
        return m.m_from == Sq("d5") && (m.m_to == Sq("g8") || m.m_to == Sq("g2"));
    };
    TMove aMoves[kMaxMovesPerNode];
    const int nCount = GenerateAllWhiteMoves(node, aMoves);
    ASSERT_GT(nCount, 3);
    TMove aOrdered[kMaxMovesPerNode];
    std::copy(aMoves, aMoves + nCount, aOrdered);
    MoveZugzwangTriangleMovesToFront(node, aOrdered, nCount);
    EXPECT_TRUE(IsTriangleMove(aOrdered[0]) && IsTriangleMove(aOrdered[1])) << MoveToLongAlgebraic(aOrdered[0]);
    EXPECT_TRUE(std::is_permutation(aMoves, aMoves + nCount, aOrdered,
                                    [](const TMove& a, const TMove& b) { return IsSameMove(a, b); }));

    const auto Unchanged = [&](TChessboard& b, const char* szWhy) {
        TMove aList[kMaxMovesPerNode];
        const int n = GenerateAllWhiteMoves(b, aList);
        TMove aCopy[kMaxMovesPerNode];
        std::copy(aList, aList + n, aCopy);
        MoveZugzwangTriangleMovesToFront(b, aCopy, n);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(IsSameMove(aCopy[i], aList[i])) << szWhy << " " << i;
    };
    // A board the pattern does not show: the queen set by hand on a square outside it.
    TChessboard moved = node;
    moved.m_board[Sq("d5")] = EMPTY;
    moved.m_board[Sq("e4")] = WHITE_QUEEN;
    moved.m_whiteQueenSquare = std::uint8_t(Sq("e4"));
    Unchanged(moved, "queen off the pattern's squares");
    td.m_bZugzwangPattern = 0;
    Unchanged(node, "no pattern recorded");
}

// White Kf8, Qe5 against Kh8, Rg7 and a knight a1 (m b2, corners h2 and b8). With the pattern
// recorded and SH_ZUGZWANGTRIANGLES on, White's list holds only the queen's moves to the pattern's
// squares, so Qxg7 is no candidate; the search with the bit on still proves the mate of Qe5-b2
// (every Black reply searched; each leaves the pattern and Qxg7 mates).
TEST(DiagonalRookShortcut, TriangleNarrowsWhiteUntilBlackLeavesThePattern) {
    InstallSearchEngine();
    InstallZugzwangTriangle();
    const TSpecialHeuristicsHooks& hooks = SpecialHeuristicsHooks();
    ASSERT_NE(hooks.fnSetupZugzwangPattern, nullptr);
    TNode n("5K1k/6r1/8/4Q3/8/8/8/n7 w - - 0 1", 3, 3, 0);
    TSearchStatePlain& td = ThreadState(n.m_node);
    hooks.fnSetupZugzwangPattern(n.m_node, Sq("e5"));
    ASSERT_EQ(td.m_ZugzwangPattern[0], Sq("b2"));
    std::copy(n.m_node.m_board, n.m_node.m_board + 64, td.m_ZugzwangPattern.begin() + 8);
    ASSERT_TRUE(hooks.fnMatchesZugzwangPattern(n.m_node));

    TMove aMoves[kMaxMovesPerNode];
    const int nCount = hooks.fnZugzwangTriangleMoves(n.m_node, aMoves);
    bool bToB2 = false;
    for (int i = 0; i < nCount; ++i) {
        EXPECT_EQ(aMoves[i].m_from, Sq("e5"));
        const int t = aMoves[i].m_to;
        EXPECT_TRUE(t == Sq("b2") || t == Sq("h2") || t == Sq("b8")) << int(t);
        bToB2 = bToB2 || t == Sq("b2");
    }
    EXPECT_TRUE(bToB2);

    n.m_node.Heur = SH_ZUGZWANGTRIANGLES;
    n.m_node.HeurParams = ComputeHeurParams(n.m_node);
    n.m_node.m_ucSearchType = 1;
    EXPECT_EQ(FindMate(n.m_node, false), RESULT_MATE) << "the reply leaving the pattern frees Qxg7";
}

}  // namespace
}  // namespace tarnwick
