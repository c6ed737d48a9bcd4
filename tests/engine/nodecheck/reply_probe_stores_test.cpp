// What the reply-mate probe leaves in the problem's register when it finds no defence: nothing
// about the probed node. "No defence found" proves no mate, so no "mate within the plies" may be
// filed for it, neither in the main store nor under the heuristics' key; without heuristics the
// probe files nothing at all. In the passes without heuristics (search type 2) the probe does
// not ask the node check.
#include "engine/ordering/replies/reply_mate_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "core/heuristic_flags.h"
#include "engine/nodecheck/node_check.h"
#include "engine/state/heur_params.h"
#include "engine/search/shortcuts/reply_probe_driver.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

TEST(ReplyMateProbe, NoDefenceFoundStoresNoMate) {
    const TReplyProbeWhiteFn fnOld = ReplyMateProbeWhiteHook();
    InstallReplyMateProbe();
    InstallSearchEngine();
    struct TCase {
        const char* szWhat;
        const char* szFen;
        std::uint16_t nDepth;  // the probe's look-ahead in plies
    } const kCases[] = {
        {"mate in one", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 2},
        {"mate in two, searched four plies deep", "k7/8/2K5/8/8/8/8/7R w - - 0 1", 4},
        {"back rank, searched four plies deep", "6k1/5ppp/8/8/8/8/3R4/2K5 w - - 0 1", 4},
    };
    int nNoDefence = 0;
    std::uint64_t nChecksType1 = 0;
    for (const TCase& c : kCases) {
        for (const std::uint32_t uHeur : {0u, std::uint32_t(SH_KEEPKINGONTHEEDGE)}) {
            for (const std::uint8_t ucType : {std::uint8_t(1), std::uint8_t(2)}) {
                TChessProblem problem;
                TRootHistory history;
                std::string sError;
                ASSERT_TRUE(SetUpProblemFromFen(problem, history, c.szFen, 6, sError)) << sError;
                TAggregatedTemporaryChessboardRegister* pReg = problem.EnsureTempRegister();
                ASSERT_NE(pReg, nullptr);
                pReg->SetHashSize(0x4000, false);
                TChessboard& root = *problem.GetPosition();
                ASSERT_GE(root.m_nRootMoves, 10);
                root.m_ucSearchType = ucType;
                root.Heur = uHeur;
                root.HeurParams = uHeur != 0 ? ComputeHeurParams(root) : 0;
                ThreadState(root).m_pRootNode = &root;
                ASSERT_TRUE(test::ReferenceWhiteMates(root, c.nDepth / 2)) << c.szWhat;

                const std::uint64_t nChecksBefore = NodeChecksOnThisThread();
                const TReplyProbeResult r = ReplyMateProbeWhite(root, c.nDepth);
                const std::string sWhat = std::string(c.szWhat) + (uHeur ? ", under a heuristic" : ", plain") +
                                          ", search type " + std::to_string(ucType);
                // A mate exists: the probe must not claim a plain-chess defence.
                EXPECT_NE(r, PROBE_DEFENCE) << sWhat;
                // The passes without heuristics decide on their own: their probes never ask the
                // node check.
                if (ucType == 2) {
                    EXPECT_EQ(NodeChecksOnThisThread(), nChecksBefore) << sWhat;
                } else {
                    nChecksType1 += NodeChecksOnThisThread() - nChecksBefore;
                }
                if (r != PROBE_NO_DEFENCE) continue;
                ++nNoDefence;
                for (std::uint16_t n = 1; n <= root.m_nMoves; ++n) {
                    EXPECT_EQ(pReg->FindResult(n, root.m_board, 0, 0), kRegisterUnknown) << sWhat << ", " << n;
                    EXPECT_EQ(pReg->FindResult(n, root.m_board, root.Heur, root.HeurParams), kRegisterUnknown)
                        << sWhat << ", " << n;
                }
                if (uHeur == 0) {
                    EXPECT_EQ(pReg->ElementsIn(), 0u) << sWhat;
                }
                root.Heur = 0;
                root.HeurParams = 0;
            }
        }
    }
    SetReplyMateProbeWhite(fnOld);
    EXPECT_GE(nNoDefence, 6);
    EXPECT_GT(nChecksType1, 0u) << "the probes of the passes under heuristics do ask the check";
}

}  // namespace
}  // namespace tarnwick
