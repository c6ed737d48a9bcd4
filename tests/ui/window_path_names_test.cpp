// The window in a working folder named with Polish and Ukrainian letters, as a user's is: it starts
// there, its real file dialogs open there and take names so written, a problem file so named opens,
// is edited and saved, a register so named is saved and loaded, and a name that is no UTF-8 keeps
// its bytes. The CI runs it on an X server under openbox in the C locale and in C.UTF-8; the suite
// on the offscreen platform. An error about a file that leaves a command is said in a box, and the
// window goes on.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "platform/path_text.h"
#include "platform/text.h"
#include "problem/collection.h"
#include "registers/temporary/tmpreg_file.h"
#include "ui/guarded_application.h"
#include "ui/model/commands.h"
#include "ui/qt_paths.h"
#include "window_fixture.h"
#include "window_work_helpers.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;
namespace fs = std::filesystem;
using platform::TPromptAnswer;

namespace {

constexpr const char* kProblem = "1 #2\n{\n\tFEN: B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8\n}\n";

// Answers the dialogs of one command as they open: a file dialog takes the next name (typed into
// its name field, then Enter) or, with none left, Escape; the register's size dialog takes Enter.
// The folder each file dialog showed is kept.
class TDialogTypist final : public QObject {
public:
    explicit TDialogTypist(QStringList vNames) : m_vNames(std::move(vNames)) {
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Tick(); });
        m_poll.start(50);
    }
    [[nodiscard]] const QStringList& Folders() const { return m_vFolders; }
    [[nodiscard]] int SizeDialogs() const { return m_nSizeDialogs; }

private:
    void Tick() {
        QWidget* p = QApplication::activeModalWidget();
        if (!p || p == m_pLast) return;
        m_pLast = p;
        if (auto* pFiles = qobject_cast<QFileDialog*>(p)) {
            m_vFolders << pFiles->directory().absolutePath();
            auto* pName = pFiles->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (m_vNames.isEmpty() || !pName) {
                QTest::keyClick(p, Qt::Key_Escape);
                return;
            }
            // Letter by letter as a keyboard layout of the language gives them (keyClicks knows
            // only ASCII); then the dialog's Open or Save.
            for (const QChar c : m_vNames.takeFirst())
                QTest::sendKeyEvent(QTest::Click, pName, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QMetaObject::invokeMethod(pFiles, "accept", Qt::QueuedConnection);
        } else if (p->objectName() == QStringLiteral("TmpRegSaveDialog")) {
            ++m_nSizeDialogs;
            QTest::keyClick(p, Qt::Key_Return);
        }
    }
    QTimer m_poll;
    QStringList m_vNames;
    QStringList m_vFolders;
    QPointer<QWidget> m_pLast;
    int m_nSizeDialogs = 0;
};

}  // namespace

class TWindowPathNamesTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { InitWindow(TPromptAnswer::Ok); }
    void cleanup() { CleanupWindow(TPromptAnswer::No); }
    // Qt cannot remove a name that is no UTF-8: the folder goes here.
    void cleanupTestCase() {
        fs::current_path(Dir());
        std::error_code ec;
        fs::remove_all(m_work, ec);
    }

    void TheWindowStartsInTheFolder();
    void AFileSoNamedOpensThroughTheDialogAndSavesAnEdit();
    void EveryFileDialogOpensInTheFolder();
    void ARegisterSoNamedIsSavedAndLoaded();
    void ANameThatIsNoUtf8KeepsItsBytes();
    void AFileErrorLeavingACommandIsSaidAndTheWindowGoesOn();

private:
    [[nodiscard]] QString WorkQt() const { return QtPathOfWide(platform::PathWide(m_work)); }
    // Runs the command with the typist answering its dialogs: what they showed.
    struct TSeen {
        QStringList m_vFolders;
        int m_nSizeDialogs = 0;
        [[nodiscard]] const QStringList& Folders() const { return m_vFolders; }
        [[nodiscard]] int SizeDialogs() const { return m_nSizeDialogs; }
    };
    TSeen Run(std::uint16_t nId, QStringList vNames) {
        const TDialogTypist typist(std::move(vNames));
        m_pWindow->RunCommand(nId);
        return {typist.Folders(), typist.SizeDialogs()};
    }
    void OpenThroughTheDialog(const char* szName);

    fs::path m_work;
};

void TWindowPathNamesTest::initTestCase() {
    InitFixture();
    // The real dialogs of Qt, not a desktop's, so that the test can type into them.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_work = Dir() / "zadań" / "задачі";
    fs::create_directories(m_work);
    fs::current_path(m_work);
}

