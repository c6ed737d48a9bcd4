#include "ui/dialogs/dialog_fit.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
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

namespace {

// The widest a message box makes itself: half again the screen's width less a margin on a large
// screen (at most 1000 pixels), the whole width on one of 1024 pixels or less.
int MessageBoxWidthLimit(const QWidget* pOwner) {
    const QScreen* pScreen = pOwner ? pOwner->screen() : QGuiApplication::primaryScreen();
    const int nScreen = pScreen ? pScreen->availableGeometry().width() : kSmallScreenDialogArea.width();
    return nScreen <= 1024 ? nScreen : std::min(nScreen - 480, 1000);
}

// The widest word of the text (a path or an address has no blank to wrap at).
int WidestWord(const QFontMetrics& metrics, const QString& sText) {
    int nWidest = 0;
    for (const QString& sWord : sText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        nWidest = std::max(nWidest, metrics.horizontalAdvance(sWord));
    return nWidest;
}

}  // namespace

void FitMessageBoxToScreen(QMessageBox& box) {
    const QSize limit = FittingDialogSize(box.parentWidget()).boundedTo(kSmallScreenDialogArea);
    auto* pGrid = qobject_cast<QGridLayout*>(box.layout());
    auto* pLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!pGrid || !pLabel) return;
    const QFontMetrics metrics = pLabel->fontMetrics();
    // The text's room inside the widest box: the icon, the margins and a scroll bar take theirs.
    const int nRoom = std::max(160, std::min(MessageBoxWidthLimit(box.parentWidget()), limit.width()) - 160);
    // The box shows its text at most about 500 pixels wide (half a small screen): a long line,
    // such as a list of materials, wraps into many. Its height is judged at a width a little
    // narrower than the box will give it, so that a text near the limit scrolls rather than
    // pushes the buttons off the screen.
    const int nWrapWidth = std::max(200, std::min(500, limit.width() / 2) - 120);
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, nWrapWidth, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, box.text());
    const int nLines = int(box.text().count(QLatin1Char('\n'))) + 1;
    const int nTextHeight = std::max({pLabel->sizeHint().height(), nLines * metrics.lineSpacing(), wrapped.height()});
    const int nWidestWord = WidestWord(metrics, box.text());
    if (nTextHeight + 120 <= limit.height() && nWidestWord <= nRoom) return;
    const int nIndex = pGrid->indexOf(pLabel);
    if (nIndex < 0) return;
    int nRow = 0, nColumn = 0, nRows = 0, nColumns = 0;
    pGrid->getItemPosition(nIndex, &nRow, &nColumn, &nRows, &nColumns);
    // The label moves into a scrolled area in its place, no wider than the box can be and as
    // high as leaves the buttons room. It is wrapped at the width of that area (a word wider
    // than that scrolls sideways), and given the whole height its wrapped text needs.
    pGrid->removeWidget(pLabel);
    auto* pScroll = new QScrollArea;
    pScroll->setObjectName(QStringLiteral("messageText"));
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setWidgetResizable(false);
    pScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pLabel->setWordWrap(true);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int nUnwrapped = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft, box.text()).width() + 8;
    const int nWidth = std::max(std::min(nRoom, nUnwrapped), nWidestWord + 8);
    const int nHeight = pLabel->heightForWidth(nWidth) + 4;
    pLabel->setFixedSize(nWidth, nHeight);
    pScroll->setWidget(pLabel);
    const int nBar = pScroll->verticalScrollBar()->sizeHint().width();
    const int nSideways = nWidth > nRoom ? pScroll->horizontalScrollBar()->sizeHint().height() : 0;
    pScroll->setFixedSize(std::min(nWidth, nRoom) + nBar + 2,
                          std::min(nHeight + nSideways + 2, std::max(100, limit.height() - 140)));
    pGrid->addWidget(pScroll, nRow, nColumn, nRows, nColumns, Qt::AlignLeft | Qt::AlignTop);
}

void GrowMessageBoxToItsText(QMessageBox& box) {
    auto* pLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    // A text already in a scrolled area has the room it was given.
    if (!pLabel || !pLabel->isVisible() || qobject_cast<QScrollArea*>(pLabel->parentWidget()) ||
        (pLabel->parentWidget() && qobject_cast<QScrollArea*>(pLabel->parentWidget()->parentWidget())))
        return;
    const QSize limit = FittingDialogSize(&box);
    // A short text under a long caption: the window manager's title bar (its font a little
    // larger than the box's, with its buttons beside it) shows the caption whole.
    const QFont titleFont = QGuiApplication::font();
    const int nTitle = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 6 / 5 + 110;
    if (box.width() < nTitle) box.setFixedSize(std::min(nTitle, limit.width()), box.height());
    // The label's width may change with the box's height (rounding at a fractional scale): a
    // few rounds until its text fits.
    for (int nRound = 0; nRound < 4; ++nRound) {
        const int nNeeded = pLabel->heightForWidth(pLabel->width());
        if (nNeeded <= pLabel->height() || box.height() >= limit.height()) return;
        box.setFixedSize(box.width(), std::min(limit.height(), box.height() + nNeeded - pLabel->height() + 1));
        if (box.layout()) box.layout()->activate();
    }
}

void LayOutScrolledFields(QDialog& dialog, QLayout* pFields, QWidget* pButtons) {
    auto* pOuter = new QVBoxLayout(&dialog);
    auto* pScroll = new QScrollArea;
    pScroll->setObjectName(QStringLiteral("fields"));
    pScroll->setWidgetResizable(true);
    pScroll->setFrameShape(QFrame::NoFrame);
    auto* pInner = new QWidget;
    pInner->setLayout(pFields);
    pScroll->setWidget(pInner);
    pOuter->addWidget(pScroll, 1);
    pOuter->addWidget(pButtons);
    // A default button set before its row belonged to the dialog is not known to the dialog,
    // and the first button to get the focus would take its place: set again, it stays the
    // default (Enter in a field presses it).
    for (QPushButton* p : pButtons->findChildren<QPushButton*>())
        if (p->isDefault()) {
            p->setDefault(false);
            p->setDefault(true);
        }
    // The dialog opens with the focus in its first field, not on a button.
    for (QWidget* p = pInner->nextInFocusChain(); p != pInner && pInner->isAncestorOf(p); p = p->nextInFocusChain())
        if ((p->focusPolicy() & Qt::TabFocus) && p->isEnabled() && !p->isHidden()) {
            p->setFocus();
            break;
        }
    // Sizes are taken once the fonts and the style are applied, as they will be when shown.
    dialog.ensurePolished();
    pOuter->activate();
    const QMargins margins = pOuter->contentsMargins();
    QSize want = pInner->sizeHint() + QSize(pScroll->verticalScrollBar()->sizeHint().width(), 0);
    want.rheight() += margins.top() + margins.bottom() + pOuter->spacing() + pButtons->sizeHint().height();
    want.rwidth() = std::max(want.width(), pButtons->sizeHint().width()) + margins.left() + margins.right();
    const QSize limit = FittingDialogSize(dialog.parentWidget());
    // A dialog cut to the screen scrolls in both directions: room for the bars.
    if (want.width() > limit.width()) want.rheight() += pScroll->horizontalScrollBar()->sizeHint().height();
    dialog.resize(want.boundedTo(limit));
    // Where the screen holds every field the dialog keeps that size at least and shows no bars:
    // a bar weighed while the dialog was still being laid out could stay and hide a column.
    if (want.width() <= limit.width() && want.height() <= limit.height()) {
        dialog.setMinimumSize(want);
        pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

}  // namespace tarnwick::ui
