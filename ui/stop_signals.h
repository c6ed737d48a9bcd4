// The signals that ask a program to end (SIGTERM: a logout or a service stop; SIGHUP: the
// terminal went away; SIGINT: Ctrl+C in it), taken into the window's event loop: the handler only
// writes the signal's number into a pipe, and the window thread reads it from there (a signal
// handler may do nothing else safely).
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace tarnwick::ui {

class TStopSignals final : public QObject {
    Q_OBJECT
public:
    // fnStop runs on the window thread for the first stop signal; later ones are dropped (the quit
    // is on its way, and a second signal of one logout must not cut it short).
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
