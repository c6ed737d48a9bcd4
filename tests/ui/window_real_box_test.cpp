// The message boxes as a real display shows them: the CI runs this on an X server with a window
// manager (which frames the box and may settle its size after it is mapped); the suite runs it on
// the offscreen platform. The display-scaling warning, at a scale of 1.5, shows its three
// paragraphs and its buttons whole.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "engine/search/main/search_engine.h"
#include "problem/options.h"
#include "platform/prompt.h"
#include "problem/text_utils.h"
#include "ui/main_window.h"
#include "ui/model/texts.h"

using namespace tarnwick;
using namespace tarnwick::ui;

class TRealBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetOptionsFilePath(std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        InstallSearchEngine();
        SetLanguageIndex(kLanguageEnglish);
    }
    void TheScalingWarningShowsItsWholeText();
    void LongTextsShowWholeWithinTheScreen();

private:
    QTemporaryDir m_dir;
};

void TRealBoxTest::TheScalingWarningShowsItsWholeText() {
    Options().m_bScalingWarningDismissed = false;
    TMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(window.ScalingWarningDue(), "the test runs at a scale of 1.5");
    const QString sText = QString::fromStdWString(Text(TText::ScalingWarning));
    const QStringList vParagraphs = sText.split(QStringLiteral("\n\n"));
    QCOMPARE(vParagraphs.size(), qsizetype(3));
    QString sFailure = QStringLiteral("no box");
    QTimer poll;
    poll.setInterval(50);
    int nTicks = 0;
    connect(&poll, &QTimer::timeout, this, [&] {
        QMessageBox* pBox = nullptr;
        for (QWidget* p : QApplication::topLevelWidgets())
            if (auto* pMessage = qobject_cast<QMessageBox*>(p); pMessage && pMessage->isVisible()) pBox = pMessage;
        // The box settles its size once shown: it is read after a few ticks on screen.
        if (!pBox || ++nTicks < 10) return;
        poll.stop();
        sFailure.clear();
        auto* pLabel = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!pLabel || pLabel->text() != sText) {
            sFailure = QStringLiteral("the box's text is not the warning");
        } else if (pLabel->heightForWidth(pLabel->width()) > pLabel->height()) {
            sFailure = QStringLiteral("the label is %1 high, its text needs %2")
                           .arg(pLabel->height())
                           .arg(pLabel->heightForWidth(pLabel->width()));
        } else if (!pBox->rect().contains(QRect(pLabel->mapTo(pBox, QPoint(0, 0)), pLabel->size()))) {
            sFailure = QStringLiteral("the label is cut by the box");
        } else if (!pBox->screen()->geometry().contains(pBox->frameGeometry())) {
            sFailure = QStringLiteral("the box is off the screen");
        }
        for (QPushButton* p : pBox->findChildren<QPushButton*>())
            if (p->isVisible() && !pBox->rect().contains(QRect(p->mapTo(pBox, QPoint(0, 0)), p->size())))
                sFailure = QStringLiteral("the button %1 is cut").arg(p->text());
        // Yes: the warning may come again (No would write the refusal to options.ini).
        if (QPushButton* pYes = qobject_cast<QPushButton*>(pBox->button(QMessageBox::Yes))) pYes->click();
    });
    poll.start();
    window.OfferScalingWarning();
    QVERIFY2(sFailure.isEmpty(), qPrintable(sFailure));
}

