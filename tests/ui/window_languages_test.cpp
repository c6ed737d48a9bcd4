// The window in Polish and in Ukrainian, as a user walks it: its menus, the dialogs its commands
// open, the file dialogs' filters and the boxes of the register files, the tables, a save and the
// options dialog's refusals say nothing in English. The CI runs this on an X server under
// openbox, the suite on the offscreen platform; the window's own boxes answer (no headless
// prompt).
//
// English is told by its words: those of the English forms of the window's texts that no Polish
// or Ukrainian form uses (a key's name, FEN, a heuristic's name stand in every language), and the
// words English sentences are made of. A file's name, a folder and the system's own error text
// (after the program's words, in parentheses) are not the window's words.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/file_write.h"
#include "platform/single_instance.h"
#include "tables/generator.h"
#include "tables/table_files.h"
#include "platform/text.h"
#include "core/heuristic_flags.h"
#include "engine/search/main/solve.h"
#include "engine/state/heuristic_texts.h"
#include "problem/chess_problem.h"
#include "problem/read_report_text.h"
#include "registers/temporary/tmpreg_file.h"
#include "ui/board/board_view.h"
#include "ui/dialogs/heuristics_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/model/about.h"
#include "ui/model/progress_rows.h"
#include "ui/model/start_settings.h"
#include "ui/qt_platform.h"
#include "ui/model/texts.h"
#include "window_fixture.h"
#include "window_work_helpers.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;
namespace fs = std::filesystem;

