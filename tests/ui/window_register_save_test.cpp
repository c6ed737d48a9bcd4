// The window on the offscreen platform, on where a register save may write: over no file but a
// register (never the open problem file, never a text file), keeping a register file's results
// beside its own and cutting the file (or replacing one no load takes) only after the user says
// so, and a save within a size
// saying how many results it wrote of how many; a packed file beyond the register loading in
// part as its plain one does; the
// file dialogs open in the open file's folder; a question whose Yes replaces a user's file takes
// No on Enter.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <QLineEdit>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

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
    void ASaveKeepsTheResultsOfTheFileItReplaces();
    void ADamagedFileIsReplacedOnlyWhenTheUserSaysSo();
    void APackedFileBeyondTheRegisterLoadsInPartAsItsPlainOne();
    void TheFileDialogsOpenBesideTheOpenFile();
    void EnterTakesTheSafeAnswerOfAQuestionThatReplacesAFile();
    void TheSizeIsReadAsTheCommandLineReadsItAndBoundsThePackedFile();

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
    // The size asked for is the whole file's: the lead (68 bytes), the trailer (24) and a header for
    // each group of lengths (3 plies and 1) come off the MiB.
    const std::uint64_t nFit = ((1u << 20) - 68 - 24 - 2 * kTmpRegHeaderBytes) / kTmpRegItemBytes;
    const fs::path part = Dir() / "part.tmpReg", whole = Dir() / "whole.tmpReg";
    QVERIFY(model.SaveTempRegisterFile(part, 1, false));
    QVERIFY(fs::file_size(part) <= 1u << 20);
    QVERIFY2(LastText().find("Positions that fitted in the required size start from #2 to #2.\nWritten: " +
                             std::to_string(nFit) + " of " + std::to_string(kResults) + " results.") != std::string::npos,
             LastText().c_str());
    QCOMPARE(ResultsIn(part), nFit);

    QVERIFY(model.SaveTempRegisterFile(whole, 10, false));
    const QByteArray sWhole = FileBytes(whole);
    const std::string sQuestion = "The file " + whole.string() + " holds " + std::to_string(kResults) +
                                  " results.\nThis save would lose " + std::to_string(kResults - nFit) + " of them.";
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

// A register file of plain results, then the window's register of more results, all under
// heuristics, saved over it: the file keeps its plain results beside the register's, without a
// question beyond the overwrite, and the message says how many it kept.
void TWindowRegisterSaveTest::ASaveKeepsTheResultsOfTheFileItReplaces() {
    OpenText("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n", "open.cp");
    TAggregatedTemporaryChessboardRegister plain;
    FillRegister(plain, 1000);
    const fs::path file = Dir() / "kept.tmpReg";
    QCOMPARE(SaveTempRegisterToFile(plain, 3, file, false, true, 10), std::uint8_t(1));
    TAggregatedTemporaryChessboardRegister& reg = Register();
    reg.SetHashSize(0x4000, true);
    for (int k = 0; k < 32; ++k)
        for (int K = 32; K < 64; ++K) {
            TBoard64 board{};
            board[std::size_t(K)] = 0x41;
            board[std::size_t(k)] = 0x81;
            reg.StoreResult(3, board, false, 0x10, 0x3, 1);
        }
    QVERIFY(reg.ElementsIn() > 1000);
    m_pPrompt->Script({TPromptAnswer::Ok});
    const std::size_t nBefore = Prompts();
    QVERIFY(m_pWindow->Model().SaveTempRegisterFile(file, 10, false));
    QCOMPARE(Prompts(), nBefore + 2);  // the overwrite, then the message
    QVERIFY2(LastText().find("\nResults of the replaced file kept beside the register's: 1000.") != std::string::npos,
             LastText().c_str());
    QCOMPARE(ResultsIn(file), std::uint64_t(1000 + 32 * 32));
    TAggregatedTemporaryChessboardRegister back;
    TTmpRegLoadStats stats;
    QVERIFY(LoadTempRegisterFromFile(back, file, 0, &stats, true));
    QCOMPARE(stats.m_nMainNoMate, std::uint64_t(1000));
    QCOMPARE(stats.m_nSubNoMate, std::uint64_t(32 * 32));
}

