// Texts drawn into a panel with word wrap: as many lines as the panel holds, the last of them cut
// with "..." when more follows. The caller offers the whole text as a tooltip when it was cut.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

namespace tarnwick::ui {

struct TPanelParagraph {
    QString m_sText;   // line breaks start new lines
    QColor m_colour;
};

// Draws the paragraphs one under the other into rect with the painter's font; false when some of
// the text did not fit. pNextY (when given) receives the top of the line after the last one drawn.
bool DrawWrappedParagraphs(QPainter& painter, const QRect& rect, const std::vector<TPanelParagraph>& vParagraphs,
                           int* pNextY = nullptr);

}  // namespace tarnwick::ui
