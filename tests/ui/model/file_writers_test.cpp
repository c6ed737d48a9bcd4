// Every file the program writes on its own, against what may be at its name: a FIFO (the write
// ends at once and says so), a link to a file outside (the file is left as it was), a folder, and
// a full disk (a file-size limit with SIGXFSZ ignored). Each failure is said with the file's name,
// through the writer's own result or the failure reports the window shows in its status line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/make_move.h"
#include "core/scoring_helpers.h"
#include "engine/heuristics/relaxation/relaxation_log.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/run/moves_logger.h"
#include "model_fixture.h"
#include "platform/file_write.h"
#include "platform/log.h"
#include "platform/single_instance.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"
#include "solving/regression.h"
#include "tables/lz4_files.h"
#include "tables/table_files.h"
#include "ui/model/autosave.h"
#include "ui/model/launchers.h"
#include "ui/model/problem_search.h"
#include "ui/model/start_settings.h"
#include "ui/model/texts.h"
#include "ui/model/tmpreg_files.h"

namespace tarnwick::ui::test {
namespace {

namespace fs = std::filesystem;

void WriteFileText(const fs::path& path, const std::string& sText) { std::ofstream(path, std::ios::binary) << sText; }

std::string ReadFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a writer does when something is in the way at its name.
enum class TAtName : std::uint8_t {
    Refuses,          // the write fails and is said
    TakesNextName,    // the second instance's file: the next free number is taken
    // What is at the name goes, never written through: a file written whole under another name is
    // renamed over it, or a temporary's leftover is removed first. A folder is refused.
    Replaces,
};

struct TWriter {
    const char* m_szName;
    std::string m_sFile;   // in the working folder
    // Writes; returns the failure the writer itself returned ("" none).
    std::function<std::string(TChessProblem&, const fs::path& dir)> m_fnWrite;
    TAtName m_eAtName = TAtName::Refuses;
    bool m_bWritesData = true;   // false: a file that is only created (the lock)
};

std::string OneMoveLine(TChessProblem& problem) {
    TChessboard& root = *problem.GetPosition();
    const bool bAttached = root.m_pSearchData == nullptr;
    if (bAttached) AttachSearchData(root);
    TSearchThreadData& data = *root.m_pSearchData;
    data.m_State.Reset(true);
    data.m_State.m_Plain.m_pRootNode = &root;
    data.m_State.m_Plain.m_nThreadNumber = 5;
    TChessboard& white = PrepareChild(root);
    TMove m = MakeMove(7, 15);  // Rh1-h2
    if (!MakeWhiteMove(white, m)) {
        if (bAttached) FreeSearchData(root);
        return "the move was not made";
    }
    LogMove(white);
    LogResult(white, 0);
    CloseMovesLogger(data);
    if (bAttached) FreeSearchData(root);
    return {};
}

std::vector<TWriter> Writers() {
    return {
        {"program log", "zevudUDA.log",
         [](TChessProblem&, const fs::path& dir) {
             const platform::TScopedLogPath log(dir / "zevudUDA.log");
             platform::WriteLog("a line");
             return std::string();
         }},
        {"moves log", "MovesLogger_problem1_thread5.log", [](TChessProblem& p, const fs::path&) { return OneMoveLine(p); }},
        {"relaxation log", "TryRelaxSpecialHeuristics.log",
         [](TChessProblem& p, const fs::path& dir) {
             const bool bOld = Options().m_bTryRelaxSpecialHeuristicsLog;
             Options().m_bTryRelaxSpecialHeuristicsLog = true;
             SetRelaxationLogPath((dir / "TryRelaxSpecialHeuristics.log").string());
             LogRelaxationStep(*p.GetPosition(), true);
             SetRelaxationLogPath({});
             Options().m_bTryRelaxSpecialHeuristicsLog = bOld;
             return std::string();
         }},
        {"register info log", "registerInfo.log",
         [](TChessProblem& p, const fs::path& dir) {
             const fs::path old = GetRegisterInfoLogPath();
             SetRegisterInfoLogPath(dir / "registerInfo.log");
             RegisterSettings().m_bRegisterInfoLog = true;
             p.EnsureTempRegister()->LogRegisterInfo("a message", 1, 2);
             RegisterSettings().m_bRegisterInfoLog = false;
             SetRegisterInfoLogPath(old);
             return std::string();
         }},
        {"register load log", "TmpRegLoad.log",
         [](TChessProblem&, const fs::path& dir) {
             SetTmpRegLoadLogFolder(dir);
             TTmpRegLoadItem item{};
             item.m_nMate = 3;
             WriteTmpRegLoadLog(item);
             SetTmpRegLoadLogFolder({});
             return std::string();
         }},
        {"find: problems log", "SearchProblems.log",
         [](TChessProblem&, const fs::path& dir) {
             TSearchHooks hooks;
             hooks.m_logFolder = dir;
             (void)SearchProblems(OpenCollection().Problems(), TFindCriteria{}, hooks, kLanguageEnglish);
             return std::string();
         }},
        {"find: heuristics log", "SearchHeuristics.log",
         [](TChessProblem&, const fs::path& dir) {
             TSearchHooks hooks;
             hooks.m_logFolder = dir;
             TFindCriteria c;
             c.m_nHeuristicMask = 1;
             hooks.m_fnDetect = [](TChessProblem&) { return 0u; };
             (void)SearchProblems(OpenCollection().Problems(), c, hooks, kLanguageEnglish);
             return std::string();
         }},
        {"probe tree dump", "probe.log",
         [](TChessProblem&, const fs::path& dir) {
             TProbeTreeNode tree;
             tree.AddChild(MakeMove(7, 15));
             (void)tree.WriteToFile((dir / "probe.log").string());
             return std::string();
         }},
        {"regression log", "RegressionTest.log",
         [](TChessProblem&, const fs::path& dir) {
             RotateRegressionLog(dir / "no such log");
             (void)AppendRegressionLog(dir / "RegressionTest.log", "Test #1 M0 ok.\n");
             return RegressionLogFailure(dir / "RegressionTest.log");
         }},
        {"autosave problem", "AutoSave.cp",
         [](TChessProblem& p, const fs::path& dir) {
             TAutoSavePaths paths{dir};
             (void)WriteAutoSaveSet(p, paths);
             return std::string();
         },
         TAtName::Replaces},
        {"lz4 progress log", "copy.lz4.log",
         [](TChessProblem&, const fs::path& dir) {
             std::istringstream in(std::string(1000, 'v'));
             (void)tables::WriteBucketedPackedFile(dir / "copy.lz4", in, 1000, 0);
             return std::string();
         }},
        {"lz4 file", "packed.lz4",
         [](TChessProblem&, const fs::path& dir) {
             const std::vector<std::uint8_t> a(4096, 7);
             // The callers word the failure: the file and the reason.
             return tables::PackToLZ4eFile(a, dir / "packed.lz4")
                        ? std::string()
                        : platform::WriteFailureText(dir / "packed.lz4", std::strerror(errno));
         }},
        {"single-instance lock", "TarnwickSingleInstance-" + std::to_string(::getuid()) + ".lock",
         [](TChessProblem&, const fs::path& dir) {
             bool bSecond = false;
             const int fd = platform::OpenSingleInstanceLock(dir, "TarnwickSingleInstance", bSecond);
             if (fd >= 0) ::close(fd);
             return std::string();
         },
         TAtName::Refuses, false},
        {"second instance's file", "tmp/1_1.cp",
         [](TChessProblem&, const fs::path& dir) {
             const fs::path file = WriteTempProblemFile(dir, "1_", L"1 #2\n", false);
             return file.empty() ? std::string("no file") : std::string();
         },
         TAtName::TakesNextName},
        {"table temporary", "R.precalc.tmp" + std::to_string(::getpid()),
         [](TChessProblem&, const fs::path& dir) {
             const std::uint8_t a[4] = {1, 2, 3, 4};
             std::string sError;
             (void)tables::WriteFileAtomically(dir / "R.precalc", a, sizeof a, sError);
             return sError;
         },
         TAtName::Replaces},
    };
}

enum class THazard : std::uint8_t { Fifo, LinkOutside, Folder, FullDisk };

class FileWritersTest : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        Open(ProblemBlock(1, 2, "k7/8/1K6/8/8/8/8/7R"));
        m_old = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(m_old);
        platform::ForgetReportedWriteFailures();
        TModelTest::TearDown();
    }

