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
// the text did not fit. pNextY (when given) receives the top of the line after the last one drawn,
// pDrawn the lines as drawn. A line breaks at a blank, never at the hyphen of a move (Qd8-f8,
// O-O-O): only a word too long for the width is broken where it must.
bool DrawWrappedParagraphs(QPainter& painter, const QRect& rect, const std::vector<TPanelParagraph>& vParagraphs,
                           int* pNextY = nullptr, std::vector<QString>* pDrawn = nullptr);
// The height a rect needs to hold the paragraphs whole at that width (as DrawWrappedParagraphs
// lays them out).
[[nodiscard]] int WrappedParagraphsHeight(const QPainter& painter, int nWidth, const std::vector<TPanelParagraph>& vParagraphs);

}  // namespace tarnwick::ui
