#pragma once
// The open and save dialogs of the main window behind an interface. The window provides the real
// dialogs; the headless one answers from a script (tests, command-line tools).
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwick::platform {

enum class TFileDialogKind { Open, Save };

struct TFileDialogRequest {
    TFileDialogKind m_eKind = TFileDialogKind::Open;
    // Filter entries as pairs: the shown name ("CP Files (*.cp)") and the pattern ("*.cp").
    std::vector<std::pair<std::wstring, std::wstring>> m_vFilters;
    std::wstring m_sDefaultExtension;   // appended by the save dialog when the name has none
    bool m_bFileMustExist = false;      // open dialog: only existing files are accepted
    bool m_bPromptOverwrite = false;    // save dialog: ask before replacing a file
    bool m_bHideReadOnly = true;
    bool m_bKeepCurrentDirectory = true;
    // The folder the dialog opens in (the open file's); empty: the working folder.
    std::wstring m_sStartFolder;
    std::size_t m_nMaxPathChars = 260;
};

class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // The chosen path, or an empty string when the user cancelled.
    virtual std::wstring Ask(const TFileDialogRequest& request) = 0;
};

// Answers from a queue of scripted paths (an empty path cancels); with the queue empty it
// cancels. Every request is kept for inspection.
class THeadlessFileDialog final : public IFileDialog {
public:
    std::wstring Ask(const TFileDialogRequest& request) override;

    void PushAnswer(std::wstring sPath);
    [[nodiscard]] std::vector<TFileDialogRequest> Requests() const;
    void Reset();

private:
    mutable std::mutex m_mutex;
    std::deque<std::wstring> m_qAnswers;
    std::vector<TFileDialogRequest> m_vRequests;
};

// The process-wide dialog provider; headless until the window installs its own. The provider is
// not owned here: the installer keeps it alive while installed. Null restores the headless one.
IFileDialog& GetFileDialog();
void SetFileDialog(IFileDialog* pDialog);
// The built-in headless provider (for tests to script).
THeadlessFileDialog& HeadlessFileDialog();

}  // namespace tarnwick::platform