    // Runs one writer in a folder of its own with the hazard at its name; what was said.
    std::string Run(const TWriter& w, THazard eHazard, const fs::path& dir) {
        fs::create_directories(dir / fs::path(w.m_sFile).parent_path());
        fs::current_path(dir);
        const fs::path at = dir / w.m_sFile;
        switch (eHazard) {
        case THazard::Fifo: EXPECT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
        case THazard::LinkOutside: fs::create_symlink(m_dir / "outside.txt", at); break;
        case THazard::Folder: fs::create_directory(at); break;
        case THazard::FullDisk: break;
        }
        platform::ForgetReportedWriteFailures();
        (void)platform::TakeWriteFailures();
        std::string sSaid;
        if (eHazard == THazard::FullDisk) {
            // Nothing more may be written to any file: as a disk with no room left.
            const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
            rlimit old{};
            ::getrlimit(RLIMIT_FSIZE, &old);
            const rlimit none{0, old.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &none);
            sSaid = w.m_fnWrite(*CurrentProblem(), dir);
            ::setrlimit(RLIMIT_FSIZE, &old);
            ::signal(SIGXFSZ, oldSignal);
        } else {
            sSaid = w.m_fnWrite(*CurrentProblem(), dir);
        }
        for (const std::string& s : platform::TakeWriteFailures()) sSaid += "\n" + s;
        fs::current_path(m_old);
        return sSaid;
    }
    fs::path m_old;
};

