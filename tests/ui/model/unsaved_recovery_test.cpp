// The unsaved problems a quit by a stop signal keeps, and what the next start makes of them.
#include "ui/model/unsaved_recovery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "model_fixture.h"

namespace tarnwick::ui::test {
namespace {

constexpr const char* kTwoProblems = "1 #2\n{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n\tAnswer:  Ka6-b6,  Ne8-c7\n}\n\n"
                                     "2 #3\n{\n\tFEN: B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8\n}\n";

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UnsavedRecoveryTest : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        m_pModel->SetAutoSaveBase(m_dir);
        m_other = m_dir / "other.cp";
        std::ofstream(m_other) << "1 #1\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n";
    }
    [[nodiscard]] std::filesystem::path Folder() const { return m_pModel->AutoSavePaths().m_folder; }
    [[nodiscard]] std::wstring File() const { return platform::Utf8ToWide((m_dir / "test.cp").string()); }
    // The next start, given another file, answering the offer with eAnswer.
    void StartAgain(platform::TPromptAnswer eAnswer) {
        m_pPrompt->Script({eAnswer});
        (void)m_pModel->OpenAtStart(platform::Utf8ToWide(m_other.string()), true);
    }
    std::filesystem::path m_other;
};

// The shown problem changed: only it is kept, and Yes puts its change back on the file's problem
// as an unsaved edit that Ctrl+Z takes back; the file is not written until the user saves.
TEST_F(UnsavedRecoveryTest, AChangedProblemComesBackAsAnUnsavedEditOfItsFile) {
    Open(kTwoProblems);
    ASSERT_TRUE(m_pModel->ShiftPosition(1));
    std::string sError;
    const std::filesystem::path kept = m_pModel->KeepUnsavedForNextStart(sError);
    ASSERT_FALSE(kept.empty()) << sError;
    const std::optional<TUnsavedSet> set = FindUnsavedSet(Folder());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->m_problems, kept);
    EXPECT_EQ(set->m_sFile, File());
    EXPECT_EQ(set->m_nChanged, 1);
    EXPECT_EQ(set->m_nCurrent, 1);
    EXPECT_EQ(UnsavedSetOpenedText(*set).rfind(L"The unsaved changes of problem 1 of " + File() + L", kept", 0), 0u)
        << platform::WideToUtf8(UnsavedSetOpenedText(*set));
    EXPECT_FALSE(set->m_bWhole);
    const std::string sBefore = FileText(m_dir / "test.cp");

    StartAgain(platform::TPromptAnswer::Yes);
    bool bAsked = false;
    for (const auto& r : m_pPrompt->History())
        bAsked = bAsked || r.m_sText.find(L"The changed problem of file\n" + File() + L"\nwas kept in file\n" +
                                          kept.wstring()) != std::wstring::npos;
    EXPECT_TRUE(bAsked) << "the offer names the file, the count and where they were kept";
    EXPECT_EQ(OpenCollection().Path(), File());
    EXPECT_EQ(StartPlacement(), "1k3N2/1P6/1K6/8/8/8/8/8");
    EXPECT_TRUE(IsCurrentProblemModified());
    EXPECT_FALSE(FindUnsavedSet(Folder()));
    EXPECT_EQ(FileText(m_dir / "test.cp"), sBefore);
    ASSERT_TRUE(m_pModel->UndoEdit());
    EXPECT_EQ(StartPlacement(), "k3N3/P7/K6p/8/8/8/8/8");
}

// The file no longer holds the window's problems (deleted outside): the set is the whole file,
// and a save after Yes writes every problem under the file's name again.
TEST_F(UnsavedRecoveryTest, ProblemsTheFileNoLongerHoldsComeBackWhole) {
    Open(kTwoProblems);
    std::filesystem::remove(m_dir / "test.cp");
    OpenCollection().SetDiffersFromFile(true);
    std::string sError;
    ASSERT_FALSE(m_pModel->KeepUnsavedForNextStart(sError).empty()) << sError;
    const std::optional<TUnsavedSet> set = FindUnsavedSet(Folder());
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->m_bWhole);
    EXPECT_EQ(set->m_nProblems, 2);
    EXPECT_EQ(set->m_nChanged, -1) << "which of them differ from the file is not known";
    EXPECT_NE(UnsavedSetQuestion(*set).find(L"The file's 2 problems, with the unsaved changes, of\n" + File() +
                                            L"\nwere kept in file\n"),
              std::wstring::npos)
        << platform::WideToUtf8(UnsavedSetQuestion(*set));

    StartAgain(platform::TPromptAnswer::Yes);
    EXPECT_EQ(OpenCollection().Path(), File());
    EXPECT_EQ(OpenCollection().Problems().size(), 2u);
    EXPECT_TRUE(IsCollectionUnsaved());
    EXPECT_FALSE(FindUnsavedSet(Folder()));
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::Yes);
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    const std::string sSaved = FileText(m_dir / "test.cp");
    EXPECT_NE(sSaved.find("FEN: k3N3/P7/K6p/8/8/8/8/8"), std::string::npos) << sSaved;
    EXPECT_NE(sSaved.find("FEN: B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8"), std::string::npos) << sSaved;
}

