/*
 * Carries a mate search or a best-defence search from request to outcome on a lent run context.
 * The Solve functions only fill an input and pass the problem's current run to RunEngine, which
 * checks for a refusal, brackets the search between BeginEngineRun and EndEngineRun, and turns an
 * exception into a failed outcome. The loan's destructor puts the earlier run back on every way
 * out.
 */
#include "engine/threads/engine_entry.h"

#include <chrono>
#include <exception>
#include <string>
#include <utility>

#include "core/exception_text.h"
#include "engine/search/main/engine_run.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// The problem is on the caller's run for the call, and on the one it was on before after it.
class TRunLoan {
public:
    TRunLoan(TChessProblem& problem, TEngineRun& run) noexcept : m_problem(problem), m_previous(problem.LendRun(run)) {}
    TRunLoan(const TRunLoan&) = delete;
    TRunLoan& operator=(const TRunLoan&) = delete;
    ~TRunLoan() { (void)m_problem.LendRun(m_previous); }

private:
    TChessProblem& m_problem;
    TEngineRun& m_previous;
};

// Four threads with all solutions wanted give ENGINE_ALL_SOLUTIONS | ENGINE_MULTITHREADED; one
// thread, or a count below one, leaves the second flag out.
std::uint8_t MateEngineMode(const TSolveRequest& request) noexcept {
    const std::uint8_t uMode = request.m_bAllSolutions ? ENGINE_ALL_SOLUTIONS : ENGINE_ONE_SOLUTION;
    return request.m_nThreads > 1 ? std::uint8_t(uMode | ENGINE_MULTITHREADED) : uMode;
}

}  // namespace

TEngineOutcome RunEngine(TChessProblem& problem, TEngineRun& run, const TEngineInput& input) {
    TEngineOutcome outcome;
    const TRunLoan loan(problem, run);
    const bool bDefence = input.m_eTask == TEngineTask::BestDefence;
    // Both references point into the half of the outcome that belongs to the task, so refusal,
    // catch and run end share one path.
    TSearchCompletion& eCompletion = bDefence ? outcome.m_defence.m_eCompletion : outcome.m_mate.m_eCompletion;
    std::string& sError = bDefence ? outcome.m_defence.m_sError : outcome.m_mate.m_sError;
    if (std::string sRefused = bDefence ? RefusedDefenceRun(problem) : RefusedMateRun(problem); !sRefused.empty()) {
        eCompletion = TSearchCompletion::Failed;
        sError = std::move(sRefused);
        return outcome;
    }
    // Set only after the refusal check, so a refused problem keeps its earlier mode. The
    // first-move workers read these bits to decide whether one key ends the run.
    if (!bDefence) problem.m_nEngineMode = MateEngineMode(input.m_request);
    BeginEngineRun(problem);
    // The searches reach the problem through the root node's pointer, so it must be set before
    // they start.
    problem.GetPosition()->m_pProblem = &problem;
    TMoveList solutions;
    solutions.m_bUnique = 1;
    const auto tStart = std::chrono::steady_clock::now();
    try {
        if (bDefence)
            SearchBestDefence(problem, input.m_pDefenceSource, outcome.m_defence);
        else if (input.m_request.m_nThreads > 1)
            SearchMateWithThreads(problem, input.m_request, solutions, outcome.m_mate);
        else
            SearchMateInOneThread(problem, solutions, outcome.m_mate);
    } catch (...) {
        eCompletion = TSearchCompletion::Failed;
        sError = ExceptionText(std::current_exception(), "unknown failure");
    }
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    if (bDefence) {
        outcome.m_defence.m_fSeconds = fSeconds;
    } else {
        outcome.m_mate.m_fSeconds = fSeconds;
        // Reached after a caught exception too: keys already in the list are reported even when
        // the completion is Failed.
        outcome.m_mate.m_vKeys = solutions.m_moves;
        outcome.m_mate.m_nNodes = run.m_nNodeCounter.load();
    }
    EndEngineRun(problem, eCompletion, sError);
    return outcome;
}

TSolveOutcome SolveProblem(TChessProblem& problem, const TSolveRequest& request) {
    TEngineInput input;
    input.m_request = request;
    // Overrides the caller's count, so the dispatch in RunEngine takes the one-thread search
    // whatever was asked.
    input.m_request.m_nThreads = 1;
    return RunEngine(problem, problem.Run(), input).m_mate;
}

TSolveOutcome SolveProblemWithThreads(TChessProblem& problem, const TSolveRequest& request) {
    TEngineInput input;
    input.m_request = request;
    return RunEngine(problem, problem.Run(), input).m_mate;
}

TBestDefenceOutcome SolveBestDefence(TChessProblem& problem, const TChessProblem* pSource) {
    TEngineInput input;
    input.m_eTask = TEngineTask::BestDefence;
    input.m_pDefenceSource = pSource;
    return RunEngine(problem, problem.Run(), input).m_defence;
}

}  // namespace tarnwick
