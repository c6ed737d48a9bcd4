// A start's own parameters: the resumed analysis (its register file kept, the engine's first
// thread-count proposal taken without asking) and the scheduler levels a start-position run
// names, capped by the depth of its position.
#include "ui/model/run_start.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "model_fixture.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "ui/model/autosave.h"

namespace tarnwick::ui::test {
namespace {

// A problem a single thread is busy with far longer than the test looks at it.
constexpr const char* kLongPlacement = "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8";

class RunStartTest : public TModelTest {};

// The resumed run's first proposal is the one the interrupted run was asked about: it is not asked
// again, and never taken as a yes (a resumed run went on 8 threads the user had declined while the
// thread button said 4).
TEST(ThreadProposalAnswerTest, TheResumedRunsFirstProposalIsDeclinedWithoutAsking) {
    const struct {
        const char* m_szCase;
        bool m_bResumed;
        std::vector<bool> m_vAsked;   // whether each of three proposals in turn reaches the user
    } aRows[] = {
        {"a plain start asks every time", false, {true, true, true}},
        {"a resumed one keeps its threads at the first", true, {false, true, true}},
    };
    for (const auto& r : aRows) {
        for (const bool bUserAgrees : {false, true}) {
            int nAsked = 0;
            const auto fnAnswer = ThreadProposalAnswer(r.m_bResumed, [&](int) {
                ++nAsked;
                return bUserAgrees;
            });
            for (std::size_t i = 0; i < r.m_vAsked.size(); ++i) {
                const int nBefore = nAsked;
                const bool bTaken = fnAnswer(8);
                EXPECT_EQ(nAsked - nBefore, r.m_vAsked[i] ? 1 : 0) << r.m_szCase << ", proposal " << i;
                EXPECT_EQ(bTaken, r.m_vAsked[i] && bUserAgrees) << r.m_szCase << ", proposal " << i;
            }
        }
    }
}

// The resumed start keeps the register file the analysis was loaded from; the next start, a plain
// one, moves this process's set aside as every start does.
TEST_F(RunStartTest, OnlyTheResumingStartKeepsTheAutosaveFile) {
    Open(ProblemBlock(1, 2, "k7/8/1K6/8/8/8/8/7R"));
    const TAutoSavePaths paths = AutoSavePathsIn(m_dir);
    std::filesystem::create_directories(paths.m_folder);
    m_pModel->SetAutoSaveBase(m_dir);
    const auto WriteOwnSet = [&] {
        std::ofstream(paths.Register(), std::ios::binary) << "register";
        platform::WriteIniInt(paths.Ini(), L"AutoSave", L"ProcessId", int(platform::GetCurrentProcessId()));
    };
    WriteOwnSet();
    ASSERT_TRUE(m_pModel->StartSolving(TRunStart{.m_bResumesAnalysis = true}));
    EXPECT_TRUE(std::filesystem::exists(paths.Register())) << "kept by the resuming start";
    Finish();
    WriteOwnSet();
    m_pModel->TakeBackAllMoves();
    std::filesystem::remove(paths.Register().string() + ".BAK");
    ASSERT_TRUE(m_pModel->StartSolving(false));
    EXPECT_FALSE(std::filesystem::exists(paths.Register())) << "a plain start moves the set aside";
    EXPECT_TRUE(std::filesystem::exists(paths.Register().string() + ".BAK"));
    Finish();
}

// The levels the scheduler juggles, as the analysis settings name them while the start position is
// solved: the option's (5 by default) or the problem's own, as many as the depth leaves room for.
TEST_F(RunStartTest, TheSchedulerLevelsOfAStartAreCappedByItsDepth) {
    const struct {
        const char* m_szCase;
        const char* m_szHeader;
        const char* m_szScheduler;   // the settings' scheduler line
    } aRows[] = {
        {"#6: 11 plies leave no room", "1 #6", "* Scheduler is off\n"},
        {"#10: 19 plies leave two levels", "1 #10", "* Scheduler is on: moves from 2 to 3 are 'juggled' by scheduler\n"},
        {"#12: 23 plies leave four", "1 #12", "* Scheduler is on: moves from 2 to 5 are 'juggled' by scheduler\n"},
        {"the problem's own value within the cap", "1 #12 SchedulerLevels 1",
         "* Scheduler is on: moves from 2 to 2 are 'juggled' by scheduler\n"},
    };
    for (const auto& r : aRows) {
        Open(std::string("\n") + r.m_szHeader + "\n{\n\tFEN: " + kLongPlacement + "\n}\n");
        ASSERT_TRUE(m_pModel->StartSolving(false)) << r.m_szCase;
        const std::string sSettings = platform::WideToUtf8(m_pModel->AnalysisSettings());
        EXPECT_NE(sSettings.find(r.m_szScheduler), std::string::npos) << r.m_szCase << ":\n" << sSettings;
        m_pModel->StopSolving();
        Finish();
    }
}

// A brute-force start searches in safe mode, quick mode on or not, and its settings say so.
TEST_F(RunStartTest, ABruteForceStartSaysItsSafeMode) {
    Options().m_bQuickMode = true;
    Open(std::string("\n1 #6\n{\n\tFEN: ") + kLongPlacement + "\n}\n");
    const struct {
        const char* m_szCase;
        TBruteForceMode m_eBrute;
        const char* m_szLine;
    } aRows[] = {
        {"plain", TBruteForceMode::Off, "* Quick mode implicit heuristics is on"},
        {"brute force", TBruteForceMode::BruteForce, "* Safe mode is on"},
        {"hybrid", TBruteForceMode::Hybrid, "* Safe mode is on"},
    };
    for (const auto& r : aRows) {
        ASSERT_TRUE(m_pModel->StartSolving(TRunStart{.m_bAllSolutions = true, .m_eBrute = r.m_eBrute})) << r.m_szCase;
        const std::string sSettings = platform::WideToUtf8(m_pModel->AnalysisSettings());
        EXPECT_NE(sSettings.find(r.m_szLine), std::string::npos) << r.m_szCase << ":\n" << sSettings;
        m_pModel->StopSolving();
        Finish();
        m_pModel->TakeBackAllMoves();
    }
}

}  // namespace
}  // namespace tarnwick::ui::test
