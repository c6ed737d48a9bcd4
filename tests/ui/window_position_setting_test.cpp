// The window on the offscreen platform, on the smaller steps of its commands: entering and
// leaving position setting from the command, a board without stipulation edited from where the
// game stands, and a paste by index with nothing on the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <filesystem>
#include <fstream>

#include "core/fen.h"
#include "engine/search/main/search_engine.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/collection.h"
#include "registers/temporary/temporary_register.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "ui/main_window.h"
#include "ui/model/board_geometry.h"
#include "ui/model/progress_rows.h"
#include "ui/model/commands.h"
#include "ui/model/texts.h"
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;
namespace fs = std::filesystem;
using platform::TPromptAnswer;

class TWindowStepsTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void LeavingPositionSettingSaysWhyThePositionCannotBeSolved();
    void ABoardWithoutStipulationIsEditedWhereTheGameStands();
    void PasteByIndexWithoutTextOnTheClipboard();
    void TheThreadButtonSaysWhatItsHalvesDo();
    void BrowsingTheProblemBoxShowsEachProblemAndKeepsTheRun();
    void PositionSettingFramesTheBoardInTwoColours();
    void TypedTextIsHeldAtOnceAndEscapeTakesItBack();
    void ALongDescriptionIsEditedWhole();
    void AClickOnTheProgressPanelChangesItsSize();
    void AtTwoThreadsThePanelShowsTheSearchedLineAndTheCaptionsNodes();
    void StoppingTheRunToLeaveWaitsForItsEnd();

private:
    void Open(const std::string& sText);
};

void TWindowStepsTest::initTestCase() {
    InitFixture();
}

void TWindowStepsTest::init() {
    InitWindow();
}

void TWindowStepsTest::cleanup() {
    CleanupWindow();
}

void TWindowStepsTest::Open(const std::string& sText) {
    const fs::path path = Dir() / "steps.cp";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "UTF-8\n\n" << sText;
    m_pWindow->OpenFile(QString::fromStdString(path.string()));
    QVERIFY(m_pWindow->Model().Problem() != nullptr);
}

void TWindowStepsTest::LeavingPositionSettingSaysWhyThePositionCannotBeSolved() {
    // The Black king on a8 stands in check from the rook on a1 with White to move.
    Open("1 #2\n{\n\tFEN: k7/8/8/8/8/8/8/R6K\n}\n");
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.IsSettingPosition());
    const std::size_t nBefore = Prompts();
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(!model.IsSettingPosition());
    QCOMPARE(Prompts(), nBefore + 1);
    const auto box = LastPrompt();
    QCOMPARE(box.m_sCaption, Text(TText::Error));
    QCOMPARE(box.m_eIcon, platform::TPromptIcon::Warning);
    QVERIFY2(box.m_sText.find(L"Black king cannot be checked") != std::wstring::npos,
             platform::WideToUtf8(box.m_sText).c_str());
}

