// The diagonal-rook shortcut: the positions it is tried in, a position it declines because a
// direct mate is near, and the search it runs (White narrowed to the queen's triangle until a
// Black reply leaves the pattern; Black never narrowed).
#include "engine/search/diagonal_rook_shortcut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "core/heuristic_flags.h"
#include "core/types.h"
#include "engine/nodecheck/zugzwang_triangle.h"
#include "engine/search/find_mate.h"
#include "engine/search/heur_params.h"
#include "engine/search/heuristic_pass_hooks.h"
#include "engine/search/search_engine.h"
#include "tests/engine/nodecheck/node_fixtures.h"

namespace tarnwick {
namespace {

using test_nodecheck::TNode;

constexpr int Sq(const char* p) { return (p[0] - 'a') + 8 * (p[1] - '1'); }

// Kb8 with the rook c7 pinned by the queen f4 along the diagonal.
constexpr const char* kPinned = "1k6/2r5/8/8/5Q2/8/8/K7 w - - 0 1";

TEST(DiagonalRookShortcut, TriedOnlyInLongProblemsWithTheRookPinnedBesideTheKing) {
    InstallSearchEngine();
    enum class TState { Plain, PlainPass, InOwnSearch, KeyFigurePending };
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
         }) {
        TNode n(c.szFen, c.nPlies, c.nPlies, 0);
        TSearchStatePlain& td = ThreadState(n.m_node);
        if (c.eState == TState::PlainPass) n.m_node.m_ucSearchType = 2;
        if (c.eState == TState::InOwnSearch) td.m_bInPatternShortcut = 1;
        if (c.eState == TState::KeyFigurePending) td.m_nKeyWhiteFigurePending = 3;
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