// Texts of the program's longest boxes, as the prompt every message goes through shows them:
// fourteen long pass lines, a list of thousands of characters with no line break (materials
// missing from the tables on disk), and a notice with one word far wider than any screen. Each
// is whole: wrapped within the label, or in a scrolled area that reaches all of it, the box on
// the screen. The CI runs it at 1280x1024 and 1024x600.
void TRealBoxTest::LongTextsShowWholeWithinTheScreen() {
    // The size a box settles on is the window manager's to give: only a real display shows it.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) QSKIP("needs an X display with a window manager");
    // The widths are judged at the scale users mostly have; the fractional scale of this
    // program's default belongs to the scaling warning's own check.
    if (qgetenv("QT_SCALE_FACTOR") != "1") QSKIP("runs at QT_SCALE_FACTOR=1");
    QString sPasses;
    for (int i = 1; i <= 14; ++i)
        sPasses += QStringLiteral("%1. FindForcedMate #2+ relaxed %1 time(s): SH_KEEPKINGONTHEEDGE, SH_DONTLOSEANYFIGURES, "
                                  "SH_DONTLEAVEMAINDIAGONAL, SH_DONTLETPROMOTEDQUEENMOVE, SH_AREKINGSNEAR, SH_SAVEQUEENROOK\n")
                       .arg(i);
    QString sMaterials = QStringLiteral("List of missing precalculated data for positions with 7 pieces with pawns:\n");
    const char* aszMen[] = {"Q", "R", "B", "N", "P", "q", "r", "b", "n", "p"};
    for (int i = 0; i < 600; ++i)
        sMaterials += QString::fromLatin1(aszMen[i % 10]) + QString::fromLatin1(aszMen[(i / 10) % 10]) +
                      QString::fromLatin1(aszMen[(i / 100) % 10]) + QStringLiteral("Pp; ");
    const QString sNotice = QStringLiteral("A new version is out: https://notices.example.org/") + QString(400, QLatin1Char('x')) +
                            QStringLiteral(" (see the page).");
    TMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString& sText : {sPasses, sMaterials, sNotice}) {
        QString sFailure = QStringLiteral("no box");
        QTimer poll;
        poll.setInterval(50);
        int nTicks = 0;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox || ++nTicks < 10) return;
            poll.stop();
            sFailure.clear();
            auto* pLabel = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            auto Inside = [pBox](const QWidget* p) { return pBox->rect().contains(QRect(p->mapTo(pBox, QPoint(0, 0)), p->size())); };
            QFontMetrics metrics = pLabel ? pLabel->fontMetrics() : QFontMetrics(pBox->font());
            int nWidestWord = 0;
            for (const QString& sWord : sText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                nWidestWord = std::max(nWidestWord, metrics.horizontalAdvance(sWord));
            QScrollArea* pScroll = pLabel ? pBox->findChild<QScrollArea*>(QStringLiteral("messageText")) : nullptr;
            if (!pLabel || pLabel->text() != sText) {
                sFailure = QStringLiteral("the box's text is not the one asked");
            } else if (pLabel->heightForWidth(pLabel->width()) > pLabel->height()) {
                sFailure = QStringLiteral("the label is %1 high, its text needs %2").arg(pLabel->height()).arg(pLabel->heightForWidth(pLabel->width()));
            } else if (nWidestWord > pLabel->width()) {
                sFailure = QStringLiteral("a word %1 wide in a label %2 wide").arg(nWidestWord).arg(pLabel->width());
            } else if (pScroll && pScroll->widget() == pLabel) {
                // A scrolled text: the area in the box, its bars reaching the label's far corner.
                const QSize view = pScroll->viewport()->size();
                if (!Inside(pScroll))
                    sFailure = QStringLiteral("the scrolled text is cut by the box");
                else if (pScroll->verticalScrollBar()->maximum() < pLabel->height() - view.height() ||
                         pScroll->horizontalScrollBar()->maximum() < pLabel->width() - view.width())
                    sFailure = QStringLiteral("the scroll bars do not reach the end of the text");
            } else if (!Inside(pLabel)) {
                sFailure = QStringLiteral("the label is cut by the box");
            }
            if (sFailure.isEmpty() && !pBox->screen()->geometry().contains(pBox->frameGeometry()))
                sFailure = QStringLiteral("the box is off the screen");
            for (QPushButton* p : pBox->findChildren<QPushButton*>())
                if (p->isVisible() && !Inside(p)) sFailure = QStringLiteral("the button %1 is cut").arg(p->text());
            if (!sFailure.isEmpty()) sFailure += QStringLiteral(" (text of %1 characters)").arg(sText.size());
            pBox->accept();
        });
        poll.start();
        (void)platform::AskUser(sText.toStdWString(), L"Information", platform::TPromptButtons::Ok,
                                platform::TPromptIcon::Information);
        QVERIFY2(sFailure.isEmpty(), qPrintable(sFailure));
    }
}

int main(int argc, char** argv) {
    // A fractional scale, unless the caller set one.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "1.5");
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough");
    QApplication app(argc, argv);
    TRealBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_real_box_test.moc"
