// The window on the offscreen platform, on an open file that changes on disk while the window
// holds its problems: deleted outside (also both files of the comment format's pair) or emptied.
// The window keeps the problems; until a save writes them, the collection counts as changed: Save
// is enabled, and quitting asks, and Yes writes the problems into the file again.
#include <QApplication>
#include <QFile>
#include <QTest>

#include <chrono>
#include <filesystem>

#include "platform/prompt.h"
#include "problem/collection.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "ui/main_window.h"
#include "ui/model/commands.h"
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;
namespace fs = std::filesystem;
using platform::TPromptAnswer;

namespace {

const QByteArray kTwoProblems = "UTF-8\n\n1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n\n"
                                "2 #2\n{\n\tDescription: second\n\tFEN: 8/8/8/8/8/1k6/8/1KQ5\n}\n";

}  // namespace

class TWindowFileChangesTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void AFileGoneOrEmptiedOutsideIsSavedBeforeExit();
    void CtrlSWritesAFileGoneOrEmptiedOutside();
};

void TWindowFileChangesTest::initTestCase() {
    InitFixture();
}

void TWindowFileChangesTest::cleanup() {
    CleanupWindow();
    Options().m_bCommentCompatibilityMode = false;
}

void TWindowFileChangesTest::AFileGoneOrEmptiedOutsideIsSavedBeforeExit() {
    enum class TChange { Deleted, Emptied };
    const struct {
        const char* m_szName;
        bool m_bCommentFormat;
        TChange m_eChange;
        const wchar_t* m_szSaid;   // the start of what the reload says
    } aRows[] = {
        {"deleted", false, TChange::Deleted, L"File "},
        {"both files of the comment format deleted", true, TChange::Deleted, L"File "},
        {"emptied", false, TChange::Emptied, L"File cannot be empty."},
    };
    for (const auto& row : aRows) {
        const std::string sName = std::string(row.m_szName) + ".cp";
        const fs::path file = Dir() / "files" / sName;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        QVERIFY(WriteBytes(file, kTwoProblems));
        Options().m_bCommentCompatibilityMode = row.m_bCommentFormat;

        InitWindow();
        m_pWindow->OpenFile(QString::fromStdString(file.string()));
        QCOMPARE(OpenCollection().Problems().size(), std::size_t(2));
        if (row.m_bCommentFormat) {
            // A save of the pair, so that both files are there to go.
            CurrentProblem()->m_sDescription = L"saved as a pair";
            m_pWindow->RunCommand(kCmdSave);
            QVERIFY2(fs::exists(file.string() + "x"), row.m_szName);
        }
        m_pWindow->MenusChanged();
        QVERIFY2(!m_pWindow->Action(kCmdSave)->isEnabled(), row.m_szName);

        // Outside the program; the watch notices and the reload is answered Yes.
        m_pPrompt->Script({TPromptAnswer::Yes});
        if (row.m_eChange == TChange::Deleted) {
            QVERIFY(fs::remove(file));
            if (row.m_bCommentFormat) QVERIFY(fs::remove(file.string() + "x"));
        } else {
            QVERIFY(WriteBytes(file, ""));
            fs::last_write_time(file, fs::last_write_time(file, ec) + std::chrono::seconds(5), ec);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(LastPrompt().m_sText.starts_with(row.m_szSaid), row.m_szName, 10000);
        QCOMPARE(OpenCollection().Problems().size(), std::size_t(2));

        // The file does not hold the window's problems: Save is there, and Exit asks.
        m_pWindow->MenusChanged();
        QVERIFY2(m_pWindow->Action(kCmdSave)->isEnabled(), row.m_szName);
        const std::size_t nBefore = m_pPrompt->History().size();
        m_pPrompt->SetFixedAnswer(TPromptAnswer::Yes);
        QVERIFY2(m_pWindow->close(), row.m_szName);
        QVERIFY2(m_pPrompt->History().size() > nBefore, row.m_szName);
        QVERIFY2(m_pPrompt->History()[nBefore].m_sText.find(L"no longer holds the problems of the window") !=
                     std::wstring::npos,
                 qPrintable(QString::fromStdWString(m_pPrompt->History()[nBefore].m_sText)));
        const QByteArray sWritten = FileBytes(file);
        QVERIFY2(sWritten.contains("8/3Q4/5k2/8/8/3PB1P1/8/K2B4") && sWritten.contains("Description: second"),
                 sWritten.constData());
        if (row.m_bCommentFormat) QVERIFY(FileBytes(file.string() + "x").contains("Description: second"));
        m_pWindow.reset();
    }
}

// Once the reload said the file is gone or empty, Ctrl+S (the menus as the window left them, the
// key pressed by the user) writes the window's problems, and the status line stops saying the
// file no longer exists.
void TWindowFileChangesTest::CtrlSWritesAFileGoneOrEmptiedOutside() {
    for (const bool bDeleted : {true, false}) {
        const char* szName = bDeleted ? "deleted" : "emptied";
        const fs::path file = Dir() / "keys" / (std::string(szName) + ".cp");
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        QVERIFY(WriteBytes(file, kTwoProblems));
        InitWindow();
        m_pWindow->OpenFile(QString::fromStdString(file.string()));
        m_pWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
        m_pPrompt->Script({TPromptAnswer::Yes});
        const std::size_t nBefore = Prompts();
        if (bDeleted) {
            QVERIFY(fs::remove(file));
        } else {
            QVERIFY(WriteBytes(file, ""));
            fs::last_write_time(file, fs::last_write_time(file, ec) + std::chrono::seconds(5), ec);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(Prompts() >= nBefore + 2, szName, 10000);
        QTest::qWait(100);
        QVERIFY2(m_pWindow->Action(kCmdSave)->isEnabled(), szName);
        // The emptied file was changed outside: the save asks before it replaces it.
        m_pPrompt->Script({TPromptAnswer::Yes});
        QTest::keyClick(m_pWindow.get(), Qt::Key_S, Qt::ControlModifier);
        const QByteArray sWritten = FileBytes(file);
        QVERIFY2(sWritten.contains("8/3Q4/5k2/8/8/3PB1P1/8/K2B4") && sWritten.contains("Description: second"), szName);
        QVERIFY2(m_pWindow->Model().StatusText().find(L"no longer exists") == std::wstring::npos,
                 qPrintable(QString::fromStdWString(m_pWindow->Model().StatusText())));
        QVERIFY2(!m_pWindow->Action(kCmdSave)->isEnabled(), szName);
        CleanupWindow();
    }
}

QTEST_MAIN(TWindowFileChangesTest)
#include "window_file_changes_test.moc"
