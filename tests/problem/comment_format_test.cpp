// CommentCompatibilityMode on the open path: the "x" file is read when it exists, else the file
// as named, and the status line says which; a save writes both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/fen.h"
#include "platform/file_dialog.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/collection.h"
#include "problem/options.h"
#include "problem/problem_file.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

class TStatusWindow : public IProblemWindow {
public:
    void SetStatusText(const std::wstring& s) override { m_sStatus = s; }
    std::size_t GetRunningSearchCount() override { return 0; }
    std::wstring m_sStatus;
};

class CommentFormatOpen : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageIndex(kLanguageEnglish);
        m_dir = fs::temp_directory_path() / ("tarnwick_comment_format_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_pPrompt = std::make_shared<platform::THeadlessPrompt>();
        m_pPrompt->SetSink(nullptr);
        platform::SetPrompt(m_pPrompt);
        platform::HeadlessFileDialog().Reset();
        SetProblemWindow(&m_window);
        Reset();
        Options().m_bCommentCompatibilityMode = true;
    }
    void TearDown() override {
        Options().m_bCommentCompatibilityMode = false;
        Reset();
        SetProblemWindow(nullptr);
        platform::SetPrompt(nullptr);
        fs::remove_all(m_dir);
    }
    static void Reset() {
        OpenCollection() = ProblemCollection();
        MainWindowState& s = WindowState();
        s.m_nCurrentProblem.reset();
        s.m_bCurrentIsNew = false;
        s.m_Snapshot = {};
        s.ClearHistory();
        TagIndex().clear();
    }
    std::wstring Write(const std::string& sName, const std::string& sPlacement) {
        std::ofstream(m_dir / sName, std::ios::binary) << "UTF-8\n\n1 #2\n{\n\tFEN: " << sPlacement << "\n}\n";
        return (m_dir / sName).wstring();
    }
    std::wstring Open(const std::wstring& sPath) {
        OpenProblemFile(&sPath, false);
        const TChessProblem* p = OpenCollection().Find(1);
        return p ? Widen(GetFENString(*p->GetPosition(), true)) : L"";
    }
    static std::wstring Widen(const std::string& s) { return platform::Utf8ToWide(s); }

    fs::path m_dir;
    std::shared_ptr<platform::THeadlessPrompt> m_pPrompt;
    TStatusWindow m_window;
};

constexpr const char* kPlain = "4k3/8/8/8/8/8/8/R3K3";
constexpr const char* kX = "4k3/8/8/8/8/8/8/4K2R";

TEST_F(CommentFormatOpen, AFileWithoutItsXTwinOpensAndTheSaveWritesBoth) {
    const std::wstring sPath = Write("prob.cp", kPlain);
    EXPECT_EQ(Open(sPath), Widen(kPlain));
    EXPECT_TRUE(m_pPrompt->History().empty()) << "no error: the file as named was read";
    EXPECT_NE(m_window.m_sStatus.find(L"\nComment format: no file prob.cpx, read from prob.cp (saving writes both)"),
              std::wstring::npos)
        << platform::WideToUtf8(m_window.m_sStatus);
    EXPECT_EQ(OpenCollection().Path(), sPath);

    OpenCollection().Find(1)->m_sDescription = L"edited";
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_TRUE(fs::exists(m_dir / "prob.cpx"));
    EXPECT_TRUE(fs::exists(m_dir / "prob.cp.BAK")) << "the plain file was rewritten";

    // Now the "x" file is there and is what opens.
    Reset();
    EXPECT_EQ(Open(sPath), Widen(kPlain));
    EXPECT_EQ(OpenCollection().Find(1)->m_sDescription, L"edited");
    EXPECT_NE(m_window.m_sStatus.find(L"\nComment format: read from prob.cpx"), std::wstring::npos)
        << platform::WideToUtf8(m_window.m_sStatus);
}

TEST_F(CommentFormatOpen, TheXFileWinsWhileTheOptionIsOnAndIsIgnoredWhenItIsOff) {
    const std::wstring sPath = Write("both.cp", kPlain);
    Write("both.cpx", kX);
    EXPECT_EQ(Open(sPath), Widen(kX));
    Options().m_bCommentCompatibilityMode = false;
    Reset();
    EXPECT_EQ(Open(sPath), Widen(kPlain));
    EXPECT_EQ(m_window.m_sStatus.find(L"Comment format"), std::wstring::npos);
}

TEST_F(CommentFormatOpen, WithNeitherFileTheXOneIsTriedOrCreatedAndTheCommandLineReaderFallsBackToo) {
    const std::wstring sMissing = (m_dir / "missing.cp").wstring();
    EXPECT_EQ(CommentFormatFileToRead(sMissing), sMissing + L"x") << "neither exists: the x file, as before";
    TProblemMap map;
    try {
        ReadProblemFile(sMissing, map, false, false);
        FAIL();
    } catch (const std::wstring& s) {
        EXPECT_TRUE(s.starts_with(L"Error opening file: " + sMissing + L"x")) << platform::WideToUtf8(s);
    }
    // The default file created from the template: both forms written, the x one read.
    ReadProblemFile(sMissing, map, true, false);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_TRUE(fs::exists(m_dir / "missing.cp"));
    EXPECT_TRUE(fs::exists(m_dir / "missing.cpx"));
    // The command line's reader takes the plain file too.
    const std::wstring sPlain = Write("plain.cp", kPlain);
    TProblemTextMap texts;
    ASSERT_NO_THROW(ReadProblemFileAsTexts(sPlain, texts));
    EXPECT_EQ(texts.size(), 1u);
}

}  // namespace
}  // namespace tarnwick
