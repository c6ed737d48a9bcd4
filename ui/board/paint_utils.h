// The painting helpers the board view and the main window share: text and rectangle forms, the
// board's colours, the dashed frame of position setting and the side buttons.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>

#include <string>

#include "ui/model/board_geometry.h"
#include "ui/model/dashed_frame.h"

namespace tarnwick::ui {

inline QString Q(const std::wstring& s) { return QString::fromStdWString(s); }
inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline QRect R(const TRect& r) { return QRect(r.m_nLeft, r.m_nTop, r.m_nWidth, r.m_nHeight); }

inline const QColor kHighlight(34, 204, 34);
inline const QColor kIllegalTarget(255, 0, 0);
inline const QColor kSettingHighlight(128, 128, 255);
inline const QColor kSettingPanel(195, 227, 235);
inline const QColor kTestPositionColour(0, 128, 0);

// Blue dashes, their gaps light blue, two pixels wide.
inline void DrawDashedFrame(QPainter& painter, const QRect& rect) {
    const TDashedFrame frame = DashedFrame(TRect{rect.left(), rect.top(), rect.width(), rect.height()});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& [vLines, colour] : {std::pair{&frame.m_vFirst, QColor(0, 0, 242)}, std::pair{&frame.m_vSecond, kSettingPanel}}) {
        painter.setPen(QPen(colour, 0));
        for (const TPixelLine& l : *vLines) painter.drawLine(l.m_nX1, l.m_nY1, l.m_nX2, l.m_nY2);
    }
    painter.restore();
}

inline void DrawButton(QPainter& painter, const TRect& r, const QString& sText, bool bEnabled) {
    painter.setPen(bEnabled ? QColor(60, 60, 60) : QColor(190, 190, 190));
    painter.setBrush(bEnabled ? QColor(235, 240, 250) : QColor(245, 245, 245));
    painter.drawRoundedRect(R(r).adjusted(1, 1, -2, -2), 4, 4);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(R(r), Qt::AlignCenter, sText);
}

}  // namespace tarnwick::ui
