#include "ui/dialogs/dialog_fit.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace tarnwick::ui {

QSize FittingDialogSize(const QWidget* pOwner) {
    const QScreen* pScreen = pOwner ? pOwner->screen() : QGuiApplication::primaryScreen();
    if (!pScreen) return kSmallScreenDialogArea;
    const QSize area = pScreen->availableGeometry().size();
    // The frame and the title bar take their share of the area.
    return {std::max(200, area.width() - 26), std::max(150, area.height() - 78)};
}

void FitMessageBoxToScreen(QMessageBox& box) {
    const QSize limit = FittingDialogSize(box.parentWidget()).boundedTo(kSmallScreenDialogArea);
    auto* pGrid = qobject_cast<QGridLayout*>(box.layout());
    auto* pLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!pGrid || !pLabel) return;
    // The box shows its text at most about 500 pixels wide (more lines when they wrap).
    const int nLines = int(box.text().count(QLatin1Char('\n'))) + 1;
    const int nTextHeight = std::max(pLabel->sizeHint().height(), nLines * pLabel->fontMetrics().lineSpacing());
    if (nTextHeight + 120 <= limit.height()) return;
    const int nIndex = pGrid->indexOf(pLabel);
    if (nIndex < 0) return;
    int nRow = 0, nColumn = 0, nRows = 0, nColumns = 0;
    pGrid->getItemPosition(nIndex, &nRow, &nColumn, &nRows, &nColumns);
    // The label moves into a scrolled area in its place, as high as leaves the buttons room.
    pGrid->removeWidget(pLabel);
    auto* pScroll = new QScrollArea;
    pScroll->setObjectName(QStringLiteral("messageText"));
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setWidgetResizable(true);
    pScroll->setWidget(pLabel);
    pScroll->setFixedHeight(std::max(100, limit.height() - 140));
    pScroll->setMinimumWidth(std::min(limit.width() - 80,
                                      pLabel->sizeHint().width() + pScroll->verticalScrollBar()->sizeHint().width() + 4));
    pGrid->addWidget(pScroll, nRow, nColumn, nRows, nColumns);
}

}  // namespace tarnwick::ui
