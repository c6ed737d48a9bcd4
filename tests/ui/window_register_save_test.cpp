// The window on the offscreen platform, on where a register save may write: over no file but a
// register (never the open problem file, never a text file), cutting a register file only after
// the user says so, and a save within a size saying how many results it wrote of how many; the
// file dialogs open in the open file's folder; a question whose Yes replaces a user's file takes
// No on Enter.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/file_dialog.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "registers/temporary/tmpreg_file.h"
#include "ui/main_window.h"
#include "ui/model/commands.h"
#include "ui/qt_platform.h"
#include "window_fixture.h"
#include "window_work_helpers.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;
namespace fs = std::filesystem;
using platform::TPromptAnswer;

namespace {

constexpr std::size_t kResults = 20'000;

std::uint64_t ResultsIn(const fs::path& path) {
    std::uint64_t n = 0;
    std::string sError;
    return CountRegisterFileResults(path, n, sError) ? n : 0;
}

}  // namespace

class TWindowRegisterSaveTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { InitFixture(); }
    void init() { InitWindow(TPromptAnswer::Ok); }
    void cleanup() { CleanupWindow(TPromptAnswer::No); }

    void ARegisterGoesOverNoOtherFile();
    void ACutIsAskedAndASizeLimitSaysWhatItLeftOut();
    void TheFileDialogsOpenBesideTheOpenFile();
    void EnterTakesTheSafeAnswerOfAQuestionThatReplacesAFile();

private:
    [[nodiscard]] std::string LastText() const { return platform::WideToUtf8(LastPrompt().m_sText); }
    TAggregatedTemporaryChessboardRegister& Register() {
        TAggregatedTemporaryChessboardRegister* p = m_pWindow->Model().Problem()->EnsureTempRegister();
        return *p;
    }
};

// The open problem file and a text file keep every byte, with no backup beside them, though the
// answer to any question would have been Ok; the message names the file and why.
void TWindowRegisterSaveTest::ARegisterGoesOverNoOtherFile() {
    OpenText("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n", "open.cp");
    FillRegister(Register(), kResults);
    const fs::path problemFile = Dir() / "open.cp", notes = Dir() / "notes.txt";
    std::ofstream(notes) << "my notes\n";
    const QByteArray sProblem = FileBytes(problemFile);
    TWindowModel& model = m_pWindow->Model();
    QVERIFY(!model.SaveTempRegisterFile(problemFile, 1000, false));
    QCOMPARE(LastText(), "The register was not written to " + problemFile.string() +
                             ": it is the problem file open in the window");
    QVERIFY(!model.SaveTempRegisterFile(notes, 1000, true));
    QCOMPARE(LastText(), "The register was not written to " + notes.string() + ": it is not a register file");
    QCOMPARE(FileBytes(problemFile), sProblem);
    QCOMPARE(FileBytes(notes), QByteArray("my notes\n"));
    for (const auto& entry : fs::directory_iterator(Dir()))
        QVERIFY2(entry.path().extension() != ".BAK" && !entry.path().filename().string().starts_with("."),
                 entry.path().c_str());
    // A register file of the name is written over after the question, as before.
    const fs::path reg = Dir() / "reg.tmpReg";
    QVERIFY(model.SaveTempRegisterFile(reg, 10, false));
    const std::size_t nBefore = Prompts();
    QVERIFY(model.SaveTempRegisterFile(reg, 10, true));
    QCOMPARE(m_pPrompt->History()[nBefore].m_sText, std::wstring(L"The file already exists. Do you want to overwrite it?"));
    QVERIFY(m_pPrompt->History()[nBefore].m_bSafeDefault);   // Enter keeps the file
    QCOMPARE(ResultsIn(reg), std::uint64_t(kResults));
}

