// The best defence as a user asks for it in the window: a problem pasted with Ctrl+V, F5 for its
// key, F5 (or Shift+F5) again for Black's defence, the Stop of the Solve menu. The suite runs it
// on the offscreen platform, the CI on an X server under openbox.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <thread>
#include <string>

#include "core/perft.h"
#include "solving/engine_setup.h"
#include "solving/threats.h"
#include "solving/user_moves.h"
#include "ui/board/board_view.h"
#include "ui/model/texts.h"
#include "window_fixture.h"
#include "window_table_folders.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;

class TWindowBestDefenceTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { InitFixture(); }
    void init() {
        InitWindow(platform::TPromptAnswer::No);
        m_pWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
        m_pWindow->Model().SetFirstMoveThreadCount(4);
    }
    void cleanup() {
        StopAnyRun();
        m_pWindow->Model().WatchDefenceSteps(nullptr);
        SetLanguageIndex(kLanguageEnglish);
        CleanupWindow(platform::TPromptAnswer::No);
    }
    void TheDefenceAfterALongKeyNamesOnlyTheLongestReplies_data();
    void TheDefenceAfterALongKeyNamesOnlyTheLongestReplies();
    void AStoppedRankingSaysSoAndPlaysNothing();
    void AStopWhileTheLongestIsSearchedNamesNothing();
    void TheRefutationSaidAndPlayedIsTheSameWithTablesAsWithout();
    void TheLostQueenEndingsPlayTheCommandLinesFirstDefence();
    void TheOnlyReplySaysWhetherItStopsTheMate();
    void AZugzwangKeySaysThatItThreatensNothing();

private:
    // A problem block pasted as a user pastes it, over the one problem of a file just opened.
    void Paste(const QString& sBlock) {
        OpenText("1 #2\n{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n}\n");
        QApplication::clipboard()->setText(sBlock);
        QTest::keyClick(m_pWindow.get(), Qt::Key_V, Qt::ControlModifier);
    }
    // The status text as the panel paints it now.
    [[nodiscard]] QString Panel() const {
        m_pWindow->View().repaint();
        return m_pWindow->View().PanelStatusText();
    }
    [[nodiscard]] static QString Said(TText eText) { return QString::fromStdWString(Text(eText)); }
    // A window started in the folder reads the tables there.
    void OpenWindowIn(const std::filesystem::path& folder) {
        CleanupWindow(platform::TPromptAnswer::No);
        std::filesystem::current_path(folder);
        init();
    }
    // The limit only catches a run that never ends: the seven-mover's solve and its defence
    // take some 15 s in a release build, and under ASan+UBSan, beside the other tests, one of them
    // once ended 150 ms after a limit of two minutes.
    void AwaitIdle(int nMilliseconds = 300000) {
        QTRY_VERIFY_WITH_TIMEOUT(m_pWindow->Model().SolveState() == TSolveState::Idle, nMilliseconds);
    }
};

void TWindowBestDefenceTest::TheDefenceAfterALongKeyNamesOnlyTheLongestReplies_data() {
    QTest::addColumn<bool>("all");
    QTest::newRow("F5") << false;
    QTest::newRow("Shift+F5") << true;
}

// A seven-mover of the long bench: F5 plays its key Qb1-f1, and F5 again (Black to move, 12
// plies left) answers from the solved problem's register. White mates in five after Rd4-d8 and
// after Rc6:c5, in six after the others: those two are not named, and Bh3:f1 is played.
void TWindowBestDefenceTest::TheDefenceAfterALongKeyNamesOnlyTheLongestReplies() {
    QFETCH(bool, all);
    TWindowModel& model = m_pWindow->Model();
    Paste(QStringLiteral("1 #7 { FEN: 7R/n1p1pBk1/2r2pP1/1qN5/3rP1PP/4p1Kb/1Bn5/bQ6 }"));
    QVERIFY(model.Problem() && model.Problem()->GetMoveCount() == 7);
    QTest::keyClick(m_pWindow.get(), Qt::Key_F5);
    AwaitIdle();
    QTRY_COMPARE(model.Line().Line().size(), std::size_t(1));
    QCOMPARE(MoveToUci(model.Line().Line().front()), std::string("b1f1"));
    QTest::keyClick(m_pWindow.get(), Qt::Key_F5, all ? Qt::ShiftModifier : Qt::NoModifier);
    AwaitIdle();
    const QString sExpected = Said(TText::MatesWhateverBlackDoes) + QStringLiteral("Bh3:f1") +
                              Said(TText::EquivalentMoves) + QStringLiteral("Qb5-b8, Qb5:f1, Kg7:h8 (");
    QTRY_VERIFY2(Panel().startsWith(sExpected), qPrintable(Panel()));
    QVERIFY2(!Panel().contains(QStringLiteral("Rd4-d8")) && !Panel().contains(QStringLiteral("Rc6:c5")), qPrintable(Panel()));
    QTRY_COMPARE(model.Line().Line().size(), std::size_t(2));
    QCOMPARE(MoveToUci(model.Line().Line().back()), std::string("h3f1"));
}

