#include "ui/guarded_application.h"

#include "platform/log.h"
#include "platform/path_text.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/text_utils.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

bool TGuardedApplication::notify(QObject* pReceiver, QEvent* pEvent) {
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (const std::filesystem::filesystem_error& e) {
        ShowFileSystemError(e);
        return false;
    }
}

std::wstring FileSystemErrorBoxText(const std::filesystem::filesystem_error& e) {
    const std::wstring sReason = platform::Utf8ToWide(e.code() ? e.code().message() : std::string("unknown error"));
    std::wstring sFiles;
    for (const std::filesystem::path* p : {&e.path1(), &e.path2()})
        if (!p->empty()) sFiles += (sFiles.empty() ? L"\"" : L", \"") + platform::PathWide(*p) + L"\"";
    const std::wstring sWhat =
        sFiles.empty() ? SelectLangText(L"Nie można użyć nazwy pliku (", L"A file name cannot be used (",
                                        L"Не вдалося використати назву файлу (") + sReason + L")."
                       : SelectLangText(L"Nie można użyć pliku ", L"The file ", L"Не вдалося використати файл ") + sFiles +
                             SelectLangText(L" (", L" cannot be used (", L" (") + sReason + L").";
    return sWhat + SelectLangText(L"\n\nPolecenie nie zostało wykonane; program działa dalej.",
                                  L"\n\nThe command was not carried out; the program goes on.",
                                  L"\n\nКоманду не виконано; програма працює далі.");
}

void ShowFileSystemError(const std::filesystem::filesystem_error& e) {
    platform::WriteLog("A command ended on a file-system error: %s", platform::FileSystemErrorText(e));
    (void)platform::AskUser(FileSystemErrorBoxText(e), Text(TText::ErrorOccurred), platform::TPromptButtons::Ok,
                            platform::TPromptIcon::Warning);
}

}  // namespace tarnwick::ui
