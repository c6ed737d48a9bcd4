// One options file, read by the window's start and by the command line's start in turn: every key
// the temporary register, the autosave, the logs and the tables read comes out the same in both,
// seen where it acts (a register made after the start, an autosave that falls due, a clean-up's
// log line, or the value the readers take at the moment they act).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <optional>
#include <string>

#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/utf16_text.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"
#include "tools/cli_settings.h"
#include "ui/model/start_settings.h"

namespace tarnwick::ui::test {
namespace {

namespace fs = std::filesystem;

// The settings as a fresh process has them, so that the second program's start reads the file
// anew rather than finding the first one's values.
void ResetSettings() {
    Options() = TOptions{};
    const TRegisterSettings d;
    TRegisterSettings& r = RegisterSettings();
    r.m_nTempRegMemoryLimitMB.store(d.m_nTempRegMemoryLimitMB.load());
    r.m_bCheckTempRegCoherency.store(d.m_bCheckTempRegCoherency.load());
    r.m_nAutoSaveMinutes.store(d.m_nAutoSaveMinutes.load());
    r.m_nAutoSaveMB.store(d.m_nAutoSaveMB.load());
    r.m_bRegisterInfoLog.store(d.m_bRegisterInfoLog.load());
}

// A mate in 5 whose search fills its register (nine plies).
constexpr const char* kFillingFen = "k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1";

class SettingsBothPrograms : public ::testing::Test {
public:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tarnwick_settings_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SetOptionsFilePath(m_dir / "options.ini");
        InstallSearchEngine();
    }
    void TearDown() override {
        SetRegisterAutoSaveFolder({});
        SetRegisterInfoLogPath("registerInfo.log");
        SetOptionsFilePath({});
        platform::SetPrompt(nullptr);
        ResetSettings();
        fs::remove_all(m_dir);
    }
    // A problem solved once, so that its register holds results, and then solving "for longer
    // than" any interval of minutes: its register's clean-up acts as during a long run.
    void CleanUpAsInALongRun(const fs::path& autosaveFolder) {
        SetRegisterAutoSaveFolder(autosaveFolder);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, kFillingFen, 5, sError)) << sError;
        ASSERT_EQ(SolveProblem(problem, TSolveRequest{}).m_eCompletion, TSearchCompletion::Complete);
        TAggregatedTemporaryChessboardRegister* pRegister = problem.GetTempRegister();
        ASSERT_NE(pRegister, nullptr);
        problem.Run().m_bSolving.store(1);
        problem.Run().m_nStartTick = platform::GetTickCount64() - 2 * 60'000;
        pRegister->EmptySomeDataWhenRegisterFull(false);
        problem.Run().m_bSolving.store(0);
        SetRegisterAutoSaveFolder({});
    }

    fs::path m_dir;
};