namespace {

// ---- what is English ------------------------------------------------------------------------

// Lower-case runs of Latin letters (and apostrophes inside a word) of two letters or more.
// A word with a letter of Polish in it ("listę", "Język") is none of English.
QStringList WordsOf(const QString& s) {
    QStringList v;
    static const QRegularExpression kWord(QStringLiteral("[A-Za-z\\x{C0}-\\x{24F}]+(?:'[A-Za-z]+)?"));
    static const QRegularExpression kEnglishLetters(QStringLiteral("^[a-z']+$"));
    for (auto it = kWord.globalMatch(s); it.hasNext();) {
        const QString w = it.next().captured().toLower();
        if (w.size() >= 2 && kEnglishLetters.match(w).hasMatch()) v << w;
    }
    return v;
}

// The words that say a text is English.
const std::set<QString>& EnglishWords() {
    static const std::set<QString> s_set = [] {
        std::set<QString> setEnglish, setOther;
        for (const TTextRow& row : TextTable()) {
            const QStringList vRowEnglish = WordsOf(QString::fromWCharArray(row.m_sEnglish.data(), qsizetype(row.m_sEnglish.size())));
            for (const QString& w : vRowEnglish) setEnglish.insert(w);
            // A word the translation shares with its own English text is no evidence of Polish or
            // Ukrainian: "Tak (quick mode)" made "quick" and "mode" read as Polish words.
            for (const std::wstring_view s : {row.m_sPolish, row.m_sUkrainian})
                for (const QString& w : WordsOf(QString::fromWCharArray(s.data(), qsizetype(s.size()))))
                    if (!vRowEnglish.contains(w)) setOther.insert(w);
        }
        // Short words Polish writes alike, though no text of the table may hold them yet; the
        // words Polish spells as English does; names and abbreviations of every language.
        for (const char* sz : {"do", "to", "na", "no", "by", "on", "we", "same", "od", "po", "go", "co", "za", "ma", "je",
                               "ja", "ta", "te", "tu", "mu", "ze", "ile", "as", "ten", "tam", "pan", "problem", "program",
                               "test", "start", "menu", "tag", "log", "format", "mb", "gb", "fen", "id",
                               "ctrl", "shift", "ok", "ram", "max", "min", "pdb", "yacpdb", "nalimov", "syzygy", "lichess",
                               "rev", "mtl", "lfqm", "ffm", "ini", "cp", "sh", "precalc", "lz", "lzw", "polski",
                               "english"})
            setOther.insert(QString::fromLatin1(sz));
        std::set<QString> set;
        for (const QString& w : setEnglish)
            if (!setOther.count(w)) set.insert(w);
        // What English sentences are made of, whatever the window's texts hold.
        for (const char* sz : {"the", "of", "and", "is", "it", "its", "this", "that", "these", "those", "was", "were",
                               "be", "been", "are", "not", "cannot", "can", "could", "has", "have", "had", "with", "for",
                               "from", "at", "or", "which", "will", "would", "should", "must", "into", "than", "then",
                               "there", "their", "them", "they", "all", "any", "each", "every", "yes", "you", "your",
                               "file", "files", "found", "results", "result", "register", "table", "position",
                               "positions", "solution", "solutions", "error", "question", "cancelled", "complete",
                               "index", "lock", "engine", "threads", "number", "moves", "move", "holds", "written",
                               "read", "write", "save", "saved", "white", "black", "king", "pieces", "stopped",
                               "failed", "warning", "information", "nothing", "only", "when", "while", "what", "if",
                               "but", "left", "lost", "lose", "damaged", "check", "empty", "folder", "fault", "fixed",
                               "fixable", "repaired", "past", "end", "numbered", "keep", "single", "instance",
                               "wants", "different", "accept", "filters", "image", "solver", "syntax",
                               // a date as English writes it (the About text's build date was "Jan  3")
                               "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"})
            set.insert(QString::fromLatin1(sz));
        return set;
    }();
    return s_set;
}

// The system's own error texts (strerror), which the window passes on as the system says them.
const QStringList& SystemErrorTexts() {
    static const QStringList s_v = [] {
        QStringList v;
        for (int n = 1; n < 134; ++n) v << QString::fromLocal8Bit(std::strerror(n));
        // The longest first: "No such file or directory" before a shorter text inside it.
        std::sort(v.begin(), v.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return v;
    }();
    return s_v;
}

// The English words of s, after what is no word of the window's is taken out: a file's or a
// folder's name, the system's error text.
// The names every language writes in Latin letters.
const std::set<QString>& LatinNames() {
    static const std::set<QString> s_set = [] {
        std::set<QString> set;
        for (const char* sz : {"fen", "id", "ctrl", "shift", "ok", "ram", "max", "min", "pdb", "yacpdb", "syzygy",
                               "wdl", "lichess", "rev", "mtl", "lfqm", "ffm", "ini", "cp", "sh", "precalc", "lz",
                               "lzw", "esc", "tab"})
            set.insert(QString::fromLatin1(sz));
        return set;
    }();
    return s_set;
}

// bLatinIsForeign: the text's language is written in other letters (Ukrainian), so any word in
// Latin letters but a name is left behind ("MB" beside a size).
QStringList EnglishLeftIn(QString s, const QStringList& vNotWindows, bool bLatinIsForeign = false) {
    for (const QString& sOut : vNotWindows)
        if (!sOut.isEmpty()) s.replace(sOut, QStringLiteral(" "));
    for (const QString& sSystem : SystemErrorTexts()) s.replace(sSystem, QStringLiteral(" "));
    // A menu's letter mark; the names of keys, options and heuristics ("SchedulerLevels",
    // "SH_SEASNAKE", "FindForcedMate") and a file type's name before its pattern ("TMPREG
    // (*.tmpReg)"), which stand alike in every language.
    static const QRegularExpression kAddress(QStringLiteral("https?://\\S+"));
    s.replace(kAddress, QStringLiteral(" "));
    static const QRegularExpression kEntity(QStringLiteral("&[a-z]+;"));
    s.replace(kEntity, QStringLiteral(" "));
    s.remove(QLatin1Char('&'));
    // A material's letters ("QBBPP", "Qq"), a move or a square ("Rc1-c8x", "Ka8"), the program's
    // name, an address.
    static const QRegularExpression kChess(QStringLiteral("\\b[KQRBNP][KQRBNPkqrbnp]*\\b|\\b[KQRBN]?[a-h][1-8]\\S*|"
                                                          "\\S+@\\S+|\\bTarnwick\\b"));
    s.replace(kChess, QStringLiteral(" "));
    // Keys as a keyboard names them ("Ctrl+Home") and a section of options.ini ("[chess]") too.
    static const QRegularExpression kNames(QStringLiteral("\\S*(_|::)\\S*|\\b[A-Za-z][a-z]+[A-Z][A-Za-z]*\\b|\\b[A-Z]{2,}(?= \\(\\*\\.)|"
                                                          "\\b(Ctrl|Shift|Alt)\\+\\S+|\\[[a-z]+\\]"));
    s.replace(kNames, QStringLiteral(" "));
    static const QRegularExpression kTag(QStringLiteral("<[^>]*>"));
    s.replace(kTag, QStringLiteral(" "));
    static const QRegularExpression kPath(QStringLiteral("\\S*[/\\\\]\\S*"));
    s.replace(kPath, QStringLiteral(" "));
    static const QRegularExpression kFileName(QStringLiteral("\\S+\\.(cp|tmpReg|txt|ini|log|lock|precalc|lz4|lzw|manifest)\\b"));
    s.replace(kFileName, QStringLiteral(" "));
    QStringList v;
    for (const QString& w : WordsOf(s))
        if ((EnglishWords().count(w) || (bLatinIsForeign && !LatinNames().count(w))) && !v.contains(w)) v << w;
    return v;
}

// ---- what the window shows ------------------------------------------------------------------

struct TShownText {
    QString m_sWhere;   // which box, dialog or menu
    QString m_sText;
};

// The texts of a widget and its children: captions, labels, buttons, boxes' items, tabs,
// tooltips, a file dialog's filters.
void CollectTexts(QWidget& w, const QString& sWhere, QList<TShownText>& v) {
    QStringList vSeen;   // a box's label repeats its text, a button its tooltip
    const auto Add = [&](const QString& s) {
        if (s.trimmed().isEmpty() || vSeen.contains(s)) return;
        vSeen << s;
        v.push_back({sWhere, s});
        if (qEnvironmentVariableIsSet("TARNWICK_DUMP_TEXTS")) qInfo().noquote() << sWhere << "|" << QString(s).replace(QLatin1Char('\n'), QStringLiteral(" / "));
    };
    Add(w.windowTitle());
    if (auto* pBox = qobject_cast<QMessageBox*>(&w)) {
        Add(pBox->text());
        Add(pBox->informativeText());
    }
    if (auto* pFiles = qobject_cast<QFileDialog*>(&w))
        for (const QString& s : pFiles->nameFilters()) Add(s);
    for (QWidget* p : w.findChildren<QWidget*>()) {
        Add(p->toolTip());
        if (auto* pLabel = qobject_cast<QLabel*>(p)) Add(pLabel->text());
        // (the help viewer's text)
        if (auto* pEdit = qobject_cast<QPlainTextEdit*>(p)) Add(pEdit->toPlainText());
        if (auto* pButton = qobject_cast<QAbstractButton*>(p)) Add(pButton->text());
        if (auto* pGroup = qobject_cast<QGroupBox*>(p)) Add(pGroup->title());
        if (auto* pCombo = qobject_cast<QComboBox*>(p); pCombo && !qobject_cast<QFileDialog*>(&w))
            for (int i = 0; i < pCombo->count(); ++i) Add(pCombo->itemText(i));
        if (auto* pTabs = qobject_cast<QTabWidget*>(p))
            for (int i = 0; i < pTabs->count(); ++i) Add(pTabs->tabText(i));
    }
}

void CollectMenuTexts(QMenu& menu, QList<TShownText>& v) {
    v.push_back({QStringLiteral("menu"), menu.title()});
    for (QAction* p : menu.actions()) {
        if (p->menu()) CollectMenuTexts(*p->menu(), v);
        else if (!p->isSeparator()) v.push_back({QStringLiteral("menu ") + menu.title(), p->text()});
    }
}

// Every dialog and box that opens while it lives: its texts are kept, then it is closed, a box
// with the next of the answers given (when it has that button; else OK, else its first), a file
// dialog and any other dialog with Cancel. A box is left on the screen a few ticks first.
class TDialogWalker final : public QObject {
public:
    explicit TDialogWalker(QList<TShownText>& vTexts) : m_vTexts(vTexts) {
        m_poll.setInterval(30);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Tick(); });
        m_poll.start();
    }
    // The answers of the next boxes, one each in their order.
    void Answer(QList<QMessageBox::StandardButton> vButtons) { m_vAnswers = std::move(vButtons); }
    // A dialog the test itself drives: neither read nor closed here.
    void Ignore(QWidget* p) { m_vIgnored.emplace_back(p); }

private:
    void Tick() {
        for (QWidget* p : QApplication::topLevelWidgets()) {
            auto* pDialog = qobject_cast<QDialog*>(p);
            if (!pDialog || !pDialog->isVisible() || Holds(m_vIgnored, pDialog) || Holds(m_vClosed, pDialog)) continue;
            if (!Holds(m_vSeen, pDialog)) {
                m_vSeen.emplace_back(pDialog);
                CollectTexts(*pDialog, pDialog->metaObject()->className() + QStringLiteral(" ") + pDialog->windowTitle(),
                             m_vTexts);
                m_nTicks = 0;
            }
            if (++m_nTicks < 4) return;
            m_vClosed.emplace_back(pDialog);   // answered once: it may stay visible a moment longer
            if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
                QAbstractButton* pButton = m_vAnswers.isEmpty() ? nullptr : pBox->button(m_vAnswers.takeFirst());
                if (!pButton) pButton = pBox->button(QMessageBox::Ok);
                if (!pButton && !pBox->buttons().isEmpty()) pButton = pBox->buttons().front();
                if (qEnvironmentVariableIsSet("TARNWICK_DUMP_TEXTS") && pButton) qInfo().noquote() << "clicked" << pButton->text();
                if (pButton) pButton->click();
            } else {
                pDialog->reject();
            }
            return;
        }
    }
    QList<TShownText>& m_vTexts;
    QList<QMessageBox::StandardButton> m_vAnswers;
    QTimer m_poll;
    // Guarded: a box on the stack is often made again at the address of the one before.
    static bool Holds(const std::vector<QPointer<QWidget>>& v, const QWidget* p) {
        return std::any_of(v.begin(), v.end(), [p](const QPointer<QWidget>& q) { return q.data() == p; });
    }
    std::vector<QPointer<QWidget>> m_vSeen, m_vIgnored, m_vClosed;
    int m_nTicks = 0;
};