TEST_F(FileWritersTest, NothingAtAWritersNameIsFollowedWaitedOnOrLeftUnsaid) {
    const std::pair<THazard, const char*> aHazards[] = {
        {THazard::Fifo, "a FIFO"}, {THazard::LinkOutside, "a link to a file outside"},
        {THazard::Folder, "a folder"}, {THazard::FullDisk, "a full disk"}};
    WriteFileText(m_dir / "outside.txt", "kept\n");
    int nCase = 0;
    for (const TWriter& w : Writers()) {
        for (const auto& [eHazard, szHazard] : aHazards) {
            SCOPED_TRACE(std::string(w.m_szName) + " with " + szHazard);
            if (eHazard == THazard::FullDisk && !w.m_bWritesData) continue;
            const fs::path dir = m_dir / ("case" + std::to_string(nCase++));
            const std::string sSaid = Run(w, eHazard, dir);
            EXPECT_EQ(ReadFileText(m_dir / "outside.txt"), "kept\n") << "written through the link";
            const fs::path at = dir / w.m_sFile;
            if (eHazard == THazard::FullDisk) {
                EXPECT_FALSE(sSaid.empty()) << "a write the disk refused went unsaid";
                continue;
            }
            switch (w.m_eAtName) {
            case TAtName::Refuses:
                EXPECT_NE(sSaid.find(at.filename().string()), std::string::npos) << "not said: " << sSaid;
                break;
            case TAtName::TakesNextName:
                EXPECT_TRUE(sSaid.empty()) << sSaid;
                EXPECT_TRUE(fs::is_regular_file(dir / "tmp/1_2.cp"));
                break;
            case TAtName::Replaces:
                EXPECT_EQ(sSaid.empty(), eHazard != THazard::Folder) << sSaid;
                break;
            }
            // What was planted stays what it was, unless the writer replaces it.
            if (w.m_eAtName != TAtName::Replaces || eHazard == THazard::Folder) {
                const fs::file_type ePlanted = eHazard == THazard::Fifo          ? fs::file_type::fifo
                                               : eHazard == THazard::LinkOutside ? fs::file_type::symlink
                                                                                 : fs::file_type::directory;
                EXPECT_EQ(fs::symlink_status(at).type(), ePlanted);
            }
        }
    }
}

// The second instance's file with a dangling link at the first name: the link's target is never
// made, the file goes under the next number and is the instance's own.
TEST_F(FileWritersTest, TheSecondInstancesFileIsNeverMadeThroughADanglingLink) {
    fs::create_directories(m_dir / "tmp");
    fs::create_symlink(m_dir / "planted.cp", m_dir / "tmp/2_1.cp");
    const fs::path file = WriteTempProblemFile(m_dir, "2_", L"1 #2\n", false);
    EXPECT_EQ(file, m_dir / "tmp/2_2.cp");
    EXPECT_FALSE(fs::exists(m_dir / "planted.cp"));
    EXPECT_EQ(ReadFileText(file), "UTF-8\n\n1 #2\n");
}