TEST_F(SettingsBothPrograms, EveryKeyTheRegistersLogsAndTablesReadActsAlikeInBoth) {
    using TSeen = std::function<std::string(SettingsBothPrograms&, const fs::path& where)>;
    auto Flag = [](bool b) { return std::string(b ? "1" : "0"); };
    // Whether a clean-up during a long run wrote the autosave set, or the register's log.
    const TSeen autoSaveWritten = [](SettingsBothPrograms& t, const fs::path& where) {
        t.CleanUpAsInALongRun(where / "saved");
        return std::string(fs::exists(where / "saved" / "AutoSave.tmpReg") ? "written" : "none");
    };
    const TSeen infoLogWritten = [](SettingsBothPrograms& t, const fs::path& where) {
        SetRegisterInfoLogPath(where / "registerInfo.log");
        t.CleanUpAsInALongRun({});
        return std::string(fs::exists(where / "registerInfo.log") ? "written" : "none");
    };
    const struct {
        const char* m_szLines;    // of section [chess]
        const char* m_szWhere;    // what reads it
        TSeen m_fnSeen;
        std::string m_sExpected;  // empty: computed by m_fnExpected
        std::function<std::string()> m_fnExpected;
    } aRows[] = {
        {"MaxMemRatioForTempReg=1", "the budget of a register made after the start",
         [](SettingsBothPrograms&, const fs::path&) {
             TChessProblem problem;
             TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
             return pRegister ? std::to_string(pRegister->MaxElements()) : std::string("no register");
         },
         "",
         [] {
             const std::uint64_t nPhysical = RegisterPhysicalMemory();
             return std::to_string(ComputeRegisterBudget(nPhysical, ComputeTempRegMemoryLimitMB(nPhysical, 1)).m_nMaxElements);
         }},
        {"MaxMemRatioForTempReg=1", "the limit a run shares among the registers of its problems",
         [](SettingsBothPrograms&, const fs::path&) { return std::to_string(RegisterSettings().m_nTempRegMemoryLimitMB.load()); },
         "", [] { return std::to_string(ComputeTempRegMemoryLimitMB(RegisterPhysicalMemory(), 1)); }},
        {"AutoSaveMinutes=1", "the autosave, due after a minute of solving",
         autoSaveWritten,
         "written", nullptr},
        {"AutoSaveMinutes=0", "the autosave, switched off",
         autoSaveWritten,
         "none", nullptr},
        {"AutoSaveMB=0\nAutoSaveMinutes=1", "the autosave, of no size",
         autoSaveWritten,
         "none", nullptr},
        {"AutoSaveMB=17", "the size the autosave writes at most",
         [](SettingsBothPrograms&, const fs::path&) { return std::to_string(RegisterSettings().m_nAutoSaveMB.load()); }, "17",
         nullptr},
        {"RegisterInfoLog=1", "the register's clean-up log",
         infoLogWritten,
         "written", nullptr},
        {"RegisterInfoLog=0", "the register's clean-up log, off",
         infoLogWritten,
         "none", nullptr},
        {"CheckTempRegCoherency=0", "the register's coherency check",
         [Flag](SettingsBothPrograms&, const fs::path&) { return Flag(RegisterSettings().m_bCheckTempRegCoherency.load()); },
         "0", nullptr},
        {"LogMoves=1", "the moves log of the searches",
         [Flag](SettingsBothPrograms&, const fs::path&) { return Flag(Options().m_bLogMoves); }, "1", nullptr},
        {"TryRelaxSpecialHeuristicsLog=1", "the relaxation log",
         [Flag](SettingsBothPrograms&, const fs::path&) { return Flag(Options().m_bTryRelaxSpecialHeuristicsLog); }, "1",
         nullptr},
        {"LogToFileTmpRegLoad=1", "the log of register files loaded",
         [Flag](SettingsBothPrograms&, const fs::path&) { return Flag(Options().m_bLogToFileTmpRegLoad); }, "1", nullptr},
        {"MaxMemRatioForPrecalculatedData=7", "the tables' memory budget",
         [](SettingsBothPrograms&, const fs::path&) {
             return std::to_string(Options().m_nMaxMemRatioForPrecalculatedData) + " " +
                    std::to_string(Options().m_nPrecalculatedDataBudget);
         },
         "", [] { return "7 " + std::to_string(7 * RegisterPhysicalMemory() / 100); }},
        {"UseDataPackedForRandomAccess=1\nAskForGlobalRegisterRecompression=2", "the tables' packing, the question lowered to it",
         [](SettingsBothPrograms&, const fs::path&) {
             return std::to_string(Options().m_nUseDataPackedForRandomAccess) + " " +
                    std::to_string(Options().m_nAskForGlobalRegisterRecompression);
         },
         "1 1", nullptr},
        {"GlobalRegisterForceDiskAccess=0", "the tables' reading from disk",
         [Flag](SettingsBothPrograms&, const fs::path&) { return Flag(Options().m_bGlobalRegisterForceDiskAccess); }, "0",
         nullptr},
        {"AskIfSaveAfterDecompressAllToMem=1", "the tables' save question",
         [Flag](SettingsBothPrograms&, const fs::path&) { return Flag(Options().m_bAskIfSaveAfterDecompressAllToMem); }, "1",
         nullptr},
        {"PrecalcPath=/srv/tables", "the tables' second folder",
         [](SettingsBothPrograms&, const fs::path&) { return platform::WideToUtf8(Options().m_sPrecalcPath); },
         "/srv/tables", nullptr},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(std::string(r.m_szLines) + ": " + r.m_szWhere);
        std::ofstream(m_dir / "options.ini", std::ios::trunc) << "[chess]\n" << r.m_szLines << "\n";
        const std::string sExpected = r.m_fnExpected ? r.m_fnExpected() : r.m_sExpected;

        ResetSettings();
        fs::remove_all(m_dir / "window");
        fs::create_directories(m_dir / "window");
        (void)ReadSettingsAtStart();
        EXPECT_EQ(r.m_fnSeen(*this, m_dir / "window"), sExpected) << "the window";

        ResetSettings();
        fs::remove_all(m_dir / "cli");
        fs::create_directories(m_dir / "cli");
        (void)cli::LoadDriverSettings(std::nullopt);
        EXPECT_EQ(r.m_fnSeen(*this, m_dir / "cli"), sExpected) << "the command line";
    }
}

