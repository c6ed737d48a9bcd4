#include "engine/state/run_control.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace tarnwick {

namespace {

[[nodiscard]] bool IsProgressFrozen(const TChessProblem& problem) noexcept {
    // The best-defence analysis does not count progress, nor the solve of a later position that
    // started without the heuristics of its problem's start (its passes are not the planned ones).
    return problem.m_bDefenceRun != 0 || (problem.m_bLaterPositionRun != 0 && problem.m_bNoSnapshot != 0);
}

[[nodiscard]] std::ptrdiff_t FindFirstMove(const TChessProblem& problem, const TMove& move) noexcept {
    const auto& v = problem.m_vFirstMoves;
    const auto it = std::find_if(v.begin(), v.end(), [&](const TMove& m) { return IsSameMove(m, move); });
    return it == v.end() ? -1 : it - v.begin();
}

}  // namespace

void CountProgress(TChessProblem& problem) noexcept {
    if (IsProgressFrozen(problem)) return;
    const std::uint64_t nDone = problem.Run().m_nProgressCount.fetch_add(1) + 1;
    const double fDenominator = double(problem.Run().m_nProgressFactor) * double(problem.Run().m_nProgressTotal);
    const double fRatio = fDenominator == 0.0 ? std::numeric_limits<double>::infinity() : double(nDone) * 100.0 / fDenominator;
    problem.Run().m_fProgressPercent.store(float(fRatio));
}

void AddRelaxationState(TChessProblem& problem, std::uint32_t uHeur, std::uint32_t uHeurParams) {
    std::lock_guard lock(problem.m_csProblem);
    if (problem.Run().m_setRelaxationStates.insert({uHeur, uHeurParams}).second) ++problem.Run().m_nProgressTotal;
}

void SetFirstMoveMark(TChessProblem& problem, const TMove& move, bool bOn) {
    const std::ptrdiff_t i = FindFirstMove(problem, move);
    if (i < 0) {
        problem.m_vFirstMoves.push_back(move);
        // The marks follow the moves; a shorter mark vector is filled with clear marks first.
        problem.m_vFirstMoveMarks.resize(problem.m_vFirstMoves.size() - 1, false);
        problem.m_vFirstMoveMarks.push_back(bOn);
        return;
    }
    if (std::size_t(i) < problem.m_vFirstMoveMarks.size() && problem.m_vFirstMoveMarks[std::size_t(i)])
        problem.m_vFirstMoveMarks[std::size_t(i)] = bOn;
}

bool IsFirstMoveMarked(TChessProblem& problem, const TMove& move) {
    const std::ptrdiff_t i = FindFirstMove(problem, move);
    if (i < 0 || std::size_t(i) >= problem.m_vFirstMoveMarks.size() || !problem.m_vFirstMoveMarks[std::size_t(i)])
        return false;
    problem.m_vFirstMoves.erase(problem.m_vFirstMoves.begin() + i);
    problem.m_vFirstMoveMarks.erase(problem.m_vFirstMoveMarks.begin() + i);
    return true;
}

void InsertFirstMove(TChessProblem& problem, const TMove& move) {
    auto& v = problem.m_vFirstMoves;
    if (FindFirstMove(problem, move) >= 0) return;
    // The marks stay with their moves: the new front entry gets a clear mark of its own.
    auto& vMarks = problem.m_vFirstMoveMarks;
    vMarks.resize(v.size(), false);
    v.insert(v.begin(), move);
    vMarks.insert(vMarks.begin(), false);
}

void SetMaxPlies(TChessProblem& problem, int nMoves) noexcept {
    const int nPlies = std::clamp(2 * nMoves - 1, 1, kMaxStipulationPlies);
    problem.m_nPlies = std::uint16_t(nPlies);
    problem.m_nSearchPlies = std::int16_t(nPlies);
}

}  // namespace tarnwick
