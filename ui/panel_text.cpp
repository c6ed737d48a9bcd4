#include "ui/panel_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace tarnwick::ui {

bool DrawWrappedParagraphs(QPainter& painter, const QRect& rect, const std::vector<TPanelParagraph>& vParagraphs,
                           int* pNextY) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int nLineHeight = metrics.height();
    const int nBottom = rect.top() + rect.height();
    // Every visual line of every paragraph, in drawing order: the text from its start to the end
    // of its source line (for the cut) and its own length.
    struct TLine {
        QString m_sRest;
        int m_nLength;
        QColor m_colour;
    };
    std::vector<TLine> vLines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const TPanelParagraph& paragraph : vParagraphs) {
        for (const QString& sSource : paragraph.m_sText.split(QLatin1Char('\n'))) {
            QTextLayout layout(sSource, painter.font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(rect.width());
            layout.endLayout();
            if (layout.lineCount() == 0) vLines.push_back({QString(), 0, paragraph.m_colour});
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                vLines.push_back({sSource.mid(line.textStart()), line.textLength(), paragraph.m_colour});
            }
        }
    }
    int y = rect.top() + 1;
    for (std::size_t i = 0; i < vLines.size(); ++i) {
        const TLine& line = vLines[i];
        if (y + nLineHeight > nBottom) return false;
        const bool bLastFitting = y + 2 * nLineHeight > nBottom;
        const bool bMoreFollows = i + 1 < vLines.size();
        painter.setPen(line.m_colour);
        const QRect rLine(rect.left(), y, rect.width(), nLineHeight);
        if (bLastFitting && bMoreFollows) {
            // The rest of this source line, cut to the width; a following source line is
            // announced by the "..." as well.
            QString sRest = line.m_sRest;
            if (line.m_nLength >= sRest.size()) sRest += QStringLiteral(" \u2026");
            painter.drawText(rLine, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             metrics.elidedText(sRest, Qt::ElideRight, rect.width()));
            return false;
        }
        painter.drawText(rLine, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line.m_sRest.left(line.m_nLength));
        y += nLineHeight;
    }
    if (pNextY) *pNextY = y;
    return true;
}

}  // namespace tarnwick::ui