struct TEnglishAgain {
    TEnglishAgain() = default;
    TEnglishAgain(const TEnglishAgain&) = delete;
    TEnglishAgain& operator=(const TEnglishAgain&) = delete;
    ~TEnglishAgain() {
        SetLanguageIndex(kLanguageEnglish);
        PublishLanguageToRegisters();
    }
};

}  // namespace

class TWindowLanguagesTest : public QObject, public TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() {
        InitFixture();
        // The tables a command reads and writes lie in the fixture's folder.
        m_sCwdBefore = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // Help > Open manual finds the quick starts in the working folder, as beside the program.
        for (const char* szFile : {"quick_start.txt", "quick_start_pl.txt", "quick_start_uk.txt"})
            QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/ui/help/") + QLatin1String(szFile), m_dir.filePath(QLatin1String(szFile))));
    }
    void cleanupTestCase() { QDir::setCurrent(m_sCwdBefore); }
    void cleanup() {
        {
            QList<TShownText> v;
            TDialogWalker walker(v);
            walker.Answer({QMessageBox::No});   // changes left are not saved
            m_pWindow.reset();
        }
        platform::SetPrompt(nullptr);
        SetLanguageIndex(kLanguageEnglish);
    }

    void TheMenusAndTheDialogsSpeakTheLanguage_data() { Languages(); }
    void TheMenusAndTheDialogsSpeakTheLanguage();
    void TheRegisterFileBoxesSpeakTheLanguage_data() { Languages(); }
    void TheRegisterFileBoxesSpeakTheLanguage();
    void TheTableBoxesSpeakTheLanguage_data() { Languages(); }
    void TheTableBoxesSpeakTheLanguage();
    void TheSaveQuestionAndTheOptionsRefusalsSpeakTheLanguage_data() { Languages(); }
    void TheSaveQuestionAndTheOptionsRefusalsSpeakTheLanguage();
    void TheRunsBoxesSpeakTheLanguage_data() { Languages(); }
    void TheRunsBoxesSpeakTheLanguage();
    void AWriteFailureAtStartIsSaidInTheLanguage_data() { Languages(); }
    void AWriteFailureAtStartIsSaidInTheLanguage();
    void TheStartsWarningsNameTheirLineAndValue_data() { Languages(); }
    void TheStartsWarningsNameTheirLineAndValue();
    void AMenuItemAndTheDialogItOpensShareTheirName_data() { Languages(); }
    void AMenuItemAndTheDialogItOpensShareTheirName();
    void TheHeuristicsDialogsRefusalsSpeakTheLanguage_data() { Languages(); }
    void TheHeuristicsDialogsRefusalsSpeakTheLanguage();
    void ARefusedStartIsSaidInTheLanguage_data() { LanguagesAndEnglish(); }
    void ARefusedStartIsSaidInTheLanguage();
    void TheProgressLineAndTheHeuristicsWordsSpeakTheLanguage_data() { LanguagesAndEnglish(); }
    void TheProgressLineAndTheHeuristicsWordsSpeakTheLanguage();
    void TheProgressPanelShowsEveryLineWholeWhileARunGoes_data() { LanguagesAndEnglish(); }
    void TheProgressPanelShowsEveryLineWholeWhileARunGoes();

