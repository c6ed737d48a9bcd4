#include "ui/notices_fetch.h"

#include <QObject>

#include <optional>
#include <string>

#include "platform/prompt.h"
#include "ui/model/remote_notices.h"

namespace tarnwick::ui {

TRemoteNoticesFetch::~TRemoteNoticesFetch() {
    // A quit never waits on the network: a fetch still under way is left to end by itself
    // (within the client's time-outs), and from now on it hands nothing to the window.
    if (m_pShared) {
        std::lock_guard lock(m_pShared->m_mutex);
        m_pShared->m_pContext = nullptr;
    }
    if (m_thread.joinable()) m_thread.detach();
}

bool TRemoteNoticesFetch::Start(QObject* pContext, const std::filesystem::path& optionsFile) {
    if (m_thread.joinable()) return false;
    const std::optional<std::string> sServer = RemoteNoticesServer(optionsFile);
    if (!sServer) return false;
    InitHttpLibrary();   // on the window's thread, which lives as long as the program
    m_pShared = std::make_shared<TShared>();
    m_pShared->m_pContext = pContext;
    m_thread = std::thread([pShared = m_pShared, sServer = *sServer, optionsFile] {
        std::optional<std::string> sPage = FetchRemoteNotices(sServer);
        std::lock_guard lock(pShared->m_mutex);
        if (sPage && pShared->m_pContext) {
            // Queued to the window: dropped unseen when the window is gone by then.
            QMetaObject::invokeMethod(
                pShared->m_pContext,
                [sPage = std::move(*sPage), sServer, optionsFile] {
                    ProcessRemoteNotices(sPage, optionsFile, RemoteNoticeCaption(sServer),
                                         [](const std::wstring& sText, const std::wstring& sCaption) {
                                             platform::AskUser(sText, sCaption, platform::TPromptButtons::Ok,
                                                               platform::TPromptIcon::Information);
                                         });
                },
                Qt::QueuedConnection);
        }
        pShared->m_bFetched = true;
    });
    return true;
}

bool TRemoteNoticesFetch::IsFetched() const noexcept { return m_pShared && m_pShared->m_bFetched.load(); }

std::shared_ptr<const std::atomic<bool>> TRemoteNoticesFetch::FetchedFlag() const {
    if (!m_pShared) return nullptr;
    return {m_pShared, &m_pShared->m_bFetched};
}

}  // namespace tarnwick::ui
