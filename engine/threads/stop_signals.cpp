#include "engine/threads/stop_signals.h"

#include <csignal>

#include "platform/file_io.h"
#include "platform/process_start.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

std::atomic<TChessProblem*> g_pInterruptProblem{nullptr};
std::atomic<int> g_nStopSignal{0};
std::atomic<std::uint64_t> g_nStopSignals{0};
std::atomic<bool> g_bStopSignalled{false};
std::atomic<bool> g_bCatchingStopSignals{false};
std::atomic<bool> g_bDriverStop{false};
constexpr int kStopSignals[3] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnInterrupt(int nSignal) {
    // Only lock-free atomic operations happen here: safe in a signal handler. The first signal
    // names the stop: a second one (an impatient Ctrl-C after a SIGTERM) does not rename it.
    int nNone = 0;
    (void)g_nStopSignal.compare_exchange_strong(nNone, nSignal);
    g_nStopSignals.fetch_add(1);
    g_bStopSignalled.store(true);
    if (TChessProblem* p = g_pInterruptProblem.load()) p->Run().m_RunControl.RequestStop();
}

// Installs OnInterrupt for nSignal; the handler it replaces, SIG_DFL when none could be read.
// Interrupted system calls of the other threads go on.
void (*Install(int nSignal) noexcept)(int) {
    struct sigaction action {}, previous {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(nSignal, &action, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0) return SIG_DFL;
    return previous.sa_handler;
}

void InstallAll() noexcept {
    for (const int nSignal : kStopSignals)
        if (!platform::StopSignalIgnoredAtStart(nSignal)) (void)Install(nSignal);
}

}  // namespace

TStopOnInterrupt::TStopOnInterrupt(TChessProblem& problem) noexcept {
    g_pInterruptProblem.store(&problem);
    for (int i = 0; i < 3; ++i)
        if (!platform::StopSignalIgnoredAtStart(kStopSignals[i])) m_aPrevious[i] = Install(kStopSignals[i]);
    if ((g_bCatchingStopSignals.load() && g_nStopSignal.load() != 0) || g_bDriverStop.load())
        problem.Run().m_RunControl.RequestStop();
}

TStopOnInterrupt::~TStopOnInterrupt() {
    for (int i = 0; i < 3; ++i)
        if (!platform::StopSignalIgnoredAtStart(kStopSignals[i])) (void)std::signal(kStopSignals[i], m_aPrevious[i]);
    g_pInterruptProblem.store(nullptr);
}

void InstallStopSignalHandlers() noexcept {
    g_bCatchingStopSignals.store(true);
    InstallAll();
}

void CatchStopSignals() {
    // Called again by a command after the driver began catching: a signal already caught stays.
    if (!g_bCatchingStopSignals.exchange(true)) {
        g_nStopSignal.store(0);
        g_nStopSignals.store(0);
        g_bStopSignalled.store(false);
    }
    InstallAll();
    // A long read of an input file (a register, a database) ends on the signal too.
    platform::SetReadStopHook([] { return g_nStopSignal.load() != 0; });
}

int StopSignalCaught() noexcept { return g_bCatchingStopSignals.load() ? g_nStopSignal.load() : 0; }

std::uint64_t StopSignalsCaught() noexcept { return g_bCatchingStopSignals.load() ? g_nStopSignals.load() : 0; }

const std::atomic<bool>& StopSignalFlag() noexcept { return g_bStopSignalled; }

void RequestDriverStop() noexcept {
    g_bDriverStop.store(true);
    if (TChessProblem* p = g_pInterruptProblem.load()) p->Run().m_RunControl.RequestStop();
}

bool DriverStopRequested() noexcept { return g_bDriverStop.load(); }

}  // namespace tarnwick