private:
    static void Languages() {
        QTest::addColumn<int>("language");
        QTest::newRow("Polish") << int(kLanguagePolish);
        QTest::newRow("Ukrainian") << int(kLanguageUkrainian);
    }
    static void LanguagesAndEnglish() {
        Languages();
        QTest::newRow("English") << int(kLanguageEnglish);
    }
    // A new window in nLanguage with the window's own boxes, shown.
    void ShowWindowIn(int nLanguage) {
        // As the start takes it from the options: the window's and the registers' language.
        SetLanguageIndex(nLanguage);
        PublishLanguageToRegisters();
        platform::SetPrompt(nullptr);
        m_pWindow = std::make_unique<TMainWindow>();
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    }
    // Opens a problem file, a question about changes left before answered No.
    void Open(const std::string& sText, const char* szName = "window.cp") {
        QList<TShownText> v;
        TDialogWalker walker(v);
        walker.Answer({QMessageBox::No});
        OpenText(sText, szName);
    }
    // Runs the command; the dialogs and boxes it opens meanwhile are walked (and closed).
    void RunWalked(std::uint16_t nCommand, QList<TShownText>& v, QList<QMessageBox::StandardButton> vAnswers = {}) {
        TDialogWalker walker(v);
        walker.Answer(std::move(vAnswers));
        m_pWindow->RunCommand(nCommand);
        QTest::qWait(150);
    }
    // Runs fn; the boxes it shows are walked (but the dialog pIgnored).
    static void Walked(const std::function<void()>& fn, QList<TShownText>& v,
                       QList<QMessageBox::StandardButton> vAnswers = {}, QWidget* pIgnored = nullptr) {
        TDialogWalker walker(v);
        walker.Answer(std::move(vAnswers));
        if (pIgnored) walker.Ignore(pIgnored);
        fn();
        QTest::qWait(150);
    }
    // Fails with every text that holds English, where it was shown; nMin: the fewest texts the
    // walk must have seen (a walk that saw nothing proves nothing).
    void VerifyNoEnglish(const QList<TShownText>& v, qsizetype nMin) {
        QStringList vFound;
        // The language menu's title and its items name the languages in their own words.
        QStringList vNotWindows{QString::fromStdString(Dir().string())};
        for (const TText e : {TText::MenuLanguage, TText::LanguagePolish, TText::LanguageEnglish, TText::LanguageUkrainian})
            vNotWindows << QString::fromStdWString(Text(e)).remove(QLatin1Char('&'));
        const bool bUkrainian = GetLanguageIndex() == kLanguageUkrainian;
        for (const TShownText& t : v) {
            if (qEnvironmentVariableIsSet("TARNWICK_DUMP_TEXTS") && !t.m_sWhere.startsWith(QLatin1Char('Q')) &&
                !t.m_sWhere.startsWith(QStringLiteral("tarnwick")))
                qInfo().noquote() << t.m_sWhere << "|" << QString(t.m_sText).replace(QLatin1Char('\n'), QStringLiteral(" / "));
            if (const QStringList vWords = EnglishLeftIn(t.m_sText, vNotWindows, bUkrainian); !vWords.isEmpty())
                vFound << t.m_sWhere + QStringLiteral(": [") + vWords.join(QLatin1Char(',')) + QStringLiteral("] ") + t.m_sText;
        }
        // Each one said whole (a failure's own message is cut short).
        for (const QString& s : vFound) qWarning().noquote() << "English left in" << s;
        QVERIFY2(vFound.isEmpty(), qPrintable(QString::number(vFound.size()) + QStringLiteral(" texts hold English, the first: ") +
                                              vFound.value(0)));
        QVERIFY2(v.size() >= nMin, qPrintable(QString::number(v.size())));
    }
    [[nodiscard]] QString Status() const { return QString::fromStdWString(m_pWindow->Model().StatusText()); }

    QString m_sCwdBefore;
};

// The menu bar's menus, then each dialog and box a menu command opens without a run: the options,
// the sort indications, the find dialog, the register's save dialog and the file dialogs, the
// help on threads, the tables' status, the position's id; the About text.
void TWindowLanguagesTest::TheMenusAndTheDialogsSpeakTheLanguage() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    Open("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n");
    QList<TShownText> v;
    for (QAction* p : m_pWindow->menuBar()->actions())
        if (p->menu()) CollectMenuTexts(*p->menu(), v);
    const qsizetype nMenus = v.size();
    QVERIFY(nMenus > 100);
    for (const std::uint16_t nCommand : {kCmdOptions, kCmdSortIndications, kCmdFind, kCmdOpen, kCmdLoadTmpReg, kCmdCheckFens,
                                         kCmdAppendProblems, kCmdRemoveProblems, kCmdAppendTags, kCmdThreadsHelp,
                                         kCmdTableStatus, kCmdPositionId, kCmdMateDoubtful, kCmdClearTmpReg, kCmdFindNext,
                                         kCmdFindSimilar, kCmdLongestMateNext, kCmdNextOfType, kCmdTablesOnDisk,
                                         kCmdLoadTmpRegDefault, kCmdOpenReadme, kCmdOpenManual}) {
        RunWalked(nCommand, v, {QMessageBox::No});
        v.push_back({QStringLiteral("status after command %1").arg(nCommand), Status()});
    }
    // The status lines of the commands that say what they did there.
    for (const std::uint16_t nCommand : {kCmdCopy, kCmdCopyFen, kCmdCopyMovesShort, kCmdCopyVariantsShort, kCmdPositionInfo,
                                         kCmdRotate90, kCmdShiftLeft, kCmdUndo, kCmdUndo, kCmdStipulationPlus}) {
        RunWalked(nCommand, v, {QMessageBox::No});
        v.push_back({QStringLiteral("status after command %1").arg(nCommand), Status()});
    }
    // The save dialog's OK, then the file dialog of the register's name.
    {
        TDialogWalker walker(v);
        QTimer::singleShot(300, [] {
            for (QWidget* p : QApplication::topLevelWidgets())
                if (p->objectName() == QStringLiteral("TmpRegSaveDialog") && p->isVisible()) qobject_cast<QDialog*>(p)->accept();
        });
        m_pWindow->RunCommand(kCmdSaveTmpReg);
        QTest::qWait(150);
    }
    v.push_back({QStringLiteral("About"), QString::fromStdWString(BuildAboutText(language))});
    // The program's line in the problemists' own words.
    if (language == kLanguagePolish)
        QVERIFY(QString::fromStdWString(BuildAboutText(language))
                    .contains(QString::fromUtf8("Program do rozwiązywania ortodoksyjnych zadań szachowych (mat białymi w n ruchach)")));
    v.push_back({QStringLiteral("About"), QString::fromStdWString(Text(TText::AboutImageBy, language))});
    VerifyNoEnglish(v, nMenus + 60);
}

// A register saved over a text file, over the open problem file, and over a fuller register file
// (the cut refused); loads of a damaged file, an empty one and a whole one: every box in the
// language, the reasons and the load's statistics included.
void TWindowLanguagesTest::TheRegisterFileBoxesSpeakTheLanguage() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    Open("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n", "open.cp");
    TWindowModel& model = m_pWindow->Model();
    const fs::path notes = Dir() / "notes.txt", full = Dir() / "full.tmpReg", damaged = Dir() / "damaged.tmpReg",
                   empty = Dir() / "empty.tmpReg";
    std::ofstream(notes) << "my notes\n";
    std::ofstream(empty).flush();
    // A register saved while it held nothing: its load has no range of mates to tell.
    const fs::path nothing = Dir() / "nothing.tmpReg";
    QList<TShownText> vMade;
    Walked([&] { (void)model.SaveTempRegisterFile(nothing, 10, false); }, vMade);
    FillRegister(*model.Problem()->EnsureTempRegister(), 20'000);
    Walked([&] { QVERIFY(model.SaveTempRegisterFile(full, 10, false)); }, vMade);
    fs::copy_file(full, damaged, fs::copy_options::overwrite_existing);
    {
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(200);
        f.put('\x5A');
    }
    QList<TShownText> v;
    Walked([&] { QVERIFY(!model.SaveTempRegisterFile(notes, 10, true)); }, v);
    Walked([&] { QVERIFY(!model.SaveTempRegisterFile(Dir() / "open.cp", 10, true)); }, v);
    // 1 MiB holds fewer results than the file: OK to replace it, No to losing its results.
    Walked([&] { QVERIFY(!model.SaveTempRegisterFile(full, 1, false)); }, v, {QMessageBox::Ok, QMessageBox::No});
    Walked([&] { (void)model.LoadTempRegisterFile(damaged); }, v);
    Walked([&] { (void)model.LoadTempRegisterFile(empty); }, v);
    Walked([&] { QVERIFY(model.LoadTempRegisterFile(full)); }, v);
    if (fs::exists(nothing)) {
        const qsizetype nBefore = v.size();
        Walked([&] { (void)model.LoadTempRegisterFile(nothing); }, v);
        QVERIFY(v.size() > nBefore);
        for (qsizetype i = nBefore; i < v.size(); ++i) QVERIFY2(!v[i].m_sText.contains(QStringLiteral("32768")), qPrintable(v[i].m_sText));
    }
    QVERIFY2(v.size() >= 12, qPrintable(QString::number(v.size())));
    VerifyNoEnglish(v, 12);
}

