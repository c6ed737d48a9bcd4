// The capture-knight probe: the first move it proves and the proof tree it appends to its log, a
// depth without a mate, and the problem's temporary register left alone by the probe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/heuristic_flags.h"
#include "engine/ordering/white_scorer/capture_knight_probe.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/solve.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TProbeRoot : TFenRoot {
    TProbeRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        StartSearch(2);
        m_pNode->Heur |= SH_CAPTUREKNIGHT;
    }
};

TEST(CaptureKnightProbe, ProvedFirstMoveAndItsLog) {
    // Rxc6 takes the knight safely, Kg8 is forced and Rc8 mates: no mate in one (Rc8+ Nd8).
    TProbeRoot root("7k/8/2n3K1/8/8/8/8/2R5 w - - 0 1", 2);
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "tarnwick_probe_test_P7.log";
    std::filesystem::remove(log);
    TCaptureKnightProbe probe;
    TMove mate{};
    ASSERT_TRUE(probe.Run(*root.m_pNode, &mate, log.string()));
    EXPECT_EQ(MoveToLongAlgebraic(mate), "c1c6");
    EXPECT_EQ(ReadFile(log), std::string(58, '-') + "\nc1-c6\n");
    // A second run appends a second tree after a new separator line.
    ASSERT_TRUE(probe.Run(*root.m_pNode, &mate, log.string()));
    EXPECT_EQ(ReadFile(log), std::string(58, '-') + "\nc1-c6\n" + std::string(58, '-') + "\nc1-c6\n");
    std::filesystem::remove(log);
    EXPECT_EQ(CaptureKnightProbeLogName(17), "P17.log");
}

// The scorer runs the probe at the root under SH_CAPTUREKNIGHT: the log goes to the working
// folder and the proof's first move sorts first.
TEST(CaptureKnightProbe, ScorerRunsItAtTheRoot) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarnwick_probe_scorer_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    {
        TProbeRoot root("7k/8/2n3K1/8/8/8/8/2R5 w - - 0 1", 2);
        TChessboard& node = *root.m_pNode;
        TMove aList[kMoveListCapacity + 8];
        const int n = GenerateAllWhiteMoves(node, aList);
        ASSERT_GT(ScoreWhiteMoves(node, n, aList), 0);
        EXPECT_EQ(MoveToLongAlgebraic(aList[0]), "c1c6");
        EXPECT_EQ(ReadFile(dir / CaptureKnightProbeLogName(root.m_problem.GetProblemId())), std::string(58, '-') + "\nc1-c6\n");
    }
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

TEST(CaptureKnightProbe, NoMateLeavesTheProblemRegisterAlone) {
    TProbeRoot root("6k1/8/8/8/8/2n5/8/K6R w - - 0 1", 5);
    TChessboard& node = *root.m_pNode;
    TAggregatedTemporaryChessboardRegister* pRegister = root.m_problem.GetTempRegister();
    ASSERT_NE(pRegister, nullptr);
    // An entry the search stored before the probe (the rook on g1 instead of h1).
    TChessboard other = node;
    other.m_board[7] = EMPTY;
    other.m_board[6] = WHITE_ROOK;
    pRegister->StoreResult(7, other.m_board, true, 0, 0, 0);
    ASSERT_EQ(pRegister->FindResult(7, other.m_board, 0, 0), 1);

    const std::filesystem::path log = std::filesystem::temp_directory_path() / "tarnwick_probe_test_none.log";
    std::filesystem::remove(log);
    TCaptureKnightProbe probe;
    TMove mate{};
    EXPECT_FALSE(probe.Run(node, &mate, log.string()));
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(pRegister->FindResult(7, other.m_board, 0, 0), 1);
}

}  // namespace
}  // namespace tarnwick