void TWindowStepsTest::ABoardWithoutStipulationIsEditedWhereTheGameStands() {
    Open("1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    TWindowModel& model = m_pWindow->Model();
    m_pPrompt->SetFixedAnswer(TPromptAnswer::Ok);
    QVERIFY(model.CreateNewProblem(true));
    m_pWindow->RunCommand(kCmdPositionSetting);   // leaves the mode the new problem starts in
    QVERIFY(!model.IsSettingPosition());
    QCOMPARE(model.PlayUserMove(MakeMove(Sq("g1"), Sq("f3"))), TUserMoveResult::Made);
    const std::string sReached = GetFENString(*model.ShownPosition(), true);
    m_pPrompt->Script({TPromptAnswer::Ok});
    m_pWindow->RunCommand(kCmdPositionSetting);
    QCOMPARE(LastPrompt().m_sText, Text(TText::EditCurrentPositionQuestion));
    QVERIFY(model.IsSettingPosition());
    QCOMPARE(GetFENString(*model.Problem()->GetPosition(), true), sReached);
}

void TWindowStepsTest::PasteByIndexWithoutTextOnTheClipboard() {
    Open("1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    QApplication::clipboard()->clear();
    const std::string sBefore = GetFENString(*m_pWindow->Model().Problem()->GetPosition(), true);
    const std::size_t nBefore = Prompts();
    m_pWindow->RunCommand(kCmdPasteByIndex);
    QCOMPARE(Prompts(), nBefore + 1);
    QCOMPARE(LastPrompt().m_sText, std::wstring(L"No text data in clipboard"));
    QCOMPARE(LastPrompt().m_sCaption, Text(TText::Information));
    QCOMPARE(GetFENString(*m_pWindow->Model().Problem()->GetPosition(), true), sBefore);
}

void TWindowStepsTest::TheThreadButtonSaysWhatItsHalvesDo() {
    Open("1 #6\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n");
    TWindowModel& model = m_pWindow->Model();
    QWidget& view = m_pWindow->View();
    const QPoint pt(kThreadButton.m_nLeft + 14, kThreadButton.m_nTop + 16);
    const struct {
        int m_nLanguage;
        const char* m_szTip;
    } aRows[] = {
        {kLanguageEnglish, "Click at the bottom/top of icon to decrease/increase number of engine threads (applies to 1st "
                           "move)\nKliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość wątków (dotyczy tylko analizy "
                           "pierwszego ruchu)"},
        {kLanguagePolish, "Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość wątków (dotyczy tylko analizy pierwszego "
                          "ruchu)"},
    };
    for (const auto& row : aRows) {
        SetLanguageIndex(row.m_nLanguage);
        QCOMPARE(TipAt(view, pt), QString::fromUtf8(row.m_szTip));
    }
    SetLanguageIndex(kLanguageEnglish);
    // While the problem is solved the count cannot change: no tooltip.
    model.SetFirstMoveThreadCount(1);
    QVERIFY(model.StartSolving(true));
    QCOMPARE(TipAt(view, pt), QString());
    model.StopSolving();
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 10000);
}

void TWindowStepsTest::BrowsingTheProblemBoxShowsEachProblemAndKeepsTheRun() {
    Open("1 #6\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n"
         "2 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n3 #2\n{\n\tFEN: k7/8/8/1K6/8/8/8/7R\n}\n");
    TWindowModel& model = m_pWindow->Model();
    model.SetFirstMoveThreadCount(1);
    QVERIFY(model.StartSolving(true));
    TChessProblem* pSolved = model.Problem();
    model.OpenProblemBox();
    QComboBox* pBox = nullptr;
    QTRY_VERIFY((pBox = m_pWindow->View().findChild<QComboBox*>()) != nullptr && pBox->isVisible());
    QWidget* pKeys = pBox->lineEdit() ? static_cast<QWidget*>(pBox->lineEdit()) : pBox;
    const std::size_t nBefore = Prompts();
    for (const std::int32_t nExpected : {2, 3}) {
        QTest::keyClick(pKeys, Qt::Key_Down);
        QTRY_COMPARE(model.Problem()->m_nId, nExpected);
        QVERIFY(pBox->isVisible());
    }
    QTest::keyClick(pKeys, Qt::Key_Up);
    QTRY_COMPARE(model.Problem()->m_nId, 2);
    QCOMPARE(Prompts(), nBefore);   // no question about the run
    QVERIFY(model.SolveState() != TSolveState::Idle);
    QTest::keyClick(pKeys, Qt::Key_Return);
    QTRY_VERIFY(m_pWindow->View().findChild<QComboBox*>() == nullptr || !m_pWindow->View().findChild<QComboBox*>()->isVisible());
    QCOMPARE(model.Problem()->m_nId, 2);
    QVERIFY(pSolved != model.Problem());
    // Stop acts on the shown problem's run: the run left behind is stopped from its own problem.
    QVERIFY(model.GoToProblem(1, true, true));
    model.StopSolving();
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 10000);
}