// A log the user turned on that cannot be written is said in the window's status line.
TEST_F(FileWritersTest, TheWindowSaysALogItCouldNotWrite) {
    fs::create_directory(m_dir / "TmpRegLoad.log");
    platform::ForgetReportedWriteFailures();
    SetTmpRegLoadLogFolder(m_dir);
    WriteTmpRegLoadLog(TTmpRegLoadItem{});
    WriteTmpRegLoadLog(TTmpRegLoadItem{});
    SetTmpRegLoadLogFolder({});
    m_pModel->SayWriteFailures();
    EXPECT_EQ(platform::WideToUtf8(m_pModel->StatusText()),
              "Cannot write " + (m_dir / "TmpRegLoad.log").string() + ": it is a folder, not a file");
    // Said once: a later call shows nothing new.
    m_pModel->SetStatusText(L"other");
    m_pModel->SayWriteFailures();
    EXPECT_EQ(m_pModel->StatusText(), L"other");
}

// A program log that cannot be written is said at the start also when the start shows a box
// (its file did not open): the note that came up while the box was open follows the start's own
// status line, which replaced what the box's wait had shown.
TEST_F(FileWritersTest, TheStartSaysItsLogCouldNotBeWrittenAfterAnErrorBox) {
    fs::create_directory(m_dir / "program.log");
    platform::ForgetReportedWriteFailures();
    const platform::TScopedLogPath log(m_dir / "program.log");
    platform::WriteLog("Program opened (test)");
    // The window's one-second timer runs while the box waits for its answer.
    m_pPrompt->SetSink([this](std::wstring_view) { m_pModel->SayWriteFailures(); });
    (void)m_pModel->OpenAtStart(platform::Utf8ToWide((m_dir / "no such folder" / "problems.cp").string()), false);
    m_pPrompt->SetSink(nullptr);
    ASSERT_FALSE(m_pPrompt->History().empty()) << "the start showed no box";
    const std::string sStatus = platform::WideToUtf8(m_pModel->StatusText());
    EXPECT_NE(sStatus.find("Cannot write " + (m_dir / "program.log").string() + ": it is a folder, not a file"),
              std::string::npos)
        << sStatus;
}

// The same with a box before the open: a notice of the options file (or the second instance's
// warning) waits for its answer while the window's timer runs, and the start's status line that
// follows still ends with the note.
TEST_F(FileWritersTest, TheStartSaysItsLogCouldNotBeWrittenAfterANoticeBeforeTheOpen) {
    fs::create_directory(m_dir / "program.log");
    platform::ForgetReportedWriteFailures();
    const platform::TScopedLogPath log(m_dir / "program.log");
    platform::WriteLog("Program opened (test)");
    const fs::path file = m_dir / "problems.cp";
    std::ofstream(file) << "1 #1\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n";
    m_pModel->HoldWriteFailuresForStart();
    m_pPrompt->SetSink([this](std::wstring_view) { m_pModel->SayWriteFailures(); });
    ShowHeldNotices({{L"Unrecognizable value", L"Warning", platform::TPromptButtons::Ok, platform::TPromptIcon::Warning}});
    m_pPrompt->SetSink(nullptr);
    (void)m_pModel->OpenAtStart(platform::Utf8ToWide(file.string()), false);
    const std::string sStatus = platform::WideToUtf8(m_pModel->StatusText());
    EXPECT_NE(sStatus.find("problems in this file: 1"), std::string::npos) << sStatus;
    EXPECT_NE(sStatus.find("Cannot write " + (m_dir / "program.log").string() + ": it is a folder, not a file"),
              std::string::npos)
        << sStatus;
}

// The results of a regression run are promised in its log: a log that could not be written is
// said in the summary, with the file and the reason.
TEST_F(FileWritersTest, ARegressionsSummarySaysItsLogWasNotWritten) {
    const fs::path log = m_dir / "no such folder" / "RegressionTest.log";
    m_pModel->SetRegressionLogPath(log);
    Open("1 #1 { FEN: k7/8/1K6/8/8/8/8/7R Answer: Rh1-h8 }\n");
    m_pPrompt->Script({platform::TPromptAnswer::No});   // no mirrored passes
    ASSERT_TRUE(m_pModel->StartRegressionRun(false));
    for (int i = 0; i < 60000 && m_pModel->IsRegressionRunActive(); ++i) {
        if (m_pModel->SolveState() == TSolveState::Idle)
            m_pModel->OnSolveFinished();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(m_pModel->IsRegressionRunActive());
    EXPECT_EQ(platform::WideToUtf8(m_pModel->StatusText()),
              platform::WideToUtf8(Text(TText::RegressionFinished)) + ": 1 passed, 0 failed. Cannot write " +
                  log.string() + ": No such file or directory");
}

}  // namespace
}  // namespace tarnwick::ui::test
