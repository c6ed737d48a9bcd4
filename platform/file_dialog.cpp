#include "platform/file_dialog.h"

#include <atomic>

namespace tarnwick::platform {

std::wstring THeadlessFileDialog::Ask(const TFileDialogRequest& request) {
    std::lock_guard lock(m_mutex);
    m_vRequests.push_back(request);
    if (m_qAnswers.empty()) return {};
    std::wstring sPath = std::move(m_qAnswers.front());
    m_qAnswers.pop_front();
    if (sPath.size() >= request.m_nMaxPathChars) return {};  // does not fit the dialog's buffer
    return sPath;
}

void THeadlessFileDialog::PushAnswer(std::wstring sPath) {
    std::lock_guard lock(m_mutex);
    m_qAnswers.push_back(std::move(sPath));
}

std::vector<TFileDialogRequest> THeadlessFileDialog::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_vRequests;
}

void THeadlessFileDialog::Reset() {
    std::lock_guard lock(m_mutex);
    m_qAnswers.clear();
    m_vRequests.clear();
}

namespace {
std::atomic<IFileDialog*> g_pFileDialog{nullptr};
}

THeadlessFileDialog& HeadlessFileDialog() {
    static THeadlessFileDialog s_dialog;
    return s_dialog;
}

IFileDialog& GetFileDialog() {
    IFileDialog* p = g_pFileDialog.load(std::memory_order_acquire);
    return p ? *p : HeadlessFileDialog();
}

void SetFileDialog(IFileDialog* pDialog) { g_pFileDialog.store(pDialog, std::memory_order_release); }

}  // namespace tarnwick::platform
