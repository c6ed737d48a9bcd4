// The start and the end both drivers of the engine give a run: the window's (TSolveRun, a run on a
// thread of its own) and the command line's (each problem of a solve, on the command's thread).
#pragma once

#include <cstdint>

#include "problem/run_context.h"

namespace tarnwick {

class TChessProblem;

// Puts the problem on `run` for the run's length, made by the caller for this run (its control
// word holds whatever stop or pause was asked for since, and nothing resets it): what the caller
// set on the run the problem was on (the run settings it lends, the key sink and the callbacks) is
// carried over unless `run` has its own; the run holds the tables enabled now for its whole length
// (none when the subject, the problem the user asked for, refuses them), its searches count their
// progress as the problem's, and it has its time limit (kProcessTimeLimit: the process's). The
// problem is counted among the runs going on, which share the register's memory limit.
void BeginDriverRun(TEngineRun& run, TChessProblem& problem, const TChessProblem& subject, std::int32_t nTimeLimitSeconds);

// The end of that run, on every way out and on any thread: the run lets its tables go, the problem
// is no longer counted (its idle register keeps the whole limit) and is back on its own run. What
// the run found stays in `run`. Never throws.
void EndDriverRun(TEngineRun& run, TChessProblem& problem) noexcept;

// A run begun and ended on the calling thread, for the scope's length (each problem the command
// line solves): a context of its own, the problem its own subject.
class TScopedDriverRun {
public:
    explicit TScopedDriverRun(TChessProblem& problem, std::int32_t nTimeLimitSeconds = kProcessTimeLimit)
        : m_problem(problem) {
        BeginDriverRun(m_run, problem, problem, nTimeLimitSeconds);
    }
    TScopedDriverRun(const TScopedDriverRun&) = delete;
    TScopedDriverRun& operator=(const TScopedDriverRun&) = delete;
    ~TScopedDriverRun() { EndDriverRun(m_run, m_problem); }

    [[nodiscard]] TEngineRun& Run() noexcept { return m_run; }

private:
    TEngineRun m_run;
    TChessProblem& m_problem;
};

}  // namespace tarnwick
