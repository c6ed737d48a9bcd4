// The window on the offscreen platform, on move lists pasted with Ctrl+V as scores write them:
// a pawn capture by its two files ("ed", en passant too) and a mate marked the way the move
// list marks it ("Rh8x") play on the board; a list with a move that is not there plays nothing.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "core/types.h"
#include "problem/chess_problem.h"
#include "ui/main_window.h"
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;

class TWindowPastedMovesTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { InitFixture(); }
    void init() { InitWindow(); }
    void cleanup() { CleanupWindow(platform::TPromptAnswer::No); }

    void ScoresWithTwoFileCapturesAndMateMarksPlay();
    void AMoveListThatCannotBePlayedNamesItsMove_data();
    void AMoveListThatCannotBePlayedNamesItsMove();

private:
    // Pastes sText with Ctrl+V on the shown position.
    void Paste(const QString& sText) {
        QApplication::clipboard()->setText(sText);
        m_pWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
        QTest::keyClick(m_pWindow.get(), Qt::Key_V, Qt::ControlModifier);
    }
    // The moves from the problem's start to the shown position.
    [[nodiscard]] int PlayedMoves() const {
        int n = 0;
        for (const TChessboard* p = m_pWindow->Model().ShownPosition(); p && p->m_pParent; p = p->m_pParent) ++n;
        return n;
    }
};

void TWindowPastedMovesTest::ScoresWithTwoFileCapturesAndMateMarksPlay() {
    const TWindowModel& model = m_pWindow->Model();
    OpenText("1 #2\n{\n\tFEN: 4k3/3p4/8/4P3/8/8/8/4K3\n}\n\n"
             "2 #1\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n\n"
             "3 #2\n{\n\tFEN: 4k3/3p4/8/4P3/8/8/8/4K3\n}\n");
    if (model.IsSettingPosition()) m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(!model.IsSettingPosition());

    // "ed" after Black's double step is the en-passant capture.
    const std::size_t nPrompts = Prompts();
    Paste(QStringLiteral("1. Ke2 d5 2. ed"));
    QCOMPARE(Prompts(), nPrompts);
    QCOMPARE(PlayedMoves(), 3);
    const TChessboard& shown = *model.ShownPosition();
    QCOMPARE(shown.m_board[Sq("d6")], WHITE_PAWN);
    QCOMPARE(shown.m_board[Sq("d5")], EMPTY);
    QCOMPARE(shown.m_board[Sq("e5")], EMPTY);

    // The move list's own mate mark reads as the move it follows.
    ShowProblem(2);
    Paste(QStringLiteral("1. Rh8x"));
    QCOMPARE(Prompts(), nPrompts);
    QCOMPARE(PlayedMoves(), 1);
    QCOMPARE(model.ShownPosition()->m_board[Sq("h8")], WHITE_ROOK);

    // A pawn capture that is not there ("ef": no man on f5) plays nothing and is said.
    ShowProblem(3);
    Paste(QStringLiteral("1. ef"));
    QCOMPARE(Prompts(), nPrompts + 1);
    QCOMPARE(PlayedMoves(), 0);
}

// A pasted move list with a move that cannot be played, or longer than the stipulation, is
// refused with that move (its number and text) or the stipulation named, and plays nothing.
void TWindowPastedMovesTest::AMoveListThatCannotBePlayedNamesItsMove_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("playedFirst");   // moves played on the board before the paste
    QTest::addColumn<QString>("said");
    QTest::newRow("an illegal second move") << QStringLiteral("1. Ka6-b6 Ka8-a7") << 0
                                            << QStringLiteral("the move 1... Ka8-a7 cannot be played in the position reached");
    QTest::newRow("an illegal first move") << QStringLiteral("1. Ka6-a7 Ka8-b8") << 0
                                           << QStringLiteral("the move 1. Ka6-a7 cannot be played in the position reached");
    QTest::newRow("longer than the stipulation")
        << QStringLiteral("1. Ka6-b6 h6-h5 2. Ne8-c7 Ka8-b8 3. a7-a8Q") << 0
        << QStringLiteral("the move 2... Ka8-b8 goes beyond the stipulation #2");
    QTest::newRow("from a later position") << QStringLiteral("Ka8-b7") << 1
                                           << QStringLiteral("the move 1... Ka8-b7 cannot be played in the position reached");
}

void TWindowPastedMovesTest::AMoveListThatCannotBePlayedNamesItsMove() {
    QFETCH(QString, pasted);
    QFETCH(int, playedFirst);
    QFETCH(QString, said);
    const TWindowModel& model = m_pWindow->Model();
    OpenText("1 #2\n{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n}\n");
    if (model.IsSettingPosition()) m_pWindow->RunCommand(kCmdPositionSetting);
    if (playedFirst == 1) QCOMPARE(m_pWindow->Model().PlayUserMove(MakeMove(Sq("a6"), Sq("b6"))), TUserMoveResult::Made);
    const std::size_t nPrompts = Prompts();
    Paste(pasted);
    QCOMPARE(Prompts(), nPrompts + 1);
    QCOMPARE(QString::fromStdWString(LastPrompt().m_sText), QStringLiteral("Operation failed:\n") + said);
    QCOMPARE(PlayedMoves(), playedFirst);
    QCOMPARE(model.ShownPosition()->m_board[Sq("a6")] == EMPTY, playedFirst == 1);
}

QTEST_MAIN(TWindowPastedMovesTest)
#include "window_pasted_moves_test.moc"
