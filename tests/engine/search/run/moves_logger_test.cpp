// The moves log: a small two-mover logged line for line against a golden file, and the gate and
// line forms of the three writers.
#include "engine/search/run/moves_logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/make_move.h"
#include "engine/search/main/search_engine.h"
#include "platform/file_write.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "problem/heuristic_options.h"
#include "problem/options.h"

namespace tarnwick {
namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::vector<std::string> v;
    std::ifstream in(path);
    for (std::string s; std::getline(in, s);) v.push_back(s);
    return v;
}

// Runs in a fresh temporary directory (the log goes to the working directory) with LogMoves on;
// both are put back afterwards.
class TLogDirectory {
public:
    TLogDirectory() : m_old(std::filesystem::current_path()) {
        m_dir = std::filesystem::temp_directory_path() / ("tarnwick_moves_log_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        m_bOldLog = Options().m_bLogMoves;
        Options().m_bLogMoves = true;
    }
    ~TLogDirectory() {
        Options().m_bLogMoves = m_bOldLog;
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }
    TLogDirectory(const TLogDirectory&) = delete;
    TLogDirectory& operator=(const TLogDirectory&) = delete;
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_old, m_dir;
    bool m_bOldLog = false;
};

// The writers' hand-made line: "k7/8/1K6/8/8/8/8/7R w" as problem nId, searched in pass 2 by
// thread nThread, with White's Rh1-h2 made below the root.
struct THandMadeLine {
    // Before the problem, whose search data the engine makes.
    struct TEngineInstalled {
        TEngineInstalled() { InstallSearchEngine(); }
    } m_engine;
    TChessProblem m_problem;
    TRootHistory m_history;
    TChessboard* m_pWhite = nullptr;

    TChessboard& Root() { return *m_problem.GetPosition(); }
    TSearchThreadData& Data() { return *Root().m_pSearchData; }
};

void SetUpHandMadeLine(THandMadeLine& line, std::int32_t nId, std::int32_t nThread) {
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(line.m_problem, line.m_history, "k7/8/1K6/8/8/8/8/7R w - - 0 1", 2, sError))
        << sError;
    line.m_problem.m_nId = nId;
    TChessboard& root = line.Root();
    TSearchThreadData& data = line.Data();
    data.m_State.Reset(true);
    data.m_State.m_Plain.m_pRootNode = &root;
    data.m_State.m_Plain.m_nThreadNumber = nThread;
    root.m_ucSearchType = 2;
    line.m_pWhite = &PrepareChild(root);
    TMove m = MakeMove(7, 15);  // Rh1-h2
    ASSERT_TRUE(MakeWhiteMove(*line.m_pWhite, m));
}

TEST(MovesLogger, SmallTwoMoverMatchesTheGoldenFile) {
    TLogDirectory dir;
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    // 1.Qf2! (1...Kb1 2.O-O#): castling in the solution, every refutation of the tries logged.
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2, sError)) << sError;
    problem.m_nId = 7;
    TSolveRequest request;
    request.m_bAllSolutions = true;
    const TSolveOutcome outcome = SolveProblem(problem, request);
    ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    const std::filesystem::path log = dir.Dir() / "MovesLogger_problem7_thread0.log";
    ASSERT_TRUE(std::filesystem::exists(log));
    const std::vector<std::string> got = ReadLines(log);
    const std::filesystem::path golden = std::filesystem::path(TARNWICK_SOURCE_DIR) / "tests/engine/search/data/moves_log_mate2.golden";
    const std::vector<std::string> want = ReadLines(golden);
    if (want.empty()) std::filesystem::copy_file(log, std::filesystem::temp_directory_path() / "moves_log_mate2.log",
                                                 std::filesystem::copy_options::overwrite_existing);
    ASSERT_FALSE(want.empty()) << "no golden file " << golden;
    ASSERT_EQ(got.front(), "----------------------------------------------------");
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());

    // A second search of the same problem and thread appends after a new separator.
    const TSolveOutcome again = SolveProblem(problem, request);
    ASSERT_EQ(again.m_eCompletion, TSearchCompletion::Complete);
    const std::vector<std::string> both = ReadLines(log);
    ASSERT_EQ(both.size(), 2 * want.size());
    EXPECT_EQ(both[want.size()], want.front());
}

