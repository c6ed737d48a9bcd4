// The autosave set: its texts, the backup rule, the owner test and the recovery at start.
#include "ui/model/autosave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "model_fixture.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "platform/threads.h"
#include "registers/temporary/temporary_register.h"
#include "registers/temporary/tmpreg_file.h"

namespace tarnwick::ui::test {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AutoSaveTest : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        m_paths = AutoSavePathsIn(m_dir);
        std::filesystem::create_directories(m_paths.m_folder);
        Open(ProblemBlock(1, 3, "k7/8/8/8/8/8/8/K6R", "Long one"));
    }
    TAutoSavePaths m_paths;
};

TEST_F(AutoSaveTest, ProblemFileCarriesOnlyTheWordTheReaderAccepts) {
    TChessProblem& p = *CurrentProblem();
    const struct {
        const char* m_szName;
        std::uint32_t m_nOptions;
        const char* m_szFirstLine;
        int m_nBruteForce, m_nAllSolutions;
    } aRows[] = {
        {"plain", 0, "1 #3 ", 0, 0},
        {"all solutions", OPT_ALLSOLUTIONS, "1 #3 AllSolutions", 0, 1},
        {"brute force", OPT_BRUTEFORCE, "1 #3 AllSolutions", 1, 1},
        {"hybrid brute force", OPT_HYBRIDBRUTEFORCE, "1 #3 ", 1, 0},
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_szName);
        p.m_nOptions = row.m_nOptions;
        ASSERT_TRUE(WriteAutoSaveSet(p, m_paths));
        EXPECT_EQ(ReadAll(m_paths.Problem()), std::string(row.m_szFirstLine) + "\n{  FEN: k7/8/8/8/8/8/8/K6R\n}\n");
        EXPECT_EQ(platform::ReadIniInt(m_paths.Ini(), L"AutoSave", L"BruteForce", -1), row.m_nBruteForce);
        EXPECT_EQ(platform::ReadIniInt(m_paths.Ini(), L"AutoSave", L"AllSolutions", -1), row.m_nAllSolutions);
        EXPECT_EQ(platform::ReadIniInt(m_paths.Ini(), L"AutoSave", L"Stipulation", -1), 3);
        EXPECT_EQ(platform::ReadIniString(m_paths.Ini(), L"AutoSave", L"FEN"), L"k7/8/8/8/8/8/8/K6R");
        EXPECT_EQ(platform::ReadIniString(m_paths.Ini(), L"AutoSave", L"Description"), L"Long one");
        EXPECT_EQ(platform::ReadIniInt(m_paths.Ini(), L"AutoSave", L"ProcessId", -1), int(platform::GetCurrentProcessId()));
        // The problem file reads back.
        TProblemMap map;
        EXPECT_NO_THROW(ReadProblemText(ReadAll(m_paths.Problem()), map));
        ASSERT_EQ(map.size(), 1u);
    }
}

TEST_F(AutoSaveTest, BackupMovesOnlyThisProcesssRegister) {
    std::ofstream(m_paths.Register()) << "register";
    std::ofstream(m_paths.Backup()) << "older";
    platform::WriteIniInt(m_paths.Ini(), L"AutoSave", L"ProcessId", int(platform::GetCurrentProcessId()) + 1);
    EXPECT_FALSE(BackupAutoSave(m_paths, true));
    EXPECT_EQ(ReadAll(m_paths.Register()), "register");
    platform::WriteIniInt(m_paths.Ini(), L"AutoSave", L"ProcessId", int(platform::GetCurrentProcessId()));
    EXPECT_TRUE(BackupAutoSave(m_paths, true));
    EXPECT_FALSE(std::filesystem::exists(m_paths.Register()));
    EXPECT_EQ(ReadAll(m_paths.Backup()), "register");
    EXPECT_FALSE(BackupAutoSave(m_paths, false)) << "nothing left to move";
}

