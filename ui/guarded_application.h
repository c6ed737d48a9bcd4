// The window's application object. An error about a file that leaves an event handler (a name
// the file system refuses, a file gone in the middle of a command) is said in a box and the window
// goes on: Qt cannot carry an exception through its event loop and would end the program there,
// losing every unsaved change.
#pragma once

#include <QApplication>

#include <filesystem>
#include <string>

namespace tarnwick::ui {

class TGuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* pReceiver, QEvent* pEvent) override;
};

// The box's text in the window's language: the file or files and the system's reason, and that
// the command was not carried out.
[[nodiscard]] std::wstring FileSystemErrorBoxText(const std::filesystem::filesystem_error& e);
// Logs the error and shows that text (the caption "An error occurred").
void ShowFileSystemError(const std::filesystem::filesystem_error& e);

}  // namespace tarnwick::ui
