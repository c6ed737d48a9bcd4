#pragma once
// The stop signals of a driver process (SIGINT, SIGTERM, SIGHUP): one stop for the whole
// process. The first signal caught names it; every long work of the driver reads it (the
// problem of a live TStopOnInterrupt is asked to stop at once, loops poll StopSignalFlag or
// StopSignalCaught). A signal that was ignored when the program started stays ignored: no
// handler is ever installed for it (nohup, a script's background job).
#include <atomic>
#include <cstdint>

namespace tarnwick {

class TChessProblem;

// While alive, the stop signals ask the problem's run to stop (all threads) instead of ending the
// process; the previous handlers come back at the end of the scope. One at a time. A stop signal
// caught before the scope began (CatchStopSignals) stops the run at once, and so does a stop
// asked by RequestDriverStop.
class TStopOnInterrupt {
public:
    explicit TStopOnInterrupt(TChessProblem& problem) noexcept;
    TStopOnInterrupt(const TStopOnInterrupt&) = delete;
    TStopOnInterrupt& operator=(const TStopOnInterrupt&) = delete;
    ~TStopOnInterrupt();

private:
    void (*m_aPrevious[3])(int) = {};
};

// For a driver that runs several problems: from now on, for the rest of the process, SIGINT,
// SIGTERM and SIGHUP never end the process; they stop the problem of a live TStopOnInterrupt
// and are remembered, so that the driver ends the whole run and reports it as stopped. A second
// call keeps a signal caught since the first.
void CatchStopSignals();
// The handlers of CatchStopSignals alone, for the first moment of a process: only atomics and
// the signal calls, so it may run before any library or static object is initialised. A signal
// caught from then on stays for CatchStopSignals and StopSignalCaught.
void InstallStopSignalHandlers() noexcept;
// The first stop signal caught since CatchStopSignals, 0 when none: it names the stop, whatever
// came after it.
[[nodiscard]] int StopSignalCaught() noexcept;
// How many stop signals were caught since CatchStopSignals: work that begins after a stop (the
// write of what a stopped solve found) is stopped by a signal that comes after it began.
[[nodiscard]] std::uint64_t StopSignalsCaught() noexcept;
// Raised by the first stop signal caught since CatchStopSignals: the stop flag for work that
// polls one (the table generator), the same stop as StopSignalCaught.
[[nodiscard]] const std::atomic<bool>& StopSignalFlag() noexcept;

// Stops the run of a live TStopOnInterrupt, and every later one, without a signal: for a driver
// whose results can no longer be written (its standard output went away). StopSignalCaught
// stays 0, so nothing says a signal came. Safe from any thread.
void RequestDriverStop() noexcept;
[[nodiscard]] bool DriverStopRequested() noexcept;

}  // namespace tarnwick
