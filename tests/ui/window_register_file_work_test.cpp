// Register files saved and loaded beside the window: the window goes on painting, a progress box
// with a Stop shows once the work lasts, a stopped save leaves its file as it was (no temporary
// file beside it), a stopped load leaves the register as it was, and a close of the window during
// the work asks, then stops the work and closes. The CI runs it on an X server with a window
// manager (real boxes); the suite offscreen.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <sched.h>
#include <sys/resource.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/file_io.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "registers/temporary/temporary_register.h"
#include "registers/temporary/tmpreg_file.h"
#include "ui/caption_width.h"
#include "window_fixture.h"
#include "window_work_helpers.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;
namespace fs = std::filesystem;
using platform::TPromptAnswer;

namespace {

constexpr std::size_t kResults = 20'000;

}  // namespace

class TWindowRegisterFileWorkTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { InitFixture(); }
    void init();
    void cleanup();

    void AStoppedSaveLeavesItsFileAndTheWindowPaintsMeanwhile();
    void AStoppedLoadLeavesTheRegisterAsItWas();
    void AWholeLoadShowsItsProgressAndLoadsEverything();
    void ClosingTheWindowDuringALoadAsksThenStopsItAndCloses();
    void APackedSaveStopsAtOnceWhileItPacks_data();
    void APackedSaveStopsAtOnceWhileItPacks();
    void UnderAFileSizeLimitASaveFailsAndSaysSoInABox();
    void AMergeWithALargeFileShowsItsStepsAndStops();

private:
    TAggregatedTemporaryChessboardRegister& Register() { return *m_pWindow->Model().Problem()->EnsureTempRegister(); }
    [[nodiscard]] std::string LastText() const { return platform::WideToUtf8(LastPrompt().m_sText); }
    // Runs fnWork; fnWhileShown runs once on the window's thread when the work's progress box
    // shows. True when it was called.
    bool WhileShown(const std::function<void()>& fnWork, const std::function<void(QProgressDialog&)>& fnWhileShown);
    // Every read step of a load waits this long, so that a load of the small file lasts seconds.
    void SlowReads(int nMilliseconds) {
        platform::SetReadStopHook([nMilliseconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
            return false;
        });
    }
    // Saves a register of many results packed over m_saved and, once the box says that it packs,
    // runs fnStop; true when it did. nMsToEnd: from fnStop to the end of the save.
    bool StopWhilePacking(const std::function<void()>& fnStop, qint64& nMsToEnd, bool& bSaved);
    fs::path m_saved;
};

void TWindowRegisterFileWorkTest::init() {
    InitWindow(TPromptAnswer::Ok);
    OpenText("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n", "open.cp");
    FillRegister(Register(), kResults);
    m_saved = Dir() / "whole.tmpReg";
    fs::remove(m_saved);
    QVERIFY(m_pWindow->Model().SaveTempRegisterFile(m_saved, 10, false));
}

void TWindowRegisterFileWorkTest::cleanup() {
    platform::SetReadStopHook({});
    if (m_pPrompt) m_pPrompt->SetSink({});
    CleanupWindow(TPromptAnswer::No);
}

bool TWindowRegisterFileWorkTest::WhileShown(const std::function<void()>& fnWork,
                                             const std::function<void(QProgressDialog&)>& fnWhileShown) {
    bool bCalled = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QProgressDialog* p = ShownProgress(QStringLiteral("RegisterFileProgress"));
        if (!p || bCalled) return;
        bCalled = true;
        fnWhileShown(*p);
    });
    poll.start();
    fnWork();
    return bCalled;
}

