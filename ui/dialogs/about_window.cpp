#include "ui/dialogs/about_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "online/problem_links.h"
#include "platform/text.h"
#include "problem/text_utils.h"

namespace tarnwick::ui {
namespace {

const QRect kTextRect(QPoint(20, 10), QPoint(645, 519));

}  // namespace

TAboutWindow::TAboutWindow(QWidget* pOwner) : QWidget(pOwner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdWString(SelectLangText(GetLanguageIndex(), L"O programie", L"About", L"Про програму")));
    setFixedSize(660, 520);
    setMouseTracking(true);
    m_fnOpen = [](const std::string& sUrl) { return OpenLink(sUrl); };
}

void TAboutWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(173, 216, 230));
    const std::wstring sText = BuildAboutText(GetLanguageIndex());
    painter.setPen(QColor(96, 96, 255));
    painter.drawText(kTextRect, Qt::TextWordWrap, QString::fromStdWString(sText));
    // Every piece starts a line where the one before ended: each link's rectangle follows from
    // the height of the text before it.
    const QFontMetrics metrics(painter.font());
    const int nLine = metrics.height();
    int nOffset = 0;
    m_vLinks.clear();
    painter.setPen(QColor(0, 0, 255));
    for (const std::wstring& sPiece : SplitTextAndLinks(sText)) {
        const QString s = QString::fromStdWString(sPiece);
        const QRect r = metrics.boundingRect(QRect(kTextRect.left(), 0, kTextRect.width(), kTextRect.height()),
                                             Qt::TextWordWrap, s);
        const QRect piece(kTextRect.left(), kTextRect.top() + nOffset, std::min(r.width(), kTextRect.width()), r.height());
        if (IsLinkPiece(sPiece)) {
            painter.fillRect(piece, QColor(173, 216, 230));
            painter.drawText(piece, Qt::TextSingleLine, s);
            painter.drawLine(piece.bottomLeft(), piece.bottomRight());
            m_vLinks.push_back({piece.left(), piece.top(), piece.left() + piece.width(), piece.top() + piece.height(), sPiece});
        }
        nOffset += r.height() - nLine;
    }
}

void TAboutWindow::mouseMoveEvent(QMouseEvent* pEvent) {
    const QPoint pt = pEvent->position().toPoint();
    const bool bOver = LinkAt(m_vLinks, pt.x(), pt.y()) != nullptr;
    if (bOver != m_bOverLink) {
        m_bOverLink = bOver;
        setCursor(bOver ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void TAboutWindow::mouseReleaseEvent(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton && pEvent->button() != Qt::MiddleButton) return;
    if (m_bOpening) return;   // a click while the opener still runs
    const QPoint pt = pEvent->position().toPoint();
    if (const TLinkRect* pLink = LinkAt(m_vLinks, pt.x(), pt.y())) {
        m_bOpening = true;
        (void)m_fnOpen(platform::WideToUtf8(pLink->m_sAddress));
        m_bOpening = false;
    }
}

void TAboutWindow::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(pEvent);
}

}  // namespace tarnwick::ui