// A register file no load takes: one bit changed under its check, a packed one with a byte of its
// packed data changed or cut to two thirds. After the overwrite the window asks whether to
// replace the damaged file (Enter keeps it); No keeps every byte and says why, Yes replaces it
// and says nothing of it was kept.
void TWindowRegisterSaveTest::ADamagedFileIsReplacedOnlyWhenTheUserSaysSo() {
    OpenText("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n", "open.cp");
    FillRegister(Register(), 1000);
    const fs::path file = Dir() / "damaged.tmpReg";
    TAggregatedTemporaryChessboardRegister other;
    FillRegister(other, 500);
    struct TDamage {
        const char* m_szName;
        bool m_bPacked;
        std::function<void(QByteArray&)> m_fnDamage;
    };
    const TDamage aDamages[] = {
        {"a bit under the check", false, [](QByteArray& a) { a[a.size() - 30] = char(a[a.size() - 30] ^ 0x01); }},
        {"packed, byte 200 flipped", true, [](QByteArray& a) { a[200] = char(a[200] ^ 0x01); }},
        {"packed, cut to two thirds", true, [](QByteArray& a) { a.truncate(2 * a.size() / 3); }},
    };
    for (const TDamage& d : aDamages) {
        QCOMPARE(SaveTempRegisterToFile(other, 3, file, d.m_bPacked, true, 10), std::uint8_t(1));
        QByteArray sDamaged = FileBytes(file);
        QVERIFY(sDamaged.size() > 300);
        d.m_fnDamage(sDamaged);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(sDamaged.constData(), sDamaged.size());
        }
        QCOMPARE(ResultsIn(file), std::uint64_t(0));
        TWindowModel& model = m_pWindow->Model();
        const std::string sQuestion = "The file " + file.string() + " is damaged: no load takes any of its results (";
        m_pPrompt->Script({TPromptAnswer::Ok, TPromptAnswer::No});
        std::size_t nBefore = Prompts();
        QVERIFY2(!model.SaveTempRegisterFile(file, 10, false), d.m_szName);
        QVERIFY2(Prompts() == nBefore + 3, d.m_szName);  // the overwrite, the damage, the message
        const std::string sAsked = platform::WideToUtf8(m_pPrompt->History()[nBefore + 1].m_sText);
        QVERIFY2(sAsked.starts_with(sQuestion), (std::string(d.m_szName) + ": " + sAsked).c_str());
        QVERIFY(m_pPrompt->History()[nBefore + 1].m_bSafeDefault);
        QVERIFY2(FileBytes(file) == sDamaged, d.m_szName);
        QVERIFY2(LastText().starts_with("The register was not written to " + file.string() + ": it is damaged, "),
                 (std::string(d.m_szName) + ": " + LastText()).c_str());
        m_pPrompt->Script({TPromptAnswer::Ok, TPromptAnswer::Yes});
        nBefore = Prompts();
        QVERIFY2(model.SaveTempRegisterFile(file, 10, false), d.m_szName);
        QVERIFY2(Prompts() == nBefore + 3, d.m_szName);
        QVERIFY2(LastText().find("\nThe replaced file was damaged: none of its results were kept.") != std::string::npos,
                 (std::string(d.m_szName) + ": " + LastText()).c_str());
        QCOMPARE(ResultsIn(file), std::uint64_t(1000));
    }
}