// 1 MiB holds fewer results than the register: a new file is written and the message says how
// many of how many; over a fuller register file the window asks, No keeps the file as it was and
// Yes replaces it.
void TWindowRegisterSaveTest::ACutIsAskedAndASizeLimitSaysWhatItLeftOut() {
    OpenText("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n", "open.cp");
    FillRegister(Register(), kResults);
    TWindowModel& model = m_pWindow->Model();
    const std::uint64_t nFit = (1u << 20) / kTmpRegItemBytes;
    const fs::path part = Dir() / "part.tmpReg", whole = Dir() / "whole.tmpReg";
    QVERIFY(model.SaveTempRegisterFile(part, 1, false));
    QVERIFY2(LastText().find("Positions that fitted in the required size start from #2 to #2.\nWritten: " +
                             std::to_string(nFit) + " of " + std::to_string(kResults) + " results.") != std::string::npos,
             LastText().c_str());
    QCOMPARE(ResultsIn(part), nFit);

    QVERIFY(model.SaveTempRegisterFile(whole, 10, false));
    const QByteArray sWhole = FileBytes(whole);
    const std::string sQuestion = "The file " + whole.string() + " holds " + std::to_string(kResults) +
                                  " results.\nThis save would write only " + std::to_string(nFit) + " of them.";
    m_pPrompt->Script({TPromptAnswer::Ok, TPromptAnswer::No});
    std::size_t nBefore = Prompts();
    QVERIFY(!model.SaveTempRegisterFile(whole, 1, false));
    QVERIFY(Prompts() >= nBefore + 2);
    QVERIFY2(platform::WideToUtf8(m_pPrompt->History()[nBefore + 1].m_sText).starts_with(sQuestion),
             platform::WideToUtf8(m_pPrompt->History()[nBefore + 1].m_sText).c_str());
    QVERIFY(m_pPrompt->History()[nBefore + 1].m_bSafeDefault);
    QCOMPARE(FileBytes(whole), sWhole);
    // The No is the user's answer, not a failure: what follows says the file stayed, and why.
    const std::string sAfter = LastText();
    QVERIFY2(sAfter.starts_with("The register was not written to " + whole.string() + ": it holds "), sAfter.c_str());
    QVERIFY2(sAfter.find("Error") == std::string::npos, sAfter.c_str());
    m_pPrompt->Script({TPromptAnswer::Ok, TPromptAnswer::Yes});
    QVERIFY(model.SaveTempRegisterFile(whole, 1, false));
    QCOMPARE(ResultsIn(whole), nFit);
}

// Open, Save As and the register's Load: each dialog starts in the open file's folder, not in the
// working folder.
void TWindowRegisterSaveTest::TheFileDialogsOpenBesideTheOpenFile() {
    fs::create_directories(Dir() / "kept");
    const fs::path file = Dir() / "kept" / "mine.cp";
    std::ofstream(file) << "UTF-8\n\n1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n";
    m_pWindow->OpenFile(QString::fromStdString(file.string()));
    platform::THeadlessFileDialog& dialog = platform::HeadlessFileDialog();
    dialog.Reset();
    platform::SetFileDialog(&dialog);
    for (const std::uint16_t nId : {kCmdOpen, kCmdSaveAs, kCmdLoadTmpReg}) m_pWindow->RunCommand(nId);
    platform::SetFileDialog(nullptr);
    const auto vRequests = dialog.Requests();
    QCOMPARE(vRequests.size(), std::size_t(3));
    for (const platform::TFileDialogRequest& r : vRequests) QCOMPARE(fs::path(r.m_sStartFolder), file.parent_path());
}

// The real box: Enter answers Yes to a plain question and No (or Cancel) to one asked as safe.
void TWindowRegisterSaveTest::EnterTakesTheSafeAnswerOfAQuestionThatReplacesAFile() {
    TQtPrompt prompt(m_pWindow.get());
    const auto fnEnter = [&](platform::TPromptButtons eButtons, bool bSafe) {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (QWidget* p = QApplication::activeModalWidget()) QTest::keyClick(p, Qt::Key_Return);
        });
        timer.start(50);
        std::optional<platform::TSafeDefault> oSafe;
        if (bSafe) oSafe.emplace();
        return prompt.Ask(L"Do you want to replace it?", L"Question", eButtons, platform::TPromptIcon::Warning);
    };
    QCOMPARE(fnEnter(platform::TPromptButtons::YesNo, false), TPromptAnswer::Yes);
    QCOMPARE(fnEnter(platform::TPromptButtons::YesNo, true), TPromptAnswer::No);
    QCOMPARE(fnEnter(platform::TPromptButtons::OkCancel, true), TPromptAnswer::Cancel);
    QVERIFY(!platform::SafeDefaultAsked());
}

QTEST_MAIN(TWindowRegisterSaveTest)
#include "window_register_save_test.moc"