// A save of 1 MiB over the fuller file asks whether to cut it; the question waits on the save's
// thread while the window paints and the box shows. Stop is pressed, the user then says Yes: the
// file keeps every byte, nothing is left beside it, and the message says the save was stopped.
void TWindowRegisterFileWorkTest::AStoppedSaveLeavesItsFileAndTheWindowPaintsMeanwhile() {
    const QByteArray sBefore = FileBytes(m_saved);
    QVERIFY(!sBefore.isEmpty());
    const std::thread::id window = std::this_thread::get_id();
    bool bAskedBeside = false;
    m_pPrompt->SetSink([&](std::wstring_view sLine) {
        if (sLine.find(L"This save would lose") == std::wstring_view::npos) return;
        bAskedBeside = std::this_thread::get_id() != window;
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    });
    m_pPrompt->Script({TPromptAnswer::Ok, TPromptAnswer::Yes});
    TPaintsWhile paints(*m_pWindow, [this] { return m_pWindow->Model().IsRegisterFileWorkGoing(); });
    qApp->installEventFilter(&paints);
    bool bSaved = true;
    const bool bShown = WhileShown([&] { bSaved = m_pWindow->Model().SaveTempRegisterFile(m_saved, 1, false); },
                                   [&](QProgressDialog& progress) {
                                       QCOMPARE(progress.windowTitle(), QStringLiteral("Saving register"));
                                       // Wide enough for its caption beside the title bar's icon
                                       // and buttons: a narrower box showed "Saving...gister".
                                       QVERIFY(progress.width() >= WidthForCaption(progress, progress.windowTitle()));
                                       QVERIFY(progress.labelText().startsWith(QStringLiteral("Saving register file...")));
                                       QVERIFY(!m_pWindow->IsEnabled(kCmdSaveTmpReg));
                                       m_pWindow->update();
                                       ClickStop(progress);
                                   });
    qApp->removeEventFilter(&paints);
    QVERIFY(bShown);
    QVERIFY(bAskedBeside);
    QVERIFY(!bSaved);
    QVERIFY(paints.m_nPaints > 0);
    QCOMPARE(LastText(), "The save was stopped. The file " + m_saved.string() + " was left as it was.");
    QCOMPARE(FileBytes(m_saved), sBefore);
    QCOMPARE(HiddenFiles(Dir()), 0);
    QVERIFY(!m_pWindow->Model().IsRegisterFileWorkGoing());
    QVERIFY(m_pWindow->IsEnabled(kCmdSaveTmpReg));
    QVERIFY(ShownProgress(QStringLiteral("RegisterFileProgress")) == nullptr);
}

// Stop while the file is read: nothing of it was stored, and the message says so.
void TWindowRegisterFileWorkTest::AStoppedLoadLeavesTheRegisterAsItWas() {
    Register().Clear(0, true);
    QCOMPARE(Register().ElementsIn(), 0u);
    SlowReads(700);
    bool bLoaded = true;
    const bool bShown = WhileShown([&] { bLoaded = m_pWindow->Model().LoadTempRegisterFile(m_saved); },
                                   [&](QProgressDialog& progress) {
                                       QCOMPARE(progress.windowTitle(), QStringLiteral("Loading register"));
                                       ClickStop(progress);
                                   });
    QVERIFY(bShown);
    QVERIFY(!bLoaded);
    QCOMPARE(Register().ElementsIn(), 0u);
    QCOMPARE(LastText(), std::string("The loading was stopped. The register was left as it was."));
    QCOMPARE(LastPrompt().m_eIcon, platform::TPromptIcon::Warning);
}

// A slow load to its end shows the box, which goes when it ends, and takes every result.
void TWindowRegisterFileWorkTest::AWholeLoadShowsItsProgressAndLoadsEverything() {
    Register().Clear(0, true);
    SlowReads(600);
    bool bLoaded = false;
    const bool bShown = WhileShown([&] { bLoaded = m_pWindow->Model().LoadTempRegisterFile(m_saved); },
                                   [](QProgressDialog& progress) {
                                       QVERIFY(progress.labelText().startsWith(QStringLiteral("Loading register file...")));
                                   });
    QVERIFY(bShown);
    QVERIFY(bLoaded);
    QVERIFY(ShownProgress(QStringLiteral("RegisterFileProgress")) == nullptr);
    QVERIFY2(LastText().find("Total number of positions: " + std::to_string(kResults)) != std::string::npos,
             LastText().c_str());
    QCOMPARE(Register().ElementsIn(), std::uint32_t(kResults));
}

