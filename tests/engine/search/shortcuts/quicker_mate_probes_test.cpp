// Quicker-mate probes of the light ordering: the limit rules, and that a probe leaves the node,
// both counters and the thread's words as it found them.
#include "engine/search/shortcuts/quicker_mate_probes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TProbeRoot : TFenRoot {
    TProbeRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        StartSearch(2);
        m_problem.Run().m_nNodeCounter.store(17);
        m_problem.Run().m_nAnalysisCounter.store(23);
    }
    TSearchStatePlain& Td() { return ThreadState(*m_pNode); }
    void ExpectRestored(int nPlies) {
        EXPECT_EQ(m_pNode->m_nMoves, nPlies);
        EXPECT_EQ(m_problem.Run().m_nNodeCounter.load(), 17u);
        EXPECT_EQ(m_problem.Run().m_nAnalysisCounter.load(), 23u);
        EXPECT_EQ(Td().m_nQuickerMateNesting, 0);
        EXPECT_EQ(Td().m_nQuickerMateExtraMoves, 0);
        EXPECT_EQ(Td().m_nQuickerMateShortening, 0);
    }
};

// 1.Qf2! mates in two (three plies); searched as a five-ply node.
constexpr const char* kMateInTwo = "8/Q7/8/8/8/8/8/2k1K2R w K - 0 1";

TEST(QuickerMateProbes, FixedLimitProbes) {
    {  // Depth in use: the limit N.
        TProbeRoot root(kMateInTwo, 3);
        root.m_problem.m_bUseLFQMDepth = 1;
        EXPECT_FALSE(LookForQuickerMateLight(*root.m_pNode, 1));
        root.ExpectRestored(5);
        EXPECT_TRUE(LookForQuickerMateLight(*root.m_pNode, 3));
        root.ExpectRestored(5);
    }
    {  // Depth not in use: P - 2 whatever N says.
        TProbeRoot root(kMateInTwo, 3);
        root.m_problem.m_bUseLFQMDepth = 0;
        EXPECT_TRUE(LookForQuickerMateLight(*root.m_pNode, 1));
        root.ExpectRestored(5);
    }
    {  // Three plies, depth not in use: only one ply is probed, and there is no mate in one.
        TProbeRoot root(kMateInTwo, 2);
        root.m_problem.m_bUseLFQMDepth = 0;
        EXPECT_FALSE(LookForQuickerMateLight(*root.m_pNode, 17));
        root.ExpectRestored(3);
    }
    {  // One ply: the limit is the ply itself.
        TProbeRoot root("8/8/8/8/8/8/5Q2/1k2K2R w K - 0 1", 1);
        root.m_problem.m_bUseLFQMDepth = 0;
        EXPECT_TRUE(LookForQuickerMateLight(*root.m_pNode, 3));
        root.ExpectRestored(1);
    }
}

TEST(QuickerMateProbes, AutomaticProbe) {
    {  // Depth 0: nothing is searched.
        TProbeRoot root(kMateInTwo, 3);
        root.m_problem.m_bUseLFQMDepth = 1;
        root.m_problem.m_nLFQMDepth = 0;
        EXPECT_FALSE(LookForQuickerMateAutoLight(*root.m_pNode));
        root.ExpectRestored(5);
    }
    {  // The automatic rule: a constructed node (flag bit 4) is held to the thread's cap.
        TProbeRoot root(kMateInTwo, 3);
        ASSERT_NE(root.m_pNode->m_usNodeFlags & 4, 0);
        root.Td().m_nQuickerMateCap = 1;
        EXPECT_EQ(AutomaticQuickerMateLimit(*root.m_pNode, true), 1);
        // With a wider cap five plies give a limit of 4, so the mate in two is found.
        root.Td().m_nQuickerMateCap = 13;
        root.m_problem.m_bUseLFQMDepth = 1;
        root.m_problem.m_nLFQMDepth = -1;
        EXPECT_EQ(AutomaticQuickerMateLimit(*root.m_pNode, true), 4);
        EXPECT_TRUE(LookForQuickerMateAutoLight(*root.m_pNode));
        root.ExpectRestored(5);
        EXPECT_TRUE(ProbeQuickerMateLight(*root.m_pNode));
        root.ExpectRestored(5);
    }
    {  // The first-node flag ends the automatic probe before anything is raised.
        TProbeRoot root(kMateInTwo, 3);
        root.Td().m_bProbeFirstNode = 1;
        EXPECT_FALSE(LookForQuickerMateAutoLight(*root.m_pNode));
        root.ExpectRestored(5);
    }
    {  // No Heur: the cap at 11 applies to long nodes.
        TProbeRoot root(kMateInTwo, 10);
        root.Td().m_nQuickerMateCap = 99;
        EXPECT_EQ(AutomaticQuickerMateLimit(*root.m_pNode, true), 11);
    }
}

}  // namespace
}  // namespace tarnwick