// A table of the shown position's type generated, verified (the repair question, the status line
// at its end) and pasted from by an index past its end.
void TWindowLanguagesTest::TheTableBoxesSpeakTheLanguage() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    Open("1 #3\n{\n\tFEN: 8/8/8/4k3/8/8/8/R3K3\n}\n\n2 #3\n{\n\tFEN: 8/8/8/4k3/8/8/8/1Q2K3\n}\n");
    TWindowModel& model = m_pWindow->Model();
    model.SetTableFolders(tables::TTableFolders{Dir(), {}});
    model.SetFailureFolder(Dir());
    QList<TShownText> v;
    // Both questions of the settings that slow a generation down (the second is the generation's own).
    RunWalked(kCmdGenerateTables, v, {QMessageBox::Yes, QMessageBox::Yes});
    QTRY_VERIFY_WITH_TIMEOUT(!model.IsTableJobRunning(), 120000);
    QTest::qWait(200);
    v.push_back({QStringLiteral("status after the generation"), Status()});
    // The two slow settings kept (Yes), no repair (No).
    RunWalked(kCmdVerifyTable, v, {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No});
    QTRY_VERIFY_WITH_TIMEOUT(!model.IsTableJobRunning(), 120000);
    QTest::qWait(200);
    v.push_back({QStringLiteral("status after the check"), Status()});
    QVERIFY2(Status().contains(QStringLiteral("0")), qPrintable(Status()));   // the counts of a whole check
    QApplication::clipboard()->setText(QStringLiteral("50000"));
    RunWalked(kCmdPasteByIndex, v);
    QApplication::clipboard()->setText(QStringLiteral("5x"));
    RunWalked(kCmdPasteByIndex, v);
    // A table of the second problem's type without its manifest: a look at its longest mate
    // refuses it, and the status of the tables says why.
    {
        tables::TGlobalRegisterMap map({Dir(), {}});
        tables::TGeneratorOptions options;
        options.m_nThreads = 2;
        const tables::TGeneratorResult made = tables::GeneratePrecalculatedData(map, "Q", options);
        QVERIFY2(made.m_bOk, made.m_sError.c_str());
        fs::remove(tables::ManifestPathOf(made.m_dataFile));
    }
    QVERIFY(model.GoToProblem(2, true, true));
    RunWalked(kCmdLongestMateNext, v);
    RunWalked(kCmdTableStatus, v);
    QVERIFY(std::any_of(v.begin(), v.end(), [](const TShownText& t) { return t.m_sText.contains(QStringLiteral("Q - ")); }));
    // A solve that leaves the table out says so with its result.
    RunWalked(kCmdSolve, v, {QMessageBox::No});
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    v.push_back({QStringLiteral("status after a solve without the table"), Status()});
    // (A table left out is said once a program run: in the first language's row.)
    if (language == kLanguagePolish) QVERIFY2(Status().contains(QStringLiteral("Q.precalc")), qPrintable(Status()));
    for (const auto& entry : fs::directory_iterator(Dir() / "Precalc"))
        if (entry.path().filename().string().starts_with("Q.")) fs::remove(entry.path());
    VerifyNoEnglish(v, 6);
    // Words a user reads spelt as written (the English window's too).
    for (const TShownText& t : v)
        for (const char* sz : {"AllocCount", "LastAccess", "continue wit ", "a integer", "significatly"})
            QVERIFY2(!t.m_sText.contains(QLatin1String(sz)), qPrintable(t.m_sWhere + QStringLiteral(": ") + t.m_sText));
}

// A position no read takes back saved (the question and its reason), and the options dialog's
// refusals beside the fields and in their boxes.
void TWindowLanguagesTest::TheSaveQuestionAndTheOptionsRefusalsSpeakTheLanguage() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    Open("1 #2\n{\n\tFEN: k7/8/K7/8/8/8/8/1Q6\n}\n");
    QList<TShownText> v;
    RunWalked(kCmdPositionSetting, v);
    m_pWindow->Model().Problem()->GetPosition()->m_board[Sq("a6")] = 0;
    RunWalked(kCmdPositionSetting, v, {QMessageBox::Ok});
    RunWalked(kCmdSave, v, {QMessageBox::No});
    QVERIFY2(std::any_of(v.begin(), v.end(), [](const TShownText& t) { return t.m_sText.contains(QStringLiteral("problem")) ||
                                                                              t.m_sText.contains(QStringLiteral("проблема")); }),
             "the save asked about the problem");

    TOptionsDialog dialog(m_pWindow->Model(), m_pWindow.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton* pOk = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    for (const auto& [pField, szText] : {std::pair{dialog.m_pTempRatio, "0"}, std::pair{dialog.m_pPrecalcRatio, "abc"}}) {
        pField->setFocus();
        QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pField, QString::fromLatin1(szText));
        v.push_back({QStringLiteral("beside the register's share"), dialog.m_pTempAmount->text()});
        v.push_back({QStringLiteral("beside the tables' share"), dialog.m_pPrecalcAmount->text()});
        Walked([&] { QTest::mouseClick(pOk, Qt::LeftButton); }, v, {}, &dialog);
        pField->setText(QStringLiteral("20"));
    }
    dialog.reject();
    VerifyNoEnglish(v, 8);
}

// A long run paused: the settings of the analysis, the register's save while it waits; the
// brute-force questions; a run that finds nothing, and one that finds two keys.
void TWindowLanguagesTest::TheRunsBoxesSpeakTheLanguage() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    Open("1 #10\n{\n\tFEN: 8/pp2p1K1/4p3/3pPp2/1P1BkP2/4Pp2/2PpnP1P/3Nb3\n}\n"
         "\n2 #1\n{\n\tFEN: k7/8/1K6/8/8/8/8/8\n}\n"
         "\n3 #1\n{\n\tFEN: k7/8/1K6/8/8/8/8/2R1R3\n}\n");
    TWindowModel& model = m_pWindow->Model();
    QList<TShownText> v;
    RunWalked(kCmdSolve, v);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() != TSolveState::Idle, 10000);
    RunWalked(kCmdPause, v);
    QTRY_VERIFY_WITH_TIMEOUT(model.IsPaused(), 10000);
    QTest::qWait(300);
    v.push_back({QStringLiteral("status of the paused run"), Status()});
    RunWalked(kCmdAnalysisSettings, v);
    RunWalked(kCmdResume, v);
    RunWalked(kCmdStop, v);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    QTest::qWait(200);
    v.push_back({QStringLiteral("status of the stopped run"), Status()});
    // Each brute-force question, answered Cancel.
    RunWalked(kCmdBruteForce, v, {QMessageBox::Cancel});
    RunWalked(kCmdHybridBruteForce, v, {QMessageBox::Cancel});
    QCOMPARE(model.SolveState(), TSolveState::Idle);
    for (const std::int32_t nProblem : {2, 3}) {
        Walked([&] { QVERIFY(model.GoToProblem(nProblem, true, true)); }, v, {QMessageBox::No});
        RunWalked(kCmdSolveAll, v);
        QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
        QTest::qWait(300);
        v.push_back({QStringLiteral("status after problem %1").arg(nProblem), Status()});
    }
    // A #13 on two threads: the engine asks for more (answered No), and the run is stopped.
    Open("1 #13\n{\n\tFEN: 6Q1/8/8/5r2/2p5/4K3/7p/7k\n}\n", "threads.cp");
    model.SetFirstMoveThreadCount(2);
    {
        const QString sHead = QString::fromStdWString(Text(TText::EngineWantsThreads, language)).section(QLatin1Char('('), 0, 0);
        TDialogWalker walker(v);
        walker.Answer({QMessageBox::No});
        m_pWindow->RunCommand(kCmdSolve);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(v.begin(), v.end(), [&](const TShownText& t) { return t.m_sText.startsWith(sHead); }),
                                 60000);
        m_pWindow->RunCommand(kCmdStop);
        QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    }
    VerifyNoEnglish(v, 12);
}

// No folder for the single-instance lock (no runtime folder, a home that is a file): the start's
// status line says so in the language.
void TWindowLanguagesTest::AWriteFailureAtStartIsSaidInTheLanguage() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    const QByteArray sHome = qgetenv("HOME"), sRuntime = qgetenv("XDG_RUNTIME_DIR");
    const fs::path homeFile = Dir() / "home-is-a-file";
    std::ofstream(homeFile) << "x";
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("HOME", QByteArray::fromStdString(homeFile.string()));
    platform::ForgetReportedWriteFailures();
    QVERIFY(platform::SingleInstanceFolder().empty());
    qputenv("HOME", sHome);
    if (!sRuntime.isEmpty()) qputenv("XDG_RUNTIME_DIR", sRuntime);
    Open("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n");
    m_pWindow->Model().SayWriteFailures();
    const QString sStatus = Status();
    QVERIFY2(sStatus.contains(QString::fromStdString(homeFile.string())), qPrintable(sStatus));
    // The system's own reason, in parentheses after the folder it could not make, is its own.
    QString sOwn = sStatus;
    sOwn.remove(QRegularExpression(QStringLiteral("\\([^()]*\\)")));
    VerifyNoEnglish({{QStringLiteral("status"), sOwn}}, 1);
}

// An options file that asks for recompression beyond what the unpacking allows and for the full
// moves log: the start's two warnings, in the window's own boxes, name the file's line and the
// value that holds, in the language the file names (they were English in Ukrainian, and said
// neither).
void TWindowLanguagesTest::TheStartsWarningsNameTheirLineAndValue() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    const TOptions before = Options();
    const fs::path ini = Dir() / "start-warnings.ini";
    std::ofstream(ini) << "[chess]\nLanguageId=" << language
                       << "\nUseDataPackedForRandomAccess=1\nAskForGlobalRegisterRecompression=2\nLogMoves=1\n";
    SetOptionsFilePath(ini);
    const std::vector<THeldNotice> vHeld = ReadSettingsAtStart();
    SetOptionsFilePath(Dir() / "options.ini");
    Options() = before;
    PublishOptionsToRegisters();
    QList<TShownText> v;
    platform::SetPrompt(std::make_shared<TQtPrompt>(m_pWindow.get()));
    Walked([&] { ShowHeldNotices(vHeld); }, v);
    platform::SetPrompt(nullptr);
    SetLanguageIndex(language);
    QStringList vTexts;
    for (const TShownText& t : v)
        if (t.m_sWhere.startsWith(QStringLiteral("QMessageBox")) && t.m_sText.startsWith(QStringLiteral("start-warnings.ini")))
            vTexts << t.m_sText;
    QCOMPARE(vTexts.size(), 2);
    const QString sLine = language == kLanguagePolish ? QStringLiteral("wiersz") : QStringLiteral("рядок");
    QVERIFY2(vTexts[0].startsWith(QStringLiteral("start-warnings.ini, %1 4: ").arg(sLine)), qPrintable(vTexts[0]));
    QVERIFY2(vTexts[0].contains(QStringLiteral("AskForGlobalRegisterRecompression (2)")) &&
                 vTexts[0].contains(QStringLiteral("UseDataPackedForRandomAccess (1)")) && vTexts[0].endsWith(QStringLiteral(" 1.")),
             qPrintable(vTexts[0]));
    QVERIFY2(vTexts[1].startsWith(QStringLiteral("start-warnings.ini, %1 5: ").arg(sLine)) &&
                 vTexts[1].contains(QStringLiteral("(LogMoves=1)")),
             qPrintable(vTexts[1]));
    VerifyNoEnglish(v, 2);
}

// The item of a menu and the title of the dialog it opens name one thing alike: the Ukrainian
// menu's "Вказівки сортування..." opened "Підказки сортування".
void TWindowLanguagesTest::AMenuItemAndTheDialogItOpensShareTheirName() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    Open("1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n");
    for (const std::uint16_t nCommand : {kCmdOptions, kCmdSortIndications}) {
        QString sItem = m_pWindow->Action(nCommand)->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        while (sItem.endsWith(QLatin1Char('.'))) sItem.chop(1);
        QList<TShownText> v;
        RunWalked(nCommand, v);
        QVERIFY2(!v.isEmpty(), qPrintable(sItem));
        QCOMPARE(v.front().m_sText, sItem.trimmed());
    }
}

