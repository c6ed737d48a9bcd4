// The capture-knight probe at the root of a solve: whatever orders the root's first moves (the
// checks-first order of short searches, the scorer of the threads' root, the first-move
// preparation of longer ones), the probe runs once per solve and appends its proof to "P<n>.log"
// in the working folder, at one thread and at several, for every length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/ordering/white_scorer/capture_knight_probe.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "solving/engine_setup.h"

namespace tarnwick {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(RootProofProbe, RunsAtEveryThreadCountAndLength) {
    InstallEngineFamilies();
    const std::filesystem::path cwd = std::filesystem::current_path();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarnwick_root_probe_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // Rook against knight: Rxc6 takes the knight, Kg8 is forced, Rc8 mates.
    const char* szFen = "7k/8/2n3K1/8/8/8/8/2R5 w - - 0 1";
    const std::string sOneProof = std::string(58, '-') + "\nc1-c6\n";
    for (const int nThreads : {1, 2})
        for (const int nMoves : {3, 4, 5}) {
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, szFen, nMoves, sError)) << sError;
            const std::filesystem::path log = dir / CaptureKnightProbeLogName(problem.GetProblemId());
            std::filesystem::remove(log);
            TSolveRequest request;
            request.m_nThreads = nThreads;
            request.m_bAllSolutions = true;
            const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
            bool bProvedKey = false;
            for (const TMove& m : outcome.m_vKeys) bProvedKey = bProvedKey || MoveToLongAlgebraic(m) == "c1c6";
            EXPECT_TRUE(bProvedKey) << nThreads << " threads, #" << nMoves;
            // One proof per solve: a scorer that the root's ordering calls does not probe again.
            EXPECT_EQ(ReadFile(log), sOneProof) << nThreads << " threads, #" << nMoves;
        }
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarnwick
