// The message boxes as a real display shows them: the CI runs this on an X server with a window
// manager (which frames the box and may settle its size after it is mapped); the suite runs it on
// the offscreen platform. The display-scaling warning, at a scale of 1.5, shows its three
// paragraphs and its buttons whole.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "engine/search/main/search_engine.h"
#include "problem/options.h"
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

int main(int argc, char** argv) {
    // A fractional scale, unless the caller set one.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "1.5");
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough");
    QApplication app(argc, argv);
    TRealBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_real_box_test.moc"