// The writers on hand-made nodes: the root writes nothing, a result before any move line writes
// nothing (no file yet), a probe or node check silences every writer, and the doubtful reasons.
TEST(MovesLogger, GateAndLineForms) {
    TLogDirectory dir;
    THandMadeLine line;
    ASSERT_NO_FATAL_FAILURE(SetUpHandMadeLine(line, 3, 5));
    TSearchThreadData& data = line.Data();
    TSearchStatePlain& td = data.m_State.m_Plain;
    TChessboard& white = *line.m_pWhite;
    const std::filesystem::path log = dir.Dir() / "MovesLogger_problem3_thread5.log";

    LogResult(line.Root(), 0);  // the root's depth wraps: nothing, and no file is opened
    LogResult(white, 0);  // no file yet
    EXPECT_FALSE(std::filesystem::exists(log));

    td.m_nQuickerMateNesting = 1;
    LogMove(white);
    EXPECT_FALSE(std::filesystem::exists(log));
    td.m_nQuickerMateNesting = 0;
    td.m_nSpecialHeuristicsCheckNesting = 1;
    LogMove(white);
    EXPECT_FALSE(std::filesystem::exists(log));
    td.m_nSpecialHeuristicsCheckNesting = 0;

    LogMove(white);
    TChessboard& black = PrepareChild(white);
    TMove r = MakeMove(56, 57);  // Ka8-b8
    ASSERT_NE(MakeBlackMove(black, r, 0), 0);
    LogMove(black);
    LogText(black, "Mate found (pos.in temp.reg.)");
    const std::int32_t aReasons[] = {-1, 0, -5, 0x80};
    for (std::int32_t n : aReasons) {
        td.m_nDoubtfulReason = n;
        LogResult(black, 0xFF);
    }
    LogResult(black, 1);
    LogResult(white, 0xFD);
    LogResult(white, 0xFC);
    LogResult(white, 7);
    td.m_ucRelaxStep = 1;
    white.m_ucSearchType = 1;
    LogMove(white);
    CloseMovesLogger(data);

    const std::string sName = std::string(GetSpecialHeuristicName(0x80));
    const std::vector<std::string> got = ReadLines(log);
    ASSERT_EQ(got.size(), 13u);
    EXPECT_EQ(got[0], "----------------------------------------------------");
    EXPECT_EQ(got[1].rfind("\t1.Rh1-h2 ", 0), 0u) << got[1];
    EXPECT_NE(got[1].find(" Pass 2"), std::string::npos) << got[1];
    EXPECT_EQ(got[2].rfind("\t\t1 ... Ka8-b8 ", 0), 0u) << got[2];
    EXPECT_EQ(got[3], "\t\tMate found (pos.in temp.reg.)");
    EXPECT_EQ(got[4], "\t\t1 ...doubtful (-1 (temp.reg.))");
    EXPECT_EQ(got[5], "\t\t1 ...doubtful (0 (temp.reg.))");
    EXPECT_EQ(got[6], "\t\t1 ...doubtful/impossible (-5)");
    EXPECT_EQ(got[7], "\t\t1 ...doubtful (" + sName + ")");
    EXPECT_EQ(got[8], "\t\t1 ...mate");
    EXPECT_EQ(got[9], "\t1.position repetition");
    EXPECT_EQ(got[10], "\t1.end of FindForcedMate depth");
    EXPECT_EQ(got[11], "\t1.result error");
    EXPECT_NE(got[12].find(" Pass 1b Heur=0 HeurParams=0 "), std::string::npos) << got[12];

    // A clone renumbered for a level thread writes its own file, which starts with the separator
    // and the hand-over line.
    ASSERT_TRUE(std::filesystem::exists(log));
    LogMove(white);  // reopens thread 5's file
    td.m_nThreadNumber = 6;
    LogMove(white);
    CloseMovesLogger(data);
    const std::vector<std::string> level = ReadLines(dir.Dir() / "MovesLogger_problem3_thread6.log");
    ASSERT_GE(level.size(), 3u);
    EXPECT_EQ(level[0], "----------------------------------------------------");
    EXPECT_EQ(level[1], "NextMultithreadingLevel analysis...");
}