// A new problem makes the set the whole file: the offer and the status line say that the file's
// problems were kept and that one of them changed, not that all of them did, in each language.
TEST_F(UnsavedRecoveryTest, AWholeFileKeptForOneNewProblemSaysHowManyChanged) {
    Open(kTwoProblems);
    ASSERT_TRUE(m_pModel->CreateNewProblem(false, false));
    ASSERT_TRUE(m_pModel->ShiftPosition(1));
    std::string sError;
    ASSERT_FALSE(m_pModel->KeepUnsavedForNextStart(sError).empty()) << sError;
    const std::optional<TUnsavedSet> set = FindUnsavedSet(Folder());
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->m_bWhole);
    EXPECT_EQ(set->m_nProblems, 3);
    EXPECT_EQ(set->m_nChanged, 1);
    const struct {
        int m_nLanguage;
        std::wstring m_sAsked;
        std::wstring m_sOpened;
    } rows[] = {
        {kLanguageEnglish, L"The file's 3 problems, with the unsaved changes (1 changed), of\n" + File() + L"\nwere kept",
         L"The file's 3 problems of " + File() + L", with the unsaved changes (1 changed), kept when"},
        {kLanguagePolish, L"Wszystkie problemy pliku (3), z niezapisanymi zmianami (zmienione: 1),\n" + File(),
         L"Wszystkie problemy (3) pliku " + File() + L", z niezapisanymi zmianami (zmienione: 1), zachowane"},
        {kLanguageUkrainian, L"Усі проблеми файлу (3), з незбереженими змінами (змінені: 1),\n" + File(),
         L"Усі проблеми (3) файлу " + File() + L", з незбереженими змінами (змінені: 1), збережені"},
    };
    for (const auto& r : rows) {
        SetLanguageIndex(r.m_nLanguage);
        EXPECT_NE(UnsavedSetQuestion(*set).find(r.m_sAsked), std::wstring::npos) << platform::WideToUtf8(UnsavedSetQuestion(*set));
        EXPECT_EQ(UnsavedSetOpenedText(*set).rfind(r.m_sOpened, 0), 0u) << platform::WideToUtf8(UnsavedSetOpenedText(*set));
    }
    SetLanguageIndex(kLanguageEnglish);
}

// Nothing unsaved keeps nothing; No deletes the set and opens the file given; a No the quit gave
// in the user's place (a signal during the question) keeps it.
TEST_F(UnsavedRecoveryTest, NothingIsKeptOrOpenedThatTheUserDidNotLeaveUnsaved) {
    Open(kTwoProblems);
    std::string sError;
    EXPECT_TRUE(m_pModel->KeepUnsavedForNextStart(sError).empty());
    EXPECT_FALSE(FindUnsavedSet(Folder()));

    ASSERT_TRUE(m_pModel->ShiftPosition(1));
    ASSERT_FALSE(m_pModel->KeepUnsavedForNextStart(sError).empty()) << sError;
    m_pModel->SetQuittingWithoutAsking();
    StartAgain(platform::TPromptAnswer::No);
    EXPECT_TRUE(FindUnsavedSet(Folder())) << "a No the user did not give deleted the set";

    m_pModel = std::make_unique<TWindowModel>();
    m_pModel->Install();
    m_pModel->SetAutoSaveBase(m_dir);
    StartAgain(platform::TPromptAnswer::No);
    EXPECT_FALSE(FindUnsavedSet(Folder()));
    EXPECT_EQ(OpenCollection().Path(), platform::Utf8ToWide(m_other.string()));
}

}  // namespace
}  // namespace tarnwick::ui::test