// The heuristics dialog of a run (Ctrl+F5), on the window's own boxes: a sea-snake square that is
// no square is refused as a square, a quicker-mate depth of 0 with the range it takes, in the
// window's language (the one was "Niepoprawna figura", the other English with no range).
void TWindowLanguagesTest::TheHeuristicsDialogsRefusalsSpeakTheLanguage() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    Open("1 #3\n{\n\tFEN: B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8\n}\n");
    // The dialog waits in a loop of its own for the engine's thread: it is driven from inside it,
    // and what each OK showed is judged once it is closed.
    QStringList vFaults;
    bool bDone = false;
    OnceShown<THeuristicsDialog>(*m_pWindow, [&](THeuristicsDialog& dialog) {
        QList<TShownText> v;
        TDialogWalker walker(v);   // the refusals' boxes, answered OK
        walker.Ignore(&dialog);
        QPushButton* pOk = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        const auto Refused = [&](const std::wstring& sWanted) {
            const qsizetype nBefore = v.size();
            QTest::mouseClick(pOk, Qt::LeftButton);
            const QString sWantedText = QString::fromStdWString(sWanted);
            const auto Shown = [&] {
                return std::any_of(v.begin() + nBefore, v.end(), [&](const TShownText& t) { return t.m_sText == sWantedText; });
            };
            for (int i = 0; i < 100 && !Shown(); ++i) QTest::qWait(50);
            if (!Shown())
                vFaults << QStringLiteral("wanted: ") + sWantedText + QStringLiteral(", shown: ") +
                               (v.size() > nBefore ? v.back().m_sText : QString());
            if (!dialog.isVisible()) vFaults << QStringLiteral("the dialog closed at: ") + sWantedText;
        };
        for (const auto& [nBit, pBox] : dialog.m_mapBoxes) pBox->setChecked(false);
        dialog.m_mapBoxes.at(SH_SEASNAKE)->setChecked(true);
        dialog.m_pSeaSnakeApproach->setText(QStringLiteral("z9"));
        Refused(Text(TText::HeurInvalidSquare, language) + L"Sea snake - approach square)");
        dialog.m_mapBoxes.at(SH_SEASNAKE)->setChecked(false);
        dialog.m_pQuickerMate->setText(QStringLiteral("0"));
        Refused(TextWith(TText::HeurQuickerMateDepthRange, language, {L"16"}));
        dialog.reject();
        bDone = true;
    });
    m_pWindow->RunCommand(kCmdSolveHeuristics);
    QTRY_VERIFY_WITH_TIMEOUT(bDone, 60000);
    QVERIFY2(vFaults.isEmpty(), qPrintable(vFaults.join(QStringLiteral(" | "))));
    QTRY_VERIFY_WITH_TIMEOUT(m_pWindow->Model().SolveState() == TSolveState::Idle, 60000);
}

// Ke8 checked by a rook set on e5, and F5 right after the setting: the box that leaves the
// position setting and the status line of the refused run, then F5 again (the status line alone),
// say why in the language, "position" spelt right (the box was English, "postition").
void TWindowLanguagesTest::ARefusedStartIsSaidInTheLanguage() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    Open("1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/K7\n}\n");
    QList<TShownText> v;
    RunWalked(kCmdPositionSetting, v);
    m_pWindow->Model().Problem()->GetPosition()->m_board[Sq("e5")] = WHITE_ROOK;
    RunWalked(kCmdSolve, v);
    QCOMPARE(m_pWindow->Model().SolveState(), TSolveState::Idle);
    v.push_back({QStringLiteral("status after F5"), Status()});
    const qsizetype nAfterFirst = v.size();
    RunWalked(kCmdSolve, v);
    v.push_back({QStringLiteral("status after F5 again"), Status()});
    QCOMPARE(v.size(), nAfterFirst + 1);   // no box the second time
    const QString sCaption = QString::fromStdWString(Text(TText::Error));
    const auto itBox = std::find_if(v.begin(), v.end(), [&](const TShownText& t) {
        return t.m_sWhere == QStringLiteral("QMessageBox ") + sCaption && t.m_sText != sCaption;
    });
    QVERIFY2(itBox != v.end(), "the setting is left with a box");
    const std::string sReason = "Black king cannot be checked in the mate task starting position.";
    QCOMPARE(itBox->m_sText, QString::fromStdWString(ReadReportLineText(sReason, language)));
    QCOMPARE(v.back().m_sText, QString::fromStdWString(Text(TText::BlackKingInCheck)));
    for (const TShownText& t : v) QVERIFY2(!t.m_sText.contains(QStringLiteral("postition")), qPrintable(t.m_sText));
    if (language != kLanguageEnglish) VerifyNoEnglish(v, 4);
}