TEST_F(AutoSaveTest, OnlyALivingWriterOfTheSameProgramKeepsTheSet) {
    // A child that has ended, this process, another program and a running copy of the program
    // the ini names.
    const std::uint32_t nEnded = platform::StartProcess("/bin/true", {});
    ASSERT_NE(nEnded, 0u);
    for (int i = 0; i < 500 && platform::IsProcessAlive(nEnded); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::uint32_t nSleeper = platform::StartProcess("/bin/sleep", {"30"});
    ASSERT_NE(nSleeper, 0u);
    std::wstring sSleepProgram;
    for (int i = 0; i < 500 && sSleepProgram.find(L"sleep") == std::wstring::npos; ++i) {
        sSleepProgram = platform::GetProcessModuleName(nSleeper).wstring();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::wstring sThisProgram = platform::GetProcessModuleName(platform::GetCurrentProcessId()).wstring();
    std::ofstream(m_paths.Register()) << "register";
    const struct {
        const char* m_szName;
        std::uint32_t m_nId;
        std::wstring m_sProgram;
        bool m_bProblemFile;
        TRecoveryOffer m_eOffer;
    } aRows[] = {
        {"dead writer", nEnded, sThisProgram, true, TRecoveryOffer::Question},
        {"this process (an id used again)", platform::GetCurrentProcessId(), sThisProgram, true, TRecoveryOffer::Question},
        {"id now of another program", nSleeper, sThisProgram, true, TRecoveryOffer::Question},
        {"a running copy", nSleeper, sSleepProgram, true, TRecoveryOffer::None},
        {"dead writer, no problem file", nEnded, sThisProgram, false, TRecoveryOffer::Information},
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_szName);
        platform::WriteIniInt(m_paths.Ini(), L"AutoSave", L"ProcessId", int(row.m_nId));
        platform::WriteIniString(m_paths.Ini(), L"AutoSave", L"ProcessFileName", row.m_sProgram);
        std::error_code ec;
        if (row.m_bProblemFile)
            std::ofstream(m_paths.Problem()) << "1 #3 \n{  FEN: k7/8/8/8/8/8/8/K6R\n}\n";
        else
            std::filesystem::remove(m_paths.Problem(), ec);
        EXPECT_EQ(CheckInterruptedAnalysis(m_paths), row.m_eOffer);
    }
    ::kill(pid_t(nSleeper), SIGTERM);
}

TEST_F(AutoSaveTest, ABruteForceRunResumesAsBruteForceWithItsRegister) {
    TChessProblem& p = *CurrentProblem();
    p.m_nOptions |= OPT_BRUTEFORCE;
    TAggregatedTemporaryChessboardRegister* pRegister = p.EnsureTempRegister();
    ASSERT_NE(pRegister, nullptr);
    ASSERT_NE(SaveTempRegisterToFile(*pRegister, p.m_nPlies, m_paths.Register(), false, true, 64), 0);
    ASSERT_TRUE(WriteAutoSaveSet(p, m_paths));
    // The writer is gone (an id no process has).
    platform::WriteIniInt(m_paths.Ini(), L"AutoSave", L"ProcessId", 0x3FFFFFF0);

    m_pModel->SetAutoSaveBase(m_dir);
    m_pPrompt->Script({platform::TPromptAnswer::Yes});
    const std::wstring sOther = platform::Utf8ToWide((m_dir / "test.cp").string());
    ASSERT_TRUE(m_pModel->OpenAtStart(sOther, true));
    EXPECT_TRUE(m_pPrompt->History().back().m_sText.ends_with(L"Do you want to use it automatically and resume interrupted analysis?"));
    const TChessProblem& resumed = *CurrentProblem();
    EXPECT_EQ(OpenCollection().Path(), m_paths.Problem().wstring());
    EXPECT_NE(resumed.m_nOptions & OPT_BRUTEFORCE, 0u);
    EXPECT_NE(resumed.m_nOptions & OPT_ALLSOLUTIONS, 0u);
    EXPECT_EQ(resumed.m_sDescription, L"Long one");
    EXPECT_EQ(resumed.GetMoveCount(), 3);
    // The set is claimed at once.
    EXPECT_EQ(platform::ReadIniInt(m_paths.Ini(), L"AutoSave", L"ProcessId", -1), int(platform::GetCurrentProcessId()));
    // Declining opens the file asked for.
    m_pPrompt->Script({platform::TPromptAnswer::No});
    platform::WriteIniInt(m_paths.Ini(), L"AutoSave", L"ProcessId", 0x3FFFFFF0);
    EXPECT_FALSE(m_pModel->OpenAtStart(sOther, true));
    EXPECT_EQ(OpenCollection().Path(), sOther);
}

TEST_F(AutoSaveTest, ADamagedRegisterIsToldAboutAndTheResumeGoesOn) {
    TChessProblem& p = *CurrentProblem();
    TAggregatedTemporaryChessboardRegister* pRegister = p.EnsureTempRegister();
    ASSERT_NE(pRegister, nullptr);
    ASSERT_NE(SaveTempRegisterToFile(*pRegister, p.m_nPlies, m_paths.Register(), false, true, 64), 0);
    ASSERT_TRUE(WriteAutoSaveSet(p, m_paths));
    platform::WriteIniInt(m_paths.Ini(), L"AutoSave", L"ProcessId", 0x3FFFFFF0);
    // One byte of the register's data changed.
    {
        std::fstream f(m_paths.Register(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        const std::streamoff nSize = f.tellg();
        ASSERT_GT(nSize, 8);
        f.seekg(nSize / 2);
        char c = 0;
        f.read(&c, 1);
        f.seekp(nSize / 2);
        c = char(c ^ 0x5A);
        f.write(&c, 1);
    }
    m_pModel->SetAutoSaveBase(m_dir);
    m_pPrompt->Script({platform::TPromptAnswer::Yes});
    const std::size_t nBefore = m_pPrompt->History().size();
    ASSERT_TRUE(m_pModel->OpenAtStart(platform::Utf8ToWide((m_dir / "test.cp").string()), true));
    // The question, then the loader's word on the file (its name in it).
    const auto history = m_pPrompt->History();
    ASSERT_EQ(history.size(), nBefore + 2);
    EXPECT_NE(history.back().m_sText.find(m_paths.Register().wstring()), std::wstring::npos) << platform::WideToUtf8(history.back().m_sText);
    EXPECT_EQ(history.back().m_eButtons, platform::TPromptButtons::Ok);
    EXPECT_EQ(OpenCollection().Path(), m_paths.Problem().wstring());
}

// Both offers send the user to the menu entry that loads a register file, where the menu bar
// has it, in the menu bar's language.
TEST_F(AutoSaveTest, TheOffersNameTheMenuEntryThatLoadsTheRegister) {
    for (const int nLanguage : {kLanguageEnglish, kLanguagePolish}) {
        SetLanguageIndex(nLanguage);
        for (const TRecoveryOffer eOffer : {TRecoveryOffer::Information, TRecoveryOffer::Question}) {
            (void)OfferRecovery(m_paths, eOffer);
            const std::wstring s = m_pPrompt->History().back().m_sText;
            const std::wstring sPath = nLanguage == kLanguageEnglish
                                           ? L"menu 'File->Load temporary data from file...'"
                                           : L"menu 'Plik->Wczytaj dane tymczasowe z pliku...'";
            EXPECT_NE(s.find(sPath), std::wstring::npos) << platform::WideToUtf8(s);
        }
    }
    SetLanguageIndex(kLanguageEnglish);
}

}  // namespace
}  // namespace tarnwick::ui::test
