// The width a small box needs for its caption to show whole: a window manager draws the title
// beside an icon and its buttons, and cuts (or elides in the middle) a title wider than the room
// left, while the box itself takes only the width of its fields.
#pragma once

#include <QApplication>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

namespace tarnwick::ui {

[[nodiscard]] inline int WidthForCaption(const QWidget& box, const QString& sTitle) {
    return QFontMetrics(QApplication::font("QWorkspaceTitleBar")).horizontalAdvance(sTitle) +
           box.fontMetrics().horizontalAdvance(sTitle) / 4 + 160;
}

}  // namespace tarnwick::ui
