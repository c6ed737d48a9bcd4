// What one start of a run asks for. The window builds it from the press (or the command) that
// starts the run and hands it to TWindowModel::StartSolving; nothing of it stays behind for a
// later start, so a corner click or a resumed analysis counts for its own start only.
#pragma once

#include <functional>
#include <memory>

#include "solving/brute_force.h"

namespace tarnwick::ui {

struct TRunStart {
    bool m_bAllSolutions = false;
    TBruteForceMode m_eBrute = TBruteForceMode::Off;
    // The heuristics dialog comes before the first moves are searched (Ctrl).
    bool m_bAskHeuristics = false;
    // The press fell into the start button's top-left corner: the start may be answered from the
    // position's solved-problem record and keeps what the temporary register holds.
    bool m_bUseDatabase = false;
    // The start that goes on with an analysis a forced end interrupted: the register loaded from
    // the autosave set is kept, and so is its file, and the engine's first proposal of another
    // thread count is declined without asking.
    bool m_bResumesAnalysis = false;
};

// The answer to the engine's proposals of another thread count during one run: the user is asked
// (fnAsk), except for the first proposal of a resumed analysis, which is declined without asking:
// the run keeps the thread count it starts with (the thread button's). Called on the run's thread.
[[nodiscard]] std::function<bool(int nThreads)> ThreadProposalAnswer(bool bResumesAnalysis,
                                                                     std::function<bool(int nThreads)> fnAsk);

}  // namespace tarnwick::ui