// A close of the window while a file loads asks first; Yes stops the load and the window closes
// once it has ended.
void TWindowRegisterFileWorkTest::ClosingTheWindowDuringALoadAsksThenStopsItAndCloses() {
    Register().Clear(0, true);
    SlowReads(700);
    m_pPrompt->SetFixedAnswer(TPromptAnswer::Yes);
    const bool bShown = WhileShown([&] { (void)m_pWindow->Model().LoadTempRegisterFile(m_saved); },
                                   [&](QProgressDialog&) { m_pWindow->close(); });
    QVERIFY(bShown);
    bool bAsked = false;
    for (const auto& record : m_pPrompt->History())
        bAsked = bAsked || record.m_sText == L"A register file is being saved or loaded. Stop it and quit?";
    QVERIFY(bAsked);
    QCOMPARE(Register().ElementsIn(), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(!m_pWindow->isVisible(), 10000);
}

bool TWindowRegisterFileWorkTest::StopWhilePacking(const std::function<void()>& fnStop, qint64& nMsToEnd, bool& bSaved) {
    constexpr std::size_t kMany = 3'000'000;
    FillManyResults(Register(), kMany);
    if (Register().ElementsIn() < kMany) return false;
    bool bStopped = false;
    QElapsedTimer sinceStop;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        QProgressDialog* p = ShownProgress(QStringLiteral("RegisterFileProgress"));
        if (bStopped || !p || !p->labelText().startsWith(QStringLiteral("Packing register file..."))) return;
        bStopped = true;
        sinceStop.start();
        fnStop();
    });
    poll.start();
    // Saved on two processors, as on a small machine: packing the records takes seconds there,
    // however many processors this one has (the packer takes the processors the work may use).
    const TOnTwoProcessors two;
    bSaved = m_pWindow->Model().SaveTempRegisterFile(m_saved, 1000, true);
    nMsToEnd = bStopped ? sinceStop.elapsed() : -1;
    return bStopped;
}

void TWindowRegisterFileWorkTest::APackedSaveStopsAtOnceWhileItPacks_data() {
    QTest::addColumn<QString>("sHow");
    QTest::newRow("Stop") << QStringLiteral("Stop");
    QTest::newRow("stop signal") << QStringLiteral("signal");
    QTest::newRow("close, Yes") << QStringLiteral("close");
}

// A register of three million results saved packed over a register file, stopped while its records
// are packed (two seconds of packing on two processors): by the box's Stop, by a stop signal's
// quit, by a close of the window answered Yes. The save ends at once (a tenth of a second here;
// the bound leaves room for a busy machine), the file keeps every byte and nothing is left beside
// it. Stop says so in a box; after a quit no box is shown (the account goes to the log) and the
// window closes.
void TWindowRegisterFileWorkTest::APackedSaveStopsAtOnceWhileItPacks() {
    QFETCH(QString, sHow);
    const QByteArray sBefore = FileBytes(m_saved);
    QVERIFY(!sBefore.isEmpty());
    const std::size_t nPromptsBefore = Prompts();
    qint64 nMs = -1;
    bool bSaved = true;
    const bool bStopped = StopWhilePacking(
        [&] {
            if (sHow == QStringLiteral("Stop")) {
                ClickStop(*ShownProgress(QStringLiteral("RegisterFileProgress")));
            } else if (sHow == QStringLiteral("signal")) {
                m_pWindow->QuitWithoutAsking("SIGTERM: the program closes without asking");
            } else {
                m_pPrompt->SetFixedAnswer(TPromptAnswer::Yes);
                m_pWindow->close();
            }
        },
        nMs, bSaved);
    QVERIFY2(bStopped, "the box never said that the records were packed");
    QVERIFY(!bSaved);
    QVERIFY2(nMs < 600, (std::to_string(nMs) + " ms from the stop to the end of the save").c_str());
    QCOMPARE(FileBytes(m_saved), sBefore);
    QCOMPARE(HiddenFiles(Dir()), 0);
    if (sHow == QStringLiteral("Stop")) {
        QCOMPARE(LastText(), "The save was stopped. The file " + m_saved.string() + " was left as it was.");
        return;
    }
    // After the quit's question (if any) the save asked nothing of the user.
    std::size_t nAfter = 0;
    for (std::size_t i = nPromptsBefore; i < m_pPrompt->History().size(); ++i)
        if (m_pPrompt->History()[i].m_sText.find(L"The save was stopped") != std::wstring::npos) ++nAfter;
    QCOMPARE(nAfter, std::size_t(0));
    QTRY_VERIFY_WITH_TIMEOUT(!m_pWindow->isVisible(), 10000);
}

