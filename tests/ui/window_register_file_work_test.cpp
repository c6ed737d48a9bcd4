// Register files saved and loaded beside the window: the window goes on painting, a progress box
// with a Stop shows once the work lasts, a stopped save leaves its file as it was (no temporary
// file beside it), a stopped load leaves the register as it was, and a close of the window during
// the work asks, then stops the work and closes. The CI runs it on an X server with a window
// manager (real boxes); the suite offscreen.
#include <QAbstractButton>
#include <QApplication>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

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

// Files of the folder whose name starts with a dot: the temporary files of a replacement.
int HiddenFiles(const fs::path& dir) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(".")) ++n;
    return n;
}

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

QTEST_MAIN(TWindowRegisterFileWorkTest)
#include "window_register_file_work_test.moc"