// A register file saved packed under a larger memory limit than the window's register has now:
// the load takes what the register holds room for and says how many it left out, as the same
// file saved plain does, where it once refused the packed one whole.
void TWindowRegisterSaveTest::APackedFileBeyondTheRegisterLoadsInPartAsItsPlainOne() {
    OpenText("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n", "open.cp");
    FillRegister(Register(), 60'000);
    TWindowModel& model = m_pWindow->Model();
    const fs::path packed = Dir() / "packed.tmpReg", plain = Dir() / "plain.tmpReg";
    QVERIFY(model.SaveTempRegisterFile(packed, 100, true));
    QVERIFY(model.SaveTempRegisterFile(plain, 100, false));
    std::string sNotKept[2];
    for (const bool bPacked : {true, false}) {
        Register().Clear(0, true);
        Register().SetRegisterSizeLimit(std::uint64_t{1} << 30, 4);  // about 2.6 MiB of storage
        QVERIFY(Register().LoadableBytes() < 60'000 * kTmpRegItemBytes);
        QVERIFY2(model.LoadTempRegisterFile(bPacked ? packed : plain), LastText().c_str());
        const std::string sText = LastText();
        const std::string sNote = "NOTE: the register could not keep within its memory";
        const std::size_t n = sText.find(sNote);
        QVERIFY2(n != std::string::npos, sText.c_str());
        QVERIFY(Register().ElementsIn() > 0);
        sNotKept[bPacked ? 0 : 1] = sText.substr(n);
    }
    QCOMPARE(sNotKept[0], sNotKept[1]);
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

// The size field of the save dialog, typed into on the real display: what the command line's
// "register save --mb" refuses is refused with the range and the dialog stays open; the size
// taken bounds the file written, packed: a register of crowded boards, whose records pack to
// less than a fifth, gives a packed file of at most 1 MiB, holding more results than a plain one.
void TWindowRegisterSaveTest::TheSizeIsReadAsTheCommandLineReadsItAndBoundsThePackedFile() {
    OpenText("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n", "open.cp");
    TAggregatedTemporaryChessboardRegister& reg = Register();
    reg.SetHashSize(0x10000, true);
    std::mt19937 rng(11);
    std::vector<int> aSquares(64);
    for (int i = 0; i < 64; ++i) aSquares[std::size_t(i)] = i;
    constexpr std::uint8_t aCodes[] = {0x44, 0x48, 0x4C, 0x50, 0x84, 0x88, 0x8C, 0x90};
    for (int n = 0; n < 100'000; ++n) {
        std::shuffle(aSquares.begin(), aSquares.end(), rng);
        TBoard64 board{};
        board[std::size_t(aSquares[0])] = 0x41;
        board[std::size_t(aSquares[1])] = 0x81;
        for (std::size_t i = 2; i < 22; ++i) board[std::size_t(aSquares[i])] = aCodes[rng() % 8];
        reg.StoreResult(3, board, false, 0, 0, 1);
    }
    TWindowModel& model = m_pWindow->Model();
    model.SetAutoSaveBase(Dir());
    const fs::path file = model.DefaultTempRegisterPath();
    QVERIFY(!file.empty());
    // Typed into the dialog one after the other, each with Enter; the last one is taken.
    const QStringList vTyped{QStringLiteral("12MB"), QStringLiteral("4294967296"), QStringLiteral("0"), QStringLiteral("1")};
    qsizetype nTyped = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!pDialog || pDialog->objectName() != QStringLiteral("TmpRegSaveDialog") || nTyped == vTyped.size()) return;
        auto* pField = pDialog->findChild<QLineEdit*>();
        pField->selectAll();
        QTest::keyClicks(pField, vTyped[nTyped++]);
        QTest::keyClick(pField, Qt::Key_Return);
    });
    typist.start(100);
    const std::size_t nBefore = Prompts();
    m_pWindow->RunCommand(kCmdSaveTmpRegDefault);
    typist.stop();
    QCOMPARE(nTyped, vTyped.size());
    const auto vHistory = m_pPrompt->History();
    QVERIFY(vHistory.size() >= nBefore + 4);
    for (qsizetype i = 0; i < 3; ++i)
        QCOMPARE(QString::fromStdWString(vHistory[nBefore + std::size_t(i)].m_sText),
                 QStringLiteral("The file size in MB is a whole number from 1 to 4294967295, not %1.")
                     .arg(vTyped[i]));
    QVERIFY2(fs::exists(file), LastText().c_str());
    QVERIFY2(fs::file_size(file) <= 1u << 20, std::to_string(fs::file_size(file)).c_str());
    const std::uint64_t nPlainFit = ((1u << 20) - 68 - 24 - 2 * kTmpRegHeaderBytes) / kTmpRegItemBytes;
    QVERIFY2(ResultsIn(file) > nPlainFit, std::to_string(ResultsIn(file)).c_str());
    QVERIFY2(LastText().find("\nWritten: " + std::to_string(ResultsIn(file)) + " of 100000 results.") != std::string::npos,
             LastText().c_str());
}

QTEST_MAIN(TWindowRegisterSaveTest)
#include "window_register_save_test.moc"
