#include "ui/notices_fetch.h"

#include <QObject>

#include <optional>
#include <string>

#include "platform/prompt.h"
#include "ui/model/remote_notices.h"

namespace tarnwick::ui {

TRemoteNoticesFetch::~TRemoteNoticesFetch() {
    if (m_thread.joinable()) m_thread.join();
}

bool TRemoteNoticesFetch::Start(QObject* pContext, const std::filesystem::path& optionsFile) {
    if (m_thread.joinable()) return false;
    const std::optional<std::string> sServer = RemoteNoticesServer(optionsFile);
    if (!sServer) return false;
    InitHttpLibrary();   // on the window's thread, which lives as long as the program
    m_thread = std::thread([this, pContext, sServer = *sServer, optionsFile] {
        std::optional<std::string> sPage = FetchRemoteNotices(sServer);
        if (sPage) {
            // Queued to the window: dropped unseen when the window is gone by then.
            QMetaObject::invokeMethod(
                pContext,
                [sPage = std::move(*sPage), sServer, optionsFile] {
                    ProcessRemoteNotices(sPage, optionsFile, RemoteNoticeCaption(sServer),
                                         [](const std::wstring& sText, const std::wstring& sCaption) {
                                             platform::AskUser(sText, sCaption, platform::TPromptButtons::Ok,
                                                               platform::TPromptIcon::Information);
                                         });
                },
                Qt::QueuedConnection);
        }
        m_bFetched = true;
    });
    return true;
}

}  // namespace tarnwick::ui
