// The signals that ask a program to end (SIGTERM: a logout or a service stop; SIGHUP: the
// terminal went away; SIGINT: Ctrl+C in it), taken into the window's event loop: the handler only
// writes the signal's number into a pipe, and the window thread reads it from there (a signal
// handler may do nothing else safely). A stop signal that was ignored when the program started
// stays ignored (nohup, a script's background job): no handler is installed for it.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace tarnwick::ui {

// Installs the handlers (and their pipe), as the first code of the process: a signal caught
// before the window exists waits in the pipe for TStopSignals. Only system calls; false when the
// pipe could not be made (no handler is then installed). TStopSignals calls it too.
bool InstallStopSignalHandlers() noexcept;

class TStopSignals final : public QObject {
    Q_OBJECT
public:
    // fnStop runs on the window thread for the first stop signal; later ones are dropped (the quit
    // is on its way, and a second signal of one logout must not cut it short). A signal caught
    // before (see above) runs it from the constructor.
    explicit TStopSignals(std::function<void(int nSignal)> fnStop, QObject* pParent = nullptr);
    ~TStopSignals() override;
    [[nodiscard]] bool IsInstalled() const noexcept { return m_pNotifier != nullptr; }
    // "SIGTERM", "SIGHUP", "SIGINT".
    [[nodiscard]] static const char* Name(int nSignal) noexcept;

private:
    void Read();
    std::function<void(int)> m_fnStop;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    bool m_bStopping = false;
};

}  // namespace tarnwick::ui