// A register saved over a register file of two million results: once the register is written, the
// box says that it merges the file's results, which step it is at and how far the step has come
// (it said "MiB written: 0" for as long as the merge took), with the bar on the step. Stop during
// the merge ends the save: the file keeps every byte and nothing is left beside it.
void TWindowRegisterFileWorkTest::AMergeWithALargeFileShowsItsStepsAndStops() {
    constexpr std::size_t kMany = 2'000'000;
    const fs::path large = Dir() / "large.tmpReg";
    {
        TAggregatedTemporaryChessboardRegister other;
        FillManyResults(other, kMany);
        QCOMPARE(std::size_t(other.ElementsIn()), kMany);
        QCOMPARE(SaveTempRegisterToFile(other, 9, large, false, true, 1000), std::uint8_t(1));
    }
    const QByteArray sBefore = FileBytes(large);
    std::vector<QString> vSeen;
    int nValue = -1, nMaximum = -1;
    bool bStopped = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        QProgressDialog* p = ShownProgress(QStringLiteral("RegisterFileProgress"));
        if (bStopped || !p) return;
        const QString sLabel = p->labelText();
        if (!sLabel.startsWith(QStringLiteral("Merging the results of the file it replaces...\n"))) return;
        if (vSeen.empty() || vSeen.back() != sLabel) vSeen.push_back(sLabel);
        // Which step shows first depends on the machine: the box waits a second, and the steps
        // before it may be done by then.
        if (!sLabel.endsWith(QStringLiteral("%")) || p->value() <= 0) return;
        nValue = p->value();
        nMaximum = p->maximum();
        bStopped = true;
        ClickStop(*p);
    });
    poll.start();
    m_pPrompt->Script({TPromptAnswer::Ok});  // the overwrite
    const bool bSaved = m_pWindow->Model().SaveTempRegisterFile(large, 1000, false);
    poll.stop();
    std::string sSeen;
    for (const QString& s : vSeen) sSeen += s.toStdString() + " | ";
    QVERIFY2(bStopped, ("the box never said a step of the merge: " + sSeen).c_str());
    // The bar is the step's: its label's share of it.
    QCOMPARE(nMaximum, 1000);
    QVERIFY2(vSeen.back().endsWith(QStringLiteral(": ") + QString::number(nValue / 10) + QStringLiteral("%")),
             sSeen.c_str());
    QVERIFY(!bSaved);
    QCOMPARE(LastText(), "The save was stopped. The file " + large.string() + " was left as it was.");
    QCOMPARE(FileBytes(large), sBefore);
    QCOMPARE(HiddenFiles(Dir()), 0);
}

// Under a file-size limit (ulimit -f, a full quota) a save fails as any write error does, said in
// a box with the file and the reason, and changes nothing: the register file and the problem file
// keep their bytes and nothing is left beside them. The window's start ignores the limit's signal
// (it would end the window); so does the test, as the window's start does.
void TWindowRegisterFileWorkTest::UnderAFileSizeLimitASaveFailsAndSaysSoInABox() {
    const auto fnBefore = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    const QByteArray sRegister = FileBytes(m_saved), sProblems = FileBytes(Dir() / "open.cp");
    m_pWindow->Model().Problem()->m_sDescription = L"not written";
    std::vector<std::wstring> vTexts;
    {
        rlimit small = before;
        small.rlim_cur = 32;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        for (const bool bPacked : {true, false}) {
            QVERIFY(!m_pWindow->Model().SaveTempRegisterFile(m_saved, 10, bPacked));
            vTexts.push_back(LastPrompt().m_sText);
        }
        m_pWindow->RunCommand(kCmdSave);
        vTexts.push_back(LastPrompt().m_sText);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &before) == 0);
    }
    std::signal(SIGXFSZ, fnBefore);
    for (std::size_t i = 0; i < vTexts.size(); ++i) {
        const std::string sText = platform::WideToUtf8(vTexts[i]);
        QVERIFY2(sText.starts_with("Error writing to file"), sText.c_str());
        QVERIFY2(sText.find(i < 2 ? m_saved.string() : (Dir() / "open.cp").string()) != std::string::npos, sText.c_str());
        QVERIFY2(sText.find("File too large") != std::string::npos, sText.c_str());
    }
    QCOMPARE(FileBytes(m_saved), sRegister);
    QCOMPARE(FileBytes(Dir() / "open.cp"), sProblems);
    QCOMPARE(HiddenFiles(Dir()), 0);
}

QTEST_MAIN(TWindowRegisterFileWorkTest)
#include "window_register_file_work_test.moc"
