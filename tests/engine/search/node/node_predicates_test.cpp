// The search-side node predicates: the strict king-surround flag and the extended-edge switch.
#include "engine/search/node/node_predicates.h"

#include <gtest/gtest.h>

#include <string>

#include "core/heuristic_hooks.h"
#include "engine/state/heur_params.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

// Kept as a base class because C++ builds bases before members, so InstallSearchEngine has run by
// the time the derived fixture constructs its problem and history.
struct TEngineInstalled {
    TEngineInstalled() { InstallSearchEngine(); }
};

// Owns the problem and the root history for one test. A failed setup is only recorded, since a
// constructor cannot use the ASSERT macros, and the test body still runs.
struct TNodeFixture : TEngineInstalled {
    TChessProblem m_problem;
    TRootHistory m_history;
    TChessboard* m_pNode = nullptr;
    explicit TNodeFixture(const char* szFen) {
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(m_problem, m_history, szFen, 5, sError)) << sError;
        m_pNode = m_problem.GetPosition();
    }
};

// Each half starts the flag at the value the other one ends with: 0 must become 1 for the walled
// king, and a preset 1 must survive a call on the open king.
TEST(NodePredicates, StrictSurroundFlagIsOnlySet) {
    TNodeFixture walled("Q5rk/6pp/8/6K1/8/3B4/8/7R w - - 0 1");
    ThreadState(*walled.m_pNode).m_bStrictAssertBKS = 0;
    DetectStrictBlackKingSurround(*walled.m_pNode);
    EXPECT_EQ(ThreadState(*walled.m_pNode).m_bStrictAssertBKS, 1);
    TNodeFixture open("8/8/8/3k4/8/8/7Q/K7 w - - 0 1");
    ThreadState(*open.m_pNode).m_bStrictAssertBKS = 1;
    DetectStrictBlackKingSurround(*open.m_pNode);
    EXPECT_EQ(ThreadState(*open.m_pNode).m_bStrictAssertBKS, 1);  // never cleared
}

TEST(NodePredicates, SwitchToExtendedEdgeOnlyInThePreliminaryPass) {
    TNodeFixture f("8/8/8/3k4/8/8/7Q/K7 w - - 0 1");
    TChessboard& node = *f.m_pNode;
    node.Heur = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    ThreadState(node).m_bFFMPreliminary = 0;
    EXPECT_FALSE(SwitchToKeepKingWithinExtEdge(node));
    // The refused call must leave the mask whole, since the accepted switch below starts from this
    // same node.
    EXPECT_EQ(node.Heur, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED);
    ThreadState(node).m_bFFMPreliminary = 1;
    ASSERT_TRUE(SwitchToKeepKingWithinExtEdge(node));
    // Two bits give way to one: the edge and surround bits go, the forced-mate bit stays, and the
    // full old mask is kept in the thread state.
    EXPECT_EQ(node.Heur, SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE);
    EXPECT_EQ(ThreadState(node).m_uFFMSavedHeur, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED);
    // HeurParams is derived from the node, so it has to be recomputed after Heur changes or the
    // two would disagree.
    EXPECT_EQ(node.HeurParams, ComputeHeurParams(node));
}

TEST(NodePredicates, StrictlyInsideRectangle) {
    EXPECT_TRUE(IsStrictlyInsideRectangle(3, 3, 1, 1, 5, 5));
    EXPECT_TRUE(IsStrictlyInsideRectangle(3, 3, 5, 5, 1, 1)) << "corners in either order";
    EXPECT_TRUE(IsStrictlyInsideRectangle(3, 3, 1, 5, 5, 1));
    EXPECT_FALSE(IsStrictlyInsideRectangle(1, 3, 1, 1, 5, 5)) << "on the edge x = x1";
    EXPECT_FALSE(IsStrictlyInsideRectangle(3, 5, 1, 1, 5, 5)) << "on the edge y = y2";
    // Here -3 < -1 < 2 and -2 < 0 < 2. Compared as unsigned, -1 would be the largest value and
    // fall outside.
    EXPECT_TRUE(IsStrictlyInsideRectangle(-1, 0, -3, -2, 2, 2)) << "signed values";
}

}  // namespace
}  // namespace tarnwick
