#include "ui/panel_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace tarnwick::ui {

namespace {

// The text as it is laid out: a hyphen between two letters or digits is the non-breaking one
// (the same glyph), so that the wrap keeps a move whole; a hyphen set off by blanks stays a break.
QString WithHyphensJoined(QString s) {
    for (qsizetype i = 1; i + 1 < s.size(); ++i)
        if (s[i] == QLatin1Char('-') && s[i - 1].isLetterOrNumber() && s[i + 1].isLetterOrNumber()) s[i] = QChar(0x2011);
    return s;
}

// Every visual line of every paragraph, in drawing order: the text from its start to the end of
// its source line (for the cut), its own length and its colour.
struct TLaidOutLine {
    QString m_sRest;
    int m_nLength;
    QColor m_colour;
};

std::vector<TLaidOutLine> LayOutParagraphs(const QFont& font, int nWidth, const std::vector<TPanelParagraph>& vParagraphs) {
    std::vector<TLaidOutLine> vLines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const TPanelParagraph& paragraph : vParagraphs) {
        for (const QString& sSource : WithHyphensJoined(paragraph.m_sText).split(QLatin1Char('\n'))) {
            QTextLayout layout(sSource, font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(nWidth);
            layout.endLayout();
            if (layout.lineCount() == 0) vLines.push_back({QString(), 0, paragraph.m_colour});
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                vLines.push_back({sSource.mid(line.textStart()), line.textLength(), paragraph.m_colour});
            }
        }
    }
    return vLines;
}

}  // namespace

int WrappedParagraphsHeight(const QPainter& painter, int nWidth, const std::vector<TPanelParagraph>& vParagraphs) {
    return 1 + int(LayOutParagraphs(painter.font(), nWidth, vParagraphs).size()) * painter.fontMetrics().height();
}

bool DrawWrappedParagraphs(QPainter& painter, const QRect& rect, const std::vector<TPanelParagraph>& vParagraphs,
                           int* pNextY, std::vector<QString>* pDrawn) {
    if (pDrawn) pDrawn->clear();
    const QFontMetrics metrics = painter.fontMetrics();
    const int nLineHeight = metrics.height();
    const int nBottom = rect.top() + rect.height();
    const std::vector<TLaidOutLine> vLines = LayOutParagraphs(painter.font(), rect.width(), vParagraphs);
    int y = rect.top() + 1;
    for (std::size_t i = 0; i < vLines.size(); ++i) {
        const TLaidOutLine& line = vLines[i];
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
            const QString sCut = metrics.elidedText(sRest, Qt::ElideRight, rect.width());
            painter.drawText(rLine, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, sCut);
            if (pDrawn) pDrawn->push_back(sCut);
            return false;
        }
        const QString sLine = line.m_sRest.left(line.m_nLength);
        painter.drawText(rLine, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, sLine);
        if (pDrawn) pDrawn->push_back(sLine);
        y += nLineHeight;
    }
    if (pNextY) *pNextY = y;
    return true;
}

}  // namespace tarnwick::ui
