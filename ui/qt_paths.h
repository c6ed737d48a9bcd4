// File names between Qt's text and the program's wide text. They go through the name's bytes
// (QFile::encodeName and decodeName, UTF-8 on this platform whatever the locale), so that a name
// the system gave reaches Qt and comes back as those bytes. A name that is no UTF-8 Qt cannot hold
// (its dialogs do not list one): only the program's own text keeps such a name's bytes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

#include "platform/path_text.h"

namespace tarnwick::ui {

[[nodiscard]] inline std::wstring WideOfQtPath(const QString& sPath) {
    return platform::PathFromBytes(QFile::encodeName(sPath).toStdString());
}

[[nodiscard]] inline QString QtPathOfWide(const std::wstring& sPath) {
    return QFile::decodeName(QByteArray::fromStdString(platform::PathBytes(sPath)));
}

}  // namespace tarnwick::ui