// Two runs in one folder: while another run holds the log file, this run writes a file of its
// own beside it (its process id in the name), and the other run's file gets none of its lines.
TEST(MovesLogger, ASecondRunInTheFolderWritesALogOfItsOwn) {
    TLogDirectory dir;
    THandMadeLine line;
    ASSERT_NO_FATAL_FAILURE(SetUpHandMadeLine(line, 4, 2));
    const std::filesystem::path log = dir.Dir() / MovesLogFileName(4, 2);
    const std::filesystem::path own = dir.Dir() / ("MovesLogger_problem4_thread2_run" + std::to_string(::getpid()) + ".log");
    EXPECT_EQ(RunMovesLogFileName(MovesLogFileName(4, 2)), own.filename().string());
    // The other run: its file open and taken, as its logger takes it.
    platform::TFileWriter other;
    ASSERT_TRUE(other.Open(log, platform::TWriteMode::AppendLog));
    ASSERT_TRUE(other.TakeForThisRun());
    ASSERT_TRUE(other.Write("other run\n"));
    LogMove(*line.m_pWhite);
    CloseMovesLogger(line.Data());
    ASSERT_TRUE(other.Close());
    EXPECT_EQ(ReadLines(log), std::vector<std::string>{"other run"});
    const std::vector<std::string> got = ReadLines(own);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].rfind("\t1.Rh1-h2 ", 0), 0u) << got[1];
    // Once the other run let it go, the file is this run's again.
    LogMove(*line.m_pWhite);
    CloseMovesLogger(line.Data());
    EXPECT_EQ(ReadLines(log).size(), 3u);
    EXPECT_EQ(ReadLines(own).size(), 2u);
}

// Descriptors of this process open on the file.
int OpenDescriptorsOn(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path want = std::filesystem::weakly_canonical(file, ec);
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code ecLink;
        if (std::filesystem::read_symlink(entry.path(), ecLink) == want) ++n;
    }
    return n;
}

// A level thread's data, cloned from its spawner's and freed again three times: the clone's
// lines go to its parent's file until it has a number of its own, then to its own file, which is
// closed when the clone ends (no handle left behind), and the blocks of the three clones follow
// each other in the order they were written.
TEST(MovesLogger, ALevelThreadsFileIsClosedWhenItsThreadDataEnds) {
    TLogDirectory dir;
    THandMadeLine line;
    ASSERT_NO_FATAL_FAILURE(SetUpHandMadeLine(line, 4, 1));
    TSearchThreadData& data = line.Data();
    TChessboard& white = *line.m_pWhite;
    LogMove(white);
    const std::filesystem::path parentLog = dir.Dir() / "MovesLogger_problem4_thread1.log";
    const std::filesystem::path levelLog = dir.Dir() / "MovesLogger_problem4_thread2.log";
    ASSERT_EQ(OpenDescriptorsOn(parentLog), 1);

    for (int nCycle = 0; nCycle < 3; ++nCycle) {
        SCOPED_TRACE("cycle " + std::to_string(nCycle));
        TChessboard level{};
        CopyNodeWithSearchData(level, white);
        ASSERT_NE(level.m_pSearchData, nullptr);
        const std::string sBefore = "clone " + std::to_string(nCycle) + " before its number";
        LogText(level, sBefore.c_str());  // the parent's file, shared with the clone
        ThreadState(level).m_nThreadNumber = 2;
        LogMove(level);
        LogText(level, ("clone " + std::to_string(nCycle)).c_str());
        EXPECT_EQ(OpenDescriptorsOn(levelLog), 1);
        EXPECT_EQ(OpenDescriptorsOn(parentLog), 1) << "the clone opened its parent's file again";
        FreeSearchData(level);
        EXPECT_EQ(OpenDescriptorsOn(levelLog), 0) << "the level thread's file outlived its thread data";
        EXPECT_EQ(OpenDescriptorsOn(parentLog), 1) << "the clone's end closed its parent's file";
    }
    CloseMovesLogger(data);
    EXPECT_EQ(OpenDescriptorsOn(parentLog), 0);

    const std::vector<std::string> level = ReadLines(levelLog);
    ASSERT_EQ(level.size(), 12u);
    for (std::size_t nBlock = 0; nBlock < 3; ++nBlock) {
        EXPECT_EQ(level[4 * nBlock], "----------------------------------------------------");
        EXPECT_EQ(level[4 * nBlock + 1], "NextMultithreadingLevel analysis...");
        EXPECT_EQ(level[4 * nBlock + 2].rfind("\t1.Rh1-h2 ", 0), 0u) << level[4 * nBlock + 2];
        EXPECT_EQ(level[4 * nBlock + 3], "\tclone " + std::to_string(nBlock));
    }
    const std::vector<std::string> parent = ReadLines(parentLog);
    ASSERT_EQ(parent.size(), 5u);
    EXPECT_EQ(parent[0], "----------------------------------------------------");
    EXPECT_EQ(parent[1].rfind("\t1.Rh1-h2 ", 0), 0u) << parent[1];
    for (std::size_t n = 0; n < 3; ++n) EXPECT_EQ(parent[2 + n], "\tclone " + std::to_string(n) + " before its number");
}

}  // namespace
}  // namespace tarnwick