// The notices the reading gives wait for the window: none is answered by nobody, each comes back
// in the user's language, in the order the file gave them.
TEST_F(SettingsBothPrograms, TheWindowsStartHoldsTheReadingsNotices) {
    auto pPrompt = std::make_shared<platform::THeadlessPrompt>();
    pPrompt->SetSink(nullptr);
    platform::SetPrompt(pPrompt);
    std::ofstream(m_dir / "options.ini") << "[chess]\nLanguageId=0\nUseDataPackedForRandomAccess=1\n"
                                            "AskForGlobalRegisterRecompression=2\nLogMoves=1\n";
    const std::vector<THeldNotice> vHeld = ReadSettingsAtStart();
    EXPECT_TRUE(pPrompt->History().empty()) << "asked before the window could show it";
    ASSERT_EQ(vHeld.size(), 2u);
    EXPECT_EQ(vHeld[0].m_sCaption, L"Ostrze\u017cenie");
    // Each names its line and the value that holds.
    EXPECT_EQ(vHeld[0].m_sText, L"options.ini, wiersz 4: Warto\u015b\u0107 parametru AskForGlobalRegisterRecompression (2) "
                                L"nie powinna by\u0107 wi\u0119ksza ni\u017c UseDataPackedForRandomAccess (1): u\u017cyto 1.");
    EXPECT_TRUE(vHeld[1].m_sText.starts_with(L"options.ini, wiersz 5: Program zosta\u0142 otwarty z opcj\u0105 zapisu pe\u0142nego "
                                             L"loga analizy (LogMoves=1)"))
        << platform::WideToUtf8(vHeld[1].m_sText);
    ShowHeldNotices(vHeld);
    const auto vShown = pPrompt->History();
    ASSERT_EQ(vShown.size(), 2u);
    EXPECT_EQ(vShown[1].m_sText, vHeld[1].m_sText);
    EXPECT_EQ(vShown[1].m_eIcon, platform::TPromptIcon::Information);
}

// An options.ini an editor saved as "Unicode" (UTF-16 with its mark, either byte order) is read by
// both starts as a UTF-8 one, without a word (the command line said that a zero byte made it no
// options file and then warned of each line; the window showed four boxes, and every key was
// dropped). Without the mark its zero bytes make it no options file: said once in each, the
// defaults used.
TEST_F(SettingsBothPrograms, AUtf16FileIsReadByBothAndAZeroByteIsSaidOnce) {
    auto pPrompt = std::make_shared<platform::THeadlessPrompt>();
    pPrompt->SetSink(nullptr);
    const std::string sText = "; zada\xC5\x84\r\n[chess]\r\nTHREADS=3\r\nAutoSaveMB=17\r\nLogMoves=0\r\n";
    struct TStart {
        std::vector<std::wstring> m_vWindow;  // the held notices of the window's start
        std::string m_sCliErr;                // the command line's standard error
        int m_nWindowAutoSaveMB = 0, m_nCliAutoSaveMB = 0;
        std::optional<int> m_onCliThreads;
    };
    const auto Start = [&](const std::string& sBytes) {
        std::ofstream(m_dir / "options.ini", std::ios::binary | std::ios::trunc) << sBytes;
        TStart start;
        ResetSettings();
        platform::SetPrompt(pPrompt);
        for (const THeldNotice& n : ReadSettingsAtStart()) start.m_vWindow.push_back(n.m_sText);
        start.m_nWindowAutoSaveMB = Options().m_nAutoSaveMB;
        ResetSettings();
        std::ostringstream err;
        std::streambuf* pOld = std::cerr.rdbuf(err.rdbuf());
        start.m_onCliThreads = cli::LoadDriverSettings(std::nullopt).m_onThreads;
        std::cerr.rdbuf(pOld);
        start.m_sCliErr = err.str();
        start.m_nCliAutoSaveMB = Options().m_nAutoSaveMB;
        return start;
    };
    for (const bool bLittle : {true, false}) {
        SCOPED_TRACE(bLittle ? "little-endian" : "big-endian");
        const TStart start = Start((bLittle ? "\xFF\xFE" : "\xFE\xFF") + *platform::Utf8ToUtf16(sText, bLittle));
        EXPECT_TRUE(start.m_vWindow.empty()) << platform::WideToUtf8(start.m_vWindow.front());
        EXPECT_EQ(start.m_nWindowAutoSaveMB, 17);
        EXPECT_EQ(start.m_sCliErr, "");
        EXPECT_EQ(start.m_nCliAutoSaveMB, 17);
        EXPECT_EQ(start.m_onCliThreads, 3);
    }
    const TStart start = Start(*platform::Utf8ToUtf16(sText, true));
    ASSERT_EQ(start.m_vWindow.size(), 1u);
    EXPECT_EQ(start.m_vWindow.front(),
              L"The file options.ini cannot be read (it holds a zero byte: it is no options file): the defaults are used.");
    EXPECT_EQ(start.m_nWindowAutoSaveMB, TOptions{}.m_nAutoSaveMB);
    EXPECT_EQ(start.m_sCliErr, "tarnwick-cli: warning: options file '" + (m_dir / "options.ini").string() +
                                   "' cannot be read (it holds a zero byte: it is no options file): the defaults are used\n");
    EXPECT_EQ(start.m_nCliAutoSaveMB, TOptions{}.m_nAutoSaveMB);
    EXPECT_EQ(start.m_onCliThreads, std::nullopt);
}

}  // namespace
}  // namespace tarnwick::ui::test