// The default problem file and the autosave set are the working folder's, named as the system
// names it, and the start opens the default file there (made from the template).
void TWindowPathNamesTest::TheWindowStartsInTheFolder() {
    const std::wstring sDefault = GetDefaultProblemFilePath();
    QCOMPARE(QString::fromStdWString(sDefault), QString::fromStdWString(platform::PathWide(m_work / "myChessProblems.cp")));
    m_pWindow->Model().SetAutoSaveBase(fs::current_path());
    m_pWindow->OpenAtStart(sDefault, true, true);
    QVERIFY(m_pWindow->Model().Problem() != nullptr);
    QVERIFY(fs::is_regular_file(m_work / "myChessProblems.cp"));
    QCOMPARE(OpenCollection().Path(), sDefault);
}

void TWindowPathNamesTest::OpenThroughTheDialog(const char* szName) {
    const TSeen typist = Run(kCmdOpen, {QString::fromUtf8(szName)});
    QCOMPARE(typist.Folders().size(), qsizetype(1));
    QCOMPARE(QString::fromStdWString(OpenCollection().Path()),
             QString::fromStdWString(platform::PathWide(m_work / szName)));
}

// Ctrl+O, the name typed into the dialog; an edit and Ctrl+S write the file, Save As a copy of it
// under another such name.
void TWindowPathNamesTest::AFileSoNamedOpensThroughTheDialogAndSavesAnEdit() {
    const fs::path file = m_work / "zadania_ś.cp";
    std::ofstream(file, std::ios::binary) << "UTF-8\n\n" << kProblem;
    OpenThroughTheDialog("zadania_ś.cp");
    QVERIFY(m_pWindow->windowTitle().contains(QStringLiteral("zadania_ś.cp")));
    m_pWindow->RunCommand(kCmdShiftRight);
    QVERIFY(IsCurrentProblemModified());
    // The dialog gone, the window takes the keys again.
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    QTest::keyClick(m_pWindow.get(), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY2(FileBytes(file).contains("FEN: 1B1R4/4p3/3bp3/5k2/3P3K/3P2B1/6R1/8"), FileBytes(file).constData());
    QVERIFY(!IsCurrentProblemModified());
    const TSeen typist = Run(kCmdSaveAs, {QStringLiteral("kopia_задачі.cp")});
    QCOMPARE(typist.Folders(), QStringList{WorkQt()});
    QVERIFY(FileBytes(m_work / "kopia_задачі.cp").contains("FEN: 1B1R4/4p3/3bp3/5k2/3P3K/3P2B1/6R1/8"));
    QCOMPARE(QString::fromStdWString(OpenCollection().Path()),
             QString::fromStdWString(platform::PathWide(m_work / "kopia_задачі.cp")));
}

// Open, Save As, New, Append, Remove, the register's Save and Load: each dialog the file menu
// reaches opens beside the open file, in the folder so named; Escape leaves the file open.
void TWindowPathNamesTest::EveryFileDialogOpensInTheFolder() {
    const fs::path file = m_work / "zadania_ś.cp";
    std::ofstream(file, std::ios::binary) << "UTF-8\n\n" << kProblem;
    m_pWindow->OpenFile(QtPathOfWide(platform::PathWide(file)));
    FillRegister(*m_pWindow->Model().Problem()->EnsureTempRegister(), 100);
    int nDialogs = 0;
    for (const std::uint16_t nId : {kCmdOpen, kCmdSaveAs, kCmdNewFile, kCmdAppendProblems, kCmdRemoveProblems,
                                    kCmdSaveTmpReg, kCmdLoadTmpReg}) {
        const TSeen typist = Run(nId, {});
        QVERIFY2(typist.Folders() == QStringList{WorkQt()}, qPrintable(typist.Folders().join(QLatin1Char(';'))));
        nDialogs += int(typist.Folders().size());
    }
    QCOMPARE(nDialogs, 7);
    QCOMPARE(OpenCollection().Path(), platform::PathWide(file));
}

// The register saved through the size dialog and the save dialog under a name so written, and
// loaded back through the open dialog; the menu's own register file of the problem goes into the
// working folder and is loaded from there.
void TWindowPathNamesTest::ARegisterSoNamedIsSavedAndLoaded() {
    const fs::path file = m_work / "zadania_ś.cp";
    std::ofstream(file, std::ios::binary) << "UTF-8\n\n" << kProblem;
    m_pWindow->OpenFile(QtPathOfWide(platform::PathWide(file)));
    TWindowModel& model = m_pWindow->Model();
    model.SetAutoSaveBase(fs::current_path());
    FillRegister(*model.Problem()->EnsureTempRegister(), 1000);
    const TSeen save = Run(kCmdSaveTmpReg, {QStringLiteral("rejestr_ś")});
    QCOMPARE(save.SizeDialogs(), 1);
    const fs::path reg = m_work / "rejestr_ś.tmpReg";
    std::uint64_t nResults = 0;
    std::string sError;
    QVERIFY2(CountRegisterFileResults(reg, nResults, sError), sError.c_str());
    QCOMPARE(nResults, std::uint64_t(1000));
    m_pWindow->RunCommand(kCmdClearTmpReg);
    const TSeen load = Run(kCmdLoadTmpReg, {QStringLiteral("rejestr_ś.tmpReg")});
    QCOMPARE(load.Folders(), QStringList{WorkQt()});
    const std::wstring sText = LastPrompt().m_sText;
    QVERIFY2(sText.find(platform::PathWide(reg)) != std::wstring::npos, platform::WideToUtf8(sText).c_str());
    QVERIFY2(sText.find(L"1000") != std::wstring::npos, platform::WideToUtf8(sText).c_str());
    // "Save temporary register of current problem" and its load.
    const fs::path own = model.DefaultTempRegisterPath();
    QVERIFY2(platform::PathWide(own).starts_with(platform::PathWide(m_work)), own.c_str());
    QCOMPARE(Run(kCmdSaveTmpRegDefault, {}).SizeDialogs(), 1);
    QVERIFY2(fs::is_regular_file(own), platform::WideToUtf8(LastPrompt().m_sText).c_str());
    QVERIFY(Run(kCmdLoadTmpRegDefault, {}).Folders().isEmpty());
    QVERIFY2(LastPrompt().m_sText.find(platform::PathWide(own)) != std::wstring::npos,
             platform::WideToUtf8(LastPrompt().m_sText).c_str());
}

// A name with a byte that is no UTF-8 (Latin-1's "é"), as an older tool may have written it: it
// opens, an edit saves into that very file, and the folder holds no other.
void TWindowPathNamesTest::ANameThatIsNoUtf8KeepsItsBytes() {
    const fs::path folder = m_work / "latin1";
    fs::create_directories(folder);
    const fs::path file = folder / "zadania_\xE9.cp";
    std::ofstream(file, std::ios::binary) << "UTF-8\n\n" << kProblem;
    const std::wstring sName = platform::PathWide(file);
    OpenProblemFile(&sName, false);
    QCOMPARE(OpenCollection().Path(), sName);
    m_pWindow->RunCommand(kCmdShiftRight);
    m_pWindow->RunCommand(kCmdSave);
    std::ifstream in(file, std::ios::binary);
    const std::string sSaved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QVERIFY2(sSaved.find("FEN: 1B1R4/4p3/3bp3/5k2/3P3K/3P2B1/6R1/8") != std::string::npos, sSaved.c_str());
    // The save's backup keeps the file's name, bytes and all.
    std::set<std::string> setNames;
    std::string sNames;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        setNames.insert(e.path().filename().native());
        sNames += platform::PrintableText(e.path().filename().native()) + " ";
    }
    QVERIFY2((setNames == std::set<std::string>{"zadania_\xE9.cp", "zadania_\xE9.cp.BAK"}), sNames.c_str());
}

