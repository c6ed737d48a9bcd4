#include <gtest/gtest.h>

#include <string>

#include "engine/state/search_thread_data.h"
#include "solving/engine_setup.h"
#include "solving/problem_heuristics.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// The problem search's relaxation of a detected set: each step makes it less selective, the
// ladder ends with 0, and the text names the set of the moment.
TEST(ProblemHeuristics, TheDetectedSetRelaxesStepByStepToTheEnd) {
    InstallEngineFamilies();
    TFenRoot root("3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", 5);
    const TDetectedHeuristics d = DetectProblemHeuristics(root.m_problem, false);
    ASSERT_NE(d.m_uFlags, 0u) << "the position is detected with heuristics";
    const std::string sFirst = ProblemHeuristicsText(root.m_problem);
    EXPECT_FALSE(sFirst.empty());
    int nSteps = 0;
    std::uint32_t nLast = d.m_uFlags;
    for (;; ++nSteps) {
        ASSERT_LT(nSteps, 256);
        const auto [nFlags, bTime] = RelaxProblemHeuristics(root.m_problem);
        (void)bTime;
        if (nFlags == 0) break;
        nLast = nFlags;
    }
    EXPECT_GT(nSteps, 0);
    EXPECT_NE(nLast, d.m_uFlags);
    EXPECT_EQ(RelaxProblemHeuristics(root.m_problem).first, 0u) << "the end stays the end";
    // Without the engine data nothing is relaxed.
    root.m_problem.ReleaseEngineData();
    EXPECT_EQ(RelaxProblemHeuristics(root.m_problem).first, 0u);
    EXPECT_EQ(ProblemHeuristicsText(root.m_problem), "");
}

}  // namespace
}  // namespace tarnwick