void TWindowStepsTest::PositionSettingFramesTheBoardInTwoColours() {
    Open("1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(m_pWindow->Model().IsSettingPosition());
    const QImage image = m_pWindow->View().grab().toImage();
    const QColor blue(0, 0, 242), light(195, 227, 235);
    // The board's frame (400 by 400 from y 30): dashes of 16 from x 8, the gaps between them light,
    // both two pixels high; the same down the right edge.
    const struct {
        int m_nX, m_nY;
        QColor m_colour;
    } aRows[] = {{3, 30, light}, {8, 30, blue}, {23, 31, blue}, {24, 30, light}, {39, 31, light}, {40, 30, blue},
                 {399, 30 + 8, light}, {398, 30 + 8, light}};
    for (const auto& row : aRows)
        QVERIFY2(image.pixelColor(row.m_nX, row.m_nY) == row.m_colour,
                 qPrintable(QStringLiteral("%1,%2: %3").arg(row.m_nX).arg(row.m_nY).arg(image.pixelColor(row.m_nX, row.m_nY).name())));
}

// While the user types, the problem already holds the text (the save button shows the change);
// Escape puts the text from before back.
void TWindowStepsTest::TypedTextIsHeldAtOnceAndEscapeTakesItBack() {
    Open("1 #2\n{\n\tDescription: Before\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    TWindowModel& model = m_pWindow->Model();
    TChessProblem& p = *model.Problem();
    QVERIFY(!IsCurrentProblemModified());
    model.BeginDescriptionEditing();
    QLineEdit* pEdit = nullptr;
    QTRY_VERIFY((pEdit = m_pWindow->View().findChild<QLineEdit*>(QStringLiteral("inlineControl500"))) != nullptr &&
                pEdit->isVisible());
    QTest::keyClicks(pEdit, QStringLiteral("!"));
    QCOMPARE(p.m_sDescription, std::wstring(L"Before!"));
    QVERIFY(IsCurrentProblemModified());
    QTest::keyClick(pEdit, Qt::Key_Escape);
    QTRY_COMPARE(p.m_sDescription, std::wstring(L"Before"));
    QVERIFY(!IsCurrentProblemModified());

    // A comment: the move of the main variant holds it while typed, without the bracket.
    QCOMPARE(model.PlayUserMove(MakeMove(Sq("h1"), Sq("h8"))), TUserMoveResult::Made);
    QVERIFY(model.SaveMovesAsMainVariant());
    QVERIFY(model.BeginLastMoveCommentEditing());
    QTRY_VERIFY((pEdit = m_pWindow->View().findChild<QLineEdit*>(QStringLiteral("inlineControl505"))) != nullptr &&
                pEdit->isVisible());
    QTest::keyClicks(pEdit, QStringLiteral("a]b"));
    const TVariant* pMain = p.FindMainVariant(GetLanguageIndex());
    QVERIFY(pMain != nullptr);
    QCOMPARE(pMain->GetMoves().front().m_sComment, std::wstring(L"ab"));
    const std::size_t nBefore = Prompts();
    QTest::keyClick(pEdit, Qt::Key_Return);
    QTRY_COMPARE(Prompts(), nBefore + 1);
    // In the window's language.
    QCOMPARE(LastPrompt().m_sText, SelectLangText(L"Komentarze nie mogą zawierać znaku ']': został usunięty.",
                                                  L"Comments cannot contain the character ']': it was removed.",
                                                  L"Коментарі не можуть містити символ ']': його вилучено."));
    QCOMPARE(p.FindMainVariant(GetLanguageIndex())->GetMoves().front().m_sComment, std::wstring(L"ab"));
}

// The edit boxes of the description and of a move comment take a text of any length: a
// description beyond 32,767 characters and what is typed after it are kept whole.
void TWindowStepsTest::ALongDescriptionIsEditedWhole() {
    const std::string sLong(111999, 'd');
    Open("1 #2\n{\n\tDescription: " + sLong + "\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    TWindowModel& model = m_pWindow->Model();
    TChessProblem& p = *model.Problem();
    QCOMPARE(p.m_sDescription.size(), sLong.size());
    model.BeginDescriptionEditing();
    QLineEdit* pEdit = nullptr;
    QTRY_VERIFY((pEdit = m_pWindow->View().findChild<QLineEdit*>(QStringLiteral("inlineControl500"))) != nullptr &&
                pEdit->isVisible());
    QCOMPARE(pEdit->text().size(), qsizetype(sLong.size()));
    pEdit->end(false);
    QTest::keyClicks(pEdit, QStringLiteral("!"));
    // Enter ends the box, which is deleted soon after: watched through a guarded pointer.
    const QPointer<QLineEdit> pClosing(pEdit);
    QTest::keyClick(pEdit, Qt::Key_Return);
    QTRY_VERIFY(pClosing.isNull() || !pClosing->isVisible());
    QCOMPARE(p.m_sDescription, std::wstring(sLong.begin(), sLong.end()) + L"!");

    QCOMPARE(model.PlayUserMove(MakeMove(Sq("h1"), Sq("h8"))), TUserMoveResult::Made);
    QVERIFY(model.SaveMovesAsMainVariant());
    QVERIFY(model.BeginLastMoveCommentEditing());
    QTRY_VERIFY((pEdit = m_pWindow->View().findChild<QLineEdit*>(QStringLiteral("inlineControl505"))) != nullptr &&
                pEdit->isVisible());
    pEdit->setText(QString(40000, QLatin1Char('c')));
    QTest::keyClicks(pEdit, QStringLiteral("e"));
    QCOMPARE(p.FindMainVariant(GetLanguageIndex())->GetMoves().front().m_sComment.size(), std::size_t(40001));
}

// A #6 its two first-move threads search below its root: the panel shows the line they search
// (reports with no move to show, the roots of the probes nested in the run and the threads' first
// moves, once wiped it again and again), and the line's end counts the nodes the caption counts.
void TWindowStepsTest::AtTwoThreadsThePanelShowsTheSearchedLineAndTheCaptionsNodes() {
    Open("1 #6\n{\n\tFEN: 3Q4/r1pP4/n3p3/BNprpbR1/4kbN1/1P3pP1/1nR2p2/5B1K\n}\n");
    TWindowModel& model = m_pWindow->Model();
    model.SetFirstMoveThreadCount(2);
    m_pWindow->RunCommand(kCmdSolve);
    QTRY_VERIFY_WITH_TIMEOUT(!ProgressRowsSnapshot().m_vRows.empty(), 20000);
    // The first count comes with the threads' first report, which on a loaded machine can follow
    // the first rows: a pause before it would compare no count with none.
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveSnapshot().m_nNodes > 0, 60000);

    // Paused, the counts stand: the painted line ends with the caption's count.
    m_pWindow->RunCommand(kCmdPause);
    QTRY_VERIFY(model.IsPaused());
    QTest::qWait(700);
    const unsigned long long nBefore = model.SolveSnapshot().m_nNodes;
    m_pWindow->View().repaint();
    const unsigned long long nAfter = model.SolveSnapshot().m_nNodes;
    const std::string sTail = m_pWindow->View().PaintedLine().m_sTail;
    const unsigned long long nTail = std::stoull(sTail.substr(sTail.rfind(' ') + 1));
    QVERIFY2(nTail >= nBefore && nTail <= nAfter && nBefore > 0,
             qPrintable(QString::fromStdString(sTail) + QStringLiteral(" / caption %1").arg(nBefore)));

    // Once a line shows, it stays while the run goes on (the next line replaces it, never none).
    m_pWindow->RunCommand(kCmdResume);
    int nSamples = 0, nEmpty = 0;
    for (int i = 0; i < 16; ++i) {
        QTest::qWait(250);
        if (!model.IsSolvingCurrentProblem() || model.IsPaused()) break;
        ++nSamples;
        if (ProgressRowsSnapshot().m_vRows.empty()) ++nEmpty;
    }
    QVERIFY2(nSamples >= 2 && nEmpty == 0, qPrintable(QStringLiteral("%1 of %2 samples without a line").arg(nEmpty).arg(nSamples)));
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
}

void TWindowStepsTest::AClickOnTheProgressPanelChangesItsSize() {
    Open("1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    TBoardView& view = m_pWindow->View();
    const TRect panel = view.PanelRect();
    const QPoint pt(panel.m_nLeft + 100, panel.m_nTop + 10);
    QVERIFY(!m_pWindow->IsPanelEnlarged());
    QTest::mouseClick(&view, Qt::LeftButton, {}, pt);
    QVERIFY(m_pWindow->IsPanelEnlarged());
    QTRY_VERIFY(view.PanelRect().m_nHeight > panel.m_nHeight);
    QTest::mouseClick(&view, Qt::LeftButton, {}, pt);
    QVERIFY(!m_pWindow->IsPanelEnlarged());
    QTRY_COMPARE(view.PanelRect().m_nHeight, panel.m_nHeight);

    // A window the user made larger than the enlarged panel needs keeps its size both ways (the
    // clicks once shrank it to the smallest window).
    const QSize largeSize(780, 740);   // (the offscreen screen holds no more)
    m_pWindow->resize(largeSize);
    QTRY_COMPARE(m_pWindow->size(), largeSize);
    // (The clicks aim at the panel as the layout draws it at each size.)
    const auto ClickPanel = [&view] {
        const TRect now = view.PanelRect();
        ClickLayoutPoint(view, QPoint(now.m_nLeft + 100, now.m_nTop + 10));
    };
    for (int i = 0; i < 2; ++i) {
        ClickPanel();
        QCOMPARE(m_pWindow->IsPanelEnlarged(), i == 0);
        QTest::qWait(50);
        QCOMPARE(m_pWindow->size(), largeSize);
    }
    // One a little short of it grows by what the panel lacks, and gives that back alone.
    m_pWindow->resize(720, 600);
    QTRY_COMPARE(m_pWindow->size(), QSize(720, 600));
    const int nViewHeight = view.height();
    ClickPanel();
    QTRY_COMPARE(view.height(), std::max(nViewHeight, kClientHeight + EnlargedPanelGrowth(3)));
    QCOMPARE(m_pWindow->width(), 720);
    ClickPanel();
    QTRY_COMPARE(m_pWindow->size(), QSize(720, 600));
}

void TWindowStepsTest::StoppingTheRunToLeaveWaitsForItsEnd() {
    Open("1 #6\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n2 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    TWindowModel& model = m_pWindow->Model();
    model.SetFirstMoveThreadCount(1);
    QVERIFY(model.StartSolving(true));
    TChessProblem* pSolved = model.Problem();
    QTRY_VERIFY_WITH_TIMEOUT(pSolved->GetTempRegister() && pSolved->GetTempRegister()->ElementsIn() > 0, 20000);
    m_pPrompt->Script({TPromptAnswer::Yes});
    m_pWindow->RunCommand(kCmdNext);
    QCOMPARE(model.Problem()->m_nId, 2);
    QCOMPARE(model.SolveState(), TSolveState::Idle);
    QCOMPARE(pSolved->GetTempRegister()->ElementsIn(), 0u);
    QVERIFY(model.StatusText().empty());
}

QTEST_MAIN(TWindowStepsTest)
#include "window_position_setting_test.moc"