// A six-mover whose key f7-f8N leaves 33 replies each mated in five; Shift+F5 ranks them by trials
// for seconds. Stopped from the Solve menu once the trials have begun, the window names none of
// them: the panel says first that the analysis was stopped and lists the 33 as not ranked, in
// each language, and the board stays where it was.
void TWindowBestDefenceTest::AStoppedRankingSaysSoAndPlaysNothing() {
    TWindowModel& model = m_pWindow->Model();
    Paste(QStringLiteral("1 #6 { FEN: 8/r1r1pP1q/3pPbp1/1b1n2Pn/5kPP/3p1N1K/4pQBN/8 }"));
    QCOMPARE(model.PlayUserMove(MakeMove(Sq("f7"), Sq("f8"), FIG_KNIGHT)), TUserMoveResult::Made);
    std::atomic<bool> bTrials{false};
    model.WatchDefenceSteps([&](TDefenceStep eStep) {
        if (eStep == TDefenceStep::Trials) bTrials = true;
    });
    QTest::keyClick(m_pWindow.get(), Qt::Key_F5, Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(bTrials.load() || model.SolveState() == TSolveState::Idle, 60000);
    QVERIFY2(bTrials.load(), "the trials began");
    QAction* pStop = m_pWindow->Action(kCmdStop);
    QVERIFY(pStop && pStop->isEnabled());
    pStop->trigger();
    AwaitIdle();
    QTest::qWait(900);   // longer than a move played would take to show
    QCOMPARE(model.Line().Line().size(), std::size_t(1));
    for (const std::uint16_t nCommand : {kCmdPolish, kCmdUkrainian, kCmdEnglish}) {
        m_pWindow->RunCommand(nCommand);
        const QString sHead = Said(TText::AnalysisStoppedByUser) + Said(TText::RankingStoppedLongestReplies);
        // (the men by the letters of the language: Polish ones in Polish)
        const QString sFirst = nCommand == kCmdPolish ? QStringLiteral("e2-e1H, e2-e1W, e2-e1G, e2-e1S, d3-d2, ")
                                                      : QStringLiteral("e2-e1Q, e2-e1R, e2-e1B, e2-e1N, d3-d2, ");
        QTRY_VERIFY2(Panel().startsWith(sHead + sFirst), qPrintable(Panel()));
        QCOMPARE(Panel().mid(sHead.size()).count(QLatin1Char(',')), 32);
        QVERIFY2(!Panel().contains(Said(TText::MatesWhateverBlackDoes)), qPrintable(Panel()));
    }
}

// The same six-mover stopped a step earlier, while its longest defences are searched: no reply is
// proved to hold out longest, so none is named "the best it looks" nor played (the window named
// the best decided so far, "(stopped by user)", and played it, where the command line names none).
void TWindowBestDefenceTest::AStopWhileTheLongestIsSearchedNamesNothing() {
    TWindowModel& model = m_pWindow->Model();
    Paste(QStringLiteral("1 #6 { FEN: 8/r1r1pP1q/3pPbp1/1b1n2Pn/5kPP/3p1N1K/4pQBN/8 }"));
    QCOMPARE(model.PlayUserMove(MakeMove(Sq("f7"), Sq("f8"), FIG_KNIGHT)), TUserMoveResult::Made);
    std::atomic<bool> bLongest{false}, bStopped{false};
    // The step waits (a while at most) until the stop has been given, so that the stop falls in it.
    model.WatchDefenceSteps([&](TDefenceStep eStep) {
        if (eStep != TDefenceStep::LongestDefence) return;
        bLongest = true;
        for (int i = 0; i < 500 && !bStopped.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    QTest::keyClick(m_pWindow.get(), Qt::Key_F5, Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(bLongest.load() || model.SolveState() == TSolveState::Idle, 60000);
    QVERIFY2(bLongest.load(), "the longest defences were searched");
    QAction* pStop = m_pWindow->Action(kCmdStop);
    QVERIFY(pStop && pStop->isEnabled());
    pStop->trigger();
    bStopped = true;
    AwaitIdle();
    QTest::qWait(900);   // longer than a move played would take to show
    QCOMPARE(model.Line().Line().size(), std::size_t(1));
    QTRY_VERIFY2(Panel().startsWith(Said(TText::AnalysisStoppedByUser)), qPrintable(Panel()));
    QVERIFY2(!Panel().contains(Said(TText::MatesWhateverBlackDoes)), qPrintable(Panel()));
    QVERIFY2(!Panel().contains(QStringLiteral("e2-e1Q")), qPrintable(Panel()));
}

// Queen against rook after Qb3-b2, six moves left: every reply refutes. With the tables of the
// material in the working folder F5 answers from them at once, and names and plays the refutation
// the search names and plays without them, Ke8-e7 (the tables named and played Ra8-d8).
void TWindowBestDefenceTest::TheRefutationSaidAndPlayedIsTheSameWithTablesAsWithout() {
    // The program's road: the reply scorer orders the search's replies, as the window starts it.
    InstallEngineFamilies();
    const std::filesystem::path back = std::filesystem::current_path();
    const std::filesystem::path withTables = Dir() / "with-tables", without = Dir() / "without-tables";
    QVERIFY(MakeTableFolders(withTables, without, {"Q", "R", "Qr"}));
    QStringList vSaid;
    std::vector<std::string> vPlayed;
    std::vector<bool> vFromTables;
    for (const std::filesystem::path& folder : {withTables, without}) {
        OpenWindowIn(folder);
        TWindowModel& model = m_pWindow->Model();
        OpenText("1 #7 { FEN: r3k3/8/8/8/8/1Q6/8/4K3 }\n");
        QCOMPARE(model.PlayUserMove(MakeMove(Sq("b3"), Sq("b2"))), TUserMoveResult::Made);
        std::atomic<bool> bSearched{false};
        model.WatchDefenceSteps([&](TDefenceStep eStep) {
            if (eStep == TDefenceStep::Engine) bSearched = true;
        });
        QTest::keyClick(m_pWindow.get(), Qt::Key_F5);
        AwaitIdle();
        QTRY_COMPARE(model.Line().Line().size(), std::size_t(2));
        const QString sPanel = Panel();
        vSaid.push_back(sPanel.left(sPanel.lastIndexOf(QStringLiteral(" ("))));   // without the seconds
        vPlayed.push_back(MoveToUci(model.Line().Line().back()));
        vFromTables.push_back(!bSearched.load());
        model.WatchDefenceSteps(nullptr);
        std::filesystem::current_path(back);
    }
    QVERIFY2(vFromTables[0] && !vFromTables[1], "the tables answered in their folder, the search in the other");
    QVERIFY2(vSaid[0].startsWith(Said(TText::RefutationsFound) + QStringLiteral("Ke8-e7")), qPrintable(vSaid[0]));
    QCOMPARE(vSaid[0], vSaid[1]);
    QCOMPARE(vPlayed[0], std::string("e8e7"));
    QCOMPARE(vPlayed[1], vPlayed[0]);
}

// Queen against the bare king after White's move, five moves left: every reply is mated within
// them. F5 asks for the first refutation, so the equally long defences are not ranked at ten
// plies (Shift+F5 ranks them), and the window plays the defence `solve --defence` names first,
// answered from the tables in their folder and searched in the other.
void TWindowBestDefenceTest::TheLostQueenEndingsPlayTheCommandLinesFirstDefence() {
    InstallEngineFamilies();
    const std::filesystem::path back = std::filesystem::current_path();
    const std::filesystem::path withTables = Dir() / "q-tables", without = Dir() / "q-none";
    QVERIFY(MakeTableFolders(withTables, without, {"Q"}));
    struct TCase {
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        const char* m_szPlayed;
    };
    const TCase aCases[] = {
        {"8/8/8/2Q5/8/8/8/k3K3", "c5", "c6", "a1a2"},
        {"8/8/8/K7/8/4Q3/1k6/8", "e3", "e1", "b2b3"},
        {"7k/8/8/8/4Q3/3K4/8/8", "e4", "e6", "h8h7"},
    };
    for (const std::filesystem::path& folder : {withTables, without}) {
        OpenWindowIn(folder);
        TWindowModel& model = m_pWindow->Model();
        std::atomic<bool> bSearched{false};
        model.WatchDefenceSteps([&](TDefenceStep eStep) {
            if (eStep == TDefenceStep::Engine) bSearched = true;
        });
        for (const TCase& c : aCases) {
            OpenText(std::string("1 #6 { FEN: ") + c.m_szFen + " }\n");
            QCOMPARE(model.PlayUserMove(MakeMove(Sq(c.m_szFrom), Sq(c.m_szTo))), TUserMoveResult::Made);
            QTest::keyClick(m_pWindow.get(), Qt::Key_F5);
            AwaitIdle();
            QTRY_COMPARE(model.Line().Line().size(), std::size_t(2));
            const std::string sPlayed = MoveToUci(model.Line().Line().back());
            QVERIFY2(sPlayed == c.m_szPlayed, qPrintable(QString::fromStdString(folder.filename().string() + " " +
                                                                                 c.m_szFen + ": " + sPlayed) +
                                                         QStringLiteral(" ") + Panel()));
        }
        model.WatchDefenceSteps(nullptr);
        QCOMPARE(bSearched.load(), folder == without);
        std::filesystem::current_path(back);
    }
}

// F5 names Black's only reply without the defence search, and says what the search after it
// proved, in each language: after the try Ne8-d6 of k3N3/P7/K6p h6-h5 refutes the mate, after the
// key Ka6-b6 it does not stop it, nor does Kh8-h7 after Kf6-f7 of 7k/8/5K2/8/8/8/8/R7 (the window
// said "The only reply: h6-h5" alike after both, where Shift+F5 and the command line gave their
// verdicts).
void TWindowBestDefenceTest::TheOnlyReplySaysWhetherItStopsTheMate() {
    TWindowModel& model = m_pWindow->Model();
    const struct {
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        const char* m_szReply;
        TText m_eVerdict;
    } aCases[] = {
        {"k3N3/P7/K6p/8/8/8/8/8", "e8", "d6", "h6-h5", TText::ReplyRefutesMate},
        {"k3N3/P7/K6p/8/8/8/8/8", "a6", "b6", "h6-h5", TText::ReplyDoesNotStopMate},
        {"7k/8/5K2/8/8/8/8/R7", "f6", "f7", "Kh8-h7", TText::ReplyDoesNotStopMate},
    };
    for (const auto& c : aCases) {
        OpenText(std::string("1 #2 { FEN: ") + c.m_szFen + " }\n");
        QCOMPARE(model.PlayUserMove(MakeMove(Sq(c.m_szFrom), Sq(c.m_szTo))), TUserMoveResult::Made);
        QTest::keyClick(m_pWindow.get(), Qt::Key_F5);
        AwaitIdle();
        QTRY_COMPARE(model.Line().Line().size(), std::size_t(2));
        for (const std::uint16_t nCommand : {kCmdPolish, kCmdUkrainian, kCmdEnglish}) {
            m_pWindow->RunCommand(nCommand);
            const QString sSaid = Said(TText::OnlyReply) + QString::fromUtf8(c.m_szReply) + Said(c.m_eVerdict);
            QTRY_VERIFY2(Panel().startsWith(sSaid), qPrintable(Panel() + QStringLiteral(" / ") + sSaid));
        }
    }
}

// A key that threatens nothing says so, as a key with a threat names it: sample 3's Qg3-g8 after
// F5 ("no threat (zugzwang)", proved by the threat search after a Black pass), sample 4's f2-f4
// with its threat, in each language.
void TWindowBestDefenceTest::AZugzwangKeySaysThatItThreatensNothing() {
    TWindowModel& model = m_pWindow->Model();
    const struct {
        const char* m_szFen;
        const char* m_szKey;
        bool m_bZugzwang;
    } aCases[] = {
        {"7B/8/8/8/8/p1K3Q1/5P2/1k6", "Qg3-g8", true},
        {"5r2/2P1p3/1K1k2N1/1bN1p1p1/2P1P1pB/6PB/5P2/5r1R", "f2-f4", false},
    };
    for (const auto& c : aCases) {
        OpenText(std::string("1 #2 { FEN: ") + c.m_szFen + " }\n");
        QTest::keyClick(m_pWindow.get(), Qt::Key_F5);
        AwaitIdle();
        QTRY_COMPARE(model.Line().Line().size(), std::size_t(1));
        for (const int nLanguage : {kLanguagePolish, kLanguageUkrainian, kLanguageEnglish}) {
            m_pWindow->RunCommand(nLanguage == kLanguagePolish ? kCmdPolish : nLanguage == kLanguageUkrainian ? kCmdUkrainian : kCmdEnglish);
            const QString sNoThreat = QString::fromStdString(NoThreatText(true, nLanguage));
            QTRY_VERIFY2(Panel().startsWith(QString::fromStdString(PieceLettersFor(c.m_szKey, nLanguage))), qPrintable(Panel()));
            QCOMPARE(Panel().contains(sNoThreat), c.m_bZugzwang);
            if (!c.m_bZugzwang) {
                const QString sThreatWord = nLanguage == kLanguagePolish ? QStringLiteral("; groźba: ")
                                            : nLanguage == kLanguageUkrainian ? QStringLiteral("; загроза: ")
                                                                              : QStringLiteral("; threat: ");
                QVERIFY2(Panel().contains(sThreatWord), qPrintable(Panel()));
            }
        }
    }
}

QTEST_MAIN(TWindowBestDefenceTest)
#include "window_best_defence_test.moc"
