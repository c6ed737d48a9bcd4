#include "ui/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/process_start.h"

namespace tarnwick::ui {
namespace {

int g_aPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnSignal(int nSignal) {
    const int nSavedErrno = errno;
    const unsigned char c = static_cast<unsigned char>(nSignal);
    // A full pipe drops the byte: one signal read is enough to quit.
    (void)!::write(g_aPipe[1], &c, 1);
    errno = nSavedErrno;
}

}  // namespace

bool InstallStopSignalHandlers() noexcept {
    if (g_aPipe[0] < 0 && ::pipe2(g_aPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls of the other threads go on.
    action.sa_flags = SA_RESTART;
    for (const int n : kSignals)
        if (!platform::StopSignalIgnoredAtStart(n)) (void)::sigaction(n, &action, nullptr);
    return true;
}

TStopSignals::TStopSignals(std::function<void(int)> fnStop, QObject* pParent) : QObject(pParent), m_fnStop(std::move(fnStop)) {
    if (!InstallStopSignalHandlers()) return;
    m_pNotifier = std::make_unique<QSocketNotifier>(g_aPipe[0], QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    // A signal caught before the window existed (the handlers come first thing) is served now.
    Read();
}

TStopSignals::~TStopSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int n : kSignals)
        if (!platform::StopSignalIgnoredAtStart(n)) (void)::sigaction(n, &action, nullptr);
}

const char* TStopSignals::Name(int nSignal) noexcept {
    switch (nSignal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "a stop signal";
    }
}

void TStopSignals::Read() {
    unsigned char c = 0;
    int nSignal = 0;
    while (::read(g_aPipe[0], &c, 1) == 1) nSignal = nSignal ? nSignal : c;
    if (nSignal == 0 || m_bStopping) return;
    m_bStopping = true;
    if (m_fnStop) m_fnStop(nSignal);
}

}  // namespace tarnwick::ui