// The guard at the top of the window: an error about a file thrown from an event handler is said
// in the window's box with the file and the reason, and the window takes the next command.
void TWindowPathNamesTest::AFileErrorLeavingACommandIsSaidAndTheWindowGoesOn() {
    const std::size_t nBefore = Prompts();
    QTimer::singleShot(0, m_pWindow.get(), [] {
        throw fs::filesystem_error("cannot", fs::path("zadań/задачі/x.cp"), std::make_error_code(std::errc::permission_denied));
    });
    QTRY_COMPARE(Prompts(), nBefore + 1);
    // The reason as the system words it in the locale of the run.
    const QString sReason = QString::fromStdString(std::make_error_code(std::errc::permission_denied).message());
    QCOMPARE(QString::fromStdWString(LastPrompt().m_sText),
             QStringLiteral("The file \"zadań/задачі/x.cp\" cannot be used (%1).\n\n"
                            "The command was not carried out; the program goes on.").arg(sReason));
    QCOMPARE(QString::fromStdWString(LastPrompt().m_sCaption), QStringLiteral("An error occurred"));
    const std::wstring sFile = platform::PathWide(m_work / "zadania_ś.cp");
    std::ofstream(platform::PathOf(sFile), std::ios::binary) << "UTF-8\n\n" << kProblem;
    m_pWindow->OpenFile(QtPathOfWide(sFile));
    QCOMPARE(OpenCollection().Path(), sFile);
}

// The application of the program itself, whose guard the last test meets.
int main(int argc, char** argv) {
    TGuardedApplication app(argc, argv);
    TWindowPathNamesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_path_names_test.moc"