// The progress line of a run on two threads (its memory and threads were "TR=...MB" and "Thrds=2"
// in every language), the heuristics dialog's buttons and the list its Show gives ("Show", "Sort
// indications...", "Pass 1:"), and the box of Is mate doubtful? (titled "IsMateDoubtful", answering
// "QuickMode Nie"): in the language, and in words in English too.
void TWindowLanguagesTest::TheProgressLineAndTheHeuristicsWordsSpeakTheLanguage() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    Open("1 #10\n{\n\tFEN: 8/pp2p1K1/4p3/3pPp2/1P1BkP2/4Pp2/2PpnP1P/3Nb3\n}\n");
    TWindowModel& model = m_pWindow->Model();
    model.SetFirstMoveThreadCount(2);
    QList<TShownText> v;
    RunWalked(kCmdSolve, v);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() != TSolveState::Idle, 10000);
    TBoardView& view = m_pWindow->View();
    const bool bPainted = QTest::qWaitFor([&] {
        view.repaint();
        return !view.PaintedLine().m_sResources.empty() && !view.PaintedLine().m_vRows.empty();
    }, 60000);
    const QString sLine = QString::fromStdString(view.PaintedLine().m_sHead + view.PaintedLine().m_sResources);
    RunWalked(kCmdStop, v);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    QVERIFY2(bPainted, qPrintable(sLine));
    // The engine's short forms are the command line's: the panel says them in words.
    for (const char* sz : {"TR=", "GR=", "Thrds=", "bhits"}) QVERIFY2(!sLine.contains(QLatin1String(sz)), qPrintable(sLine));
    const QString sThreadsWord = language == kLanguagePolish      ? QStringLiteral(", wątki ")
                                 : language == kLanguageUkrainian ? QStringLiteral(", потоки ")
                                                                  : QStringLiteral(", threads ");
    QVERIFY2(sLine.contains(sThreadsWord), qPrintable(sLine));
    v.push_back({QStringLiteral("progress line"), sLine});
    // The dialog of a run's root: Show and the sort indications, and the passes Show lists.
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    QVERIFY(SetUpProblemFromFen(problem, history, "6k1/8/5b2/2n5/8/8/1B6/3R2K1 w - - 0 1", 5, sError));
    TChessboard& node = *problem.GetPosition();
    node.Heur = SH_AREKINGSNEAR;
    {
        THeuristicsDialog dialog(node, m_pWindow.get());
        for (QPushButton* p : dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
            v.push_back({QStringLiteral("heuristics dialog's button"), p->text()});
        std::optional<std::wstring> oPasses;
        Walked([&] { oPasses = dialog.ShowPasses(); }, v);
        QVERIFY(oPasses.has_value());
        const std::wstring sFirstPass = language == kLanguagePolish      ? L"Przebieg 1: "
                                        : language == kLanguageUkrainian ? L"Прохід 1: "
                                                                         : L"Pass 1: ";
        QVERIFY2(oPasses->starts_with(sFirstPass), qPrintable(QString::fromStdWString(*oPasses)));
        // Quick mode in words (the list said "QuickMode", the engine's name of it).
        QVERIFY2(oPasses->find(L"QuickMode") == std::wstring::npos, qPrintable(QString::fromStdWString(*oPasses)));
        if (FormatSpecialHeuristics(node, true).find("QuickMode") != std::string::npos)
            QVERIFY2(oPasses->find(Text(TText::MateDoubtfulQuickMode)) != std::wstring::npos, qPrintable(QString::fromStdWString(*oPasses)));
        else
            QWARN("the problem does not run in quick mode: its words are not seen");
    }
    // Is mate doubtful? in a box named as its menu item, quick mode in words.
    const qsizetype nBefore = v.size();
    RunWalked(kCmdMateDoubtful, v);
    QVERIFY(v.size() > nBefore);
    const QString sItem = m_pWindow->Action(kCmdMateDoubtful)->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    QCOMPARE(v[nBefore].m_sText, sItem);
    for (qsizetype i = nBefore; i < v.size(); ++i) {
        QVERIFY2(!v[i].m_sText.contains(QStringLiteral("QuickMode")), qPrintable(v[i].m_sText));
        QVERIFY2(!v[i].m_sText.contains(QStringLiteral("IsMateDoubtful")), qPrintable(v[i].m_sText));
    }
    if (language != kLanguageEnglish) VerifyNoEnglish(v, 6);
}

// The progress panel while a run goes, in the window as the program starts it (the enlarged panel
// within the screen): the status, the whole pass line and the share at its end inside the panel,
// the panel inside the view and the view on the screen, the window's size as it was. On a low
// screen at a large font (1024x600 at 144 DPI) the panel held two lines: the pass line's end and
// the share were hidden.
void TWindowLanguagesTest::TheProgressPanelShowsEveryLineWholeWhileARunGoes() {
    QFETCH(int, language);
    ShowWindowIn(language);
    QList<TShownText> v;
    // (At a fractional scale the question about it comes up once here.)
    Walked([&] {
        m_pWindow->EnlargePanelAtStart();
        QTest::qWait(500);
    }, v);
    // As a #15 its lines run 13 to 19 moves deep from the first report on, past the smallest
    // panel's two lines in every language. As a #10 they were nine moves, which the English words
    // hold in two lines: only a rare deeper report wrapped, once not within the minute on a busy
    // machine.
    Open("1 #15\n{\n\tFEN: 8/pp2p1K1/4p3/3pPp2/1P1BkP2/4Pp2/2PpnP1P/3Nb3\n}\n");
    TWindowModel& model = m_pWindow->Model();
    model.SetFirstMoveThreadCount(2);
    TBoardView& view = m_pWindow->View();
    const QSize windowSize = m_pWindow->size();
    RunWalked(kCmdSolve, v);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() != TSolveState::Idle, 10000);
    const QRect screen = m_pWindow->screen()->geometry();
    QString sFault;
    bool bWrapped = false;   // the line ran past the smallest panel's two lines at least once
    const bool bSeen = QTest::qWaitFor([&] {
        view.repaint();
        const TProgressLine& line = view.PaintedLine();
        if (line.m_vRows.empty() || line.m_sTail.empty() || !model.IsSolvingCurrentProblem()) return false;
        const TRect panel = view.PanelRect();
        const QRect rPanel = view.WidgetRect(panel);
        const std::vector<QString>& vItems = view.ProgressLineItems();
        const auto& vRows = view.ProgressRowRects();
        if (!view.PanelTip().isEmpty()) sFault = QStringLiteral("cut: ") + view.PanelTip();
        else if (vItems.empty() || vItems.back() != QString::fromStdString(line.m_sTail))
            sFault = QStringLiteral("the share is not shown: ") + QStringList(vItems.begin(), vItems.end()).join(QString());
        else if (vRows.size() != line.m_vRows.size()) sFault = QStringLiteral("moves of the line not shown");
        else if (!view.rect().contains(rPanel) || !screen.contains(QRect(view.mapToGlobal(rPanel.topLeft()), rPanel.size())))
            sFault = QStringLiteral("the panel lies outside the view or the screen");
        for (const auto& [r, row] : vRows)
            if (!panel.Contains(r.m_nLeft, r.m_nTop) || !panel.Contains(r.m_nLeft + r.m_nWidth - 1, r.m_nTop + r.m_nHeight - 1))
                sFault = QStringLiteral("a move outside the panel: ") + QString::fromStdString(row.m_sText);
        bWrapped = bWrapped || vRows.back().first.m_nTop + vRows.back().first.m_nHeight > panel.m_nTop + kProgressPanel.m_nHeight;
        return !sFault.isEmpty() || bWrapped;
    }, 60000);
    RunWalked(kCmdStop, v);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    QVERIFY2(bSeen, "no line long enough to wrap was painted");
    QVERIFY2(sFault.isEmpty(), qPrintable(sFault));
    QCOMPARE(m_pWindow->size(), windowSize);
}

QTEST_MAIN(TWindowLanguagesTest)
#include "window_languages_test.moc"
