#include "solving/progress_snapshot.h"

#include <atomic>
#include <mutex>

#include "engine/search/run/progress.h"
#include "platform/threads.h"

namespace tarnwick {
namespace {

std::mutex g_mutex;
std::string g_sText;
std::atomic<std::uint64_t> g_nLastTick{0};
TProgressLineCallback g_fnPrevious = nullptr;
bool g_bInstalled = false;

void ReportProgress(TChessboard* pNode, void* /*pExtra*/) {
    // A report without a node (a level thread's key) carries no line to show.
    if (!pNode) return;
    const std::uint64_t nNow = platform::GetTickCount64();
    std::uint64_t nLast = g_nLastTick.load(std::memory_order_relaxed);
    if (nNow - nLast < 500) return;
    // One time stamp for all threads; reports from a search's root refresh the line without
    // advancing it, so that the deeper reports are not starved.
    if (pNode->m_pParent && !g_nLastTick.compare_exchange_strong(nLast, nNow)) return;
    char sz[1024];
    BuildProgressLine(*pNode, sz, sizeof sz);
    std::string s(sz);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    std::lock_guard lock(g_mutex);
    g_sText = std::move(s);
}

}  // namespace

void InstallProgressSnapshot() {
    std::lock_guard lock(g_mutex);
    g_sText.clear();
    g_nLastTick = 0;
    if (!g_bInstalled) {
        g_fnPrevious = ProgressLineCallback;
        ProgressLineCallback = ReportProgress;
        g_bInstalled = true;
    }
}

void RemoveProgressSnapshot() {
    std::lock_guard lock(g_mutex);
    if (g_bInstalled) ProgressLineCallback = g_fnPrevious;
    g_bInstalled = false;
}

std::string ProgressSnapshotText() {
    std::lock_guard lock(g_mutex);
    return g_sText;
}

}  // namespace tarnwick
