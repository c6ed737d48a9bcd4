// One regression run of the window over the open file: the passes still to come and the one
// running, the mirror that pass holds, what each problem's requirements left of its runs, the
// main-variant checks after a pass's key, the counts its final line gives, and the log it writes.
// The window model drives the run (it shows each problem and starts its solves); this holds what
// the run is and counts its passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solving/regression.h"

namespace tarnwick::ui {

class TRegressionSession {
public:
    // What a problem's requirements (tables of a material, an answer for its start position) left
    // of its regression run, checked before its first pass.
    enum class TRequirementVerdict : std::uint8_t { Run, RunSingle, Skip };
    // The run a pass waits for now: its key's, or a main-variant check's (a defence's or White's
    // follow-up's).
    enum class TStep : std::uint8_t { Key, Defence, FollowUp };
    // The counts the run's final status gives.
    struct TCounts {
        int m_nPassed = 0, m_nFailed = 0, m_nNotSolved = 0, m_nNotChecked = 0;
        int m_nNotRun = 0;       // passes a stop left out (the one it cut short among them)
        bool m_bStarted = false; // a run began and has not said how it ended yet
    };
    // The passes counted so far: those with a verdict, and those that did not solve.
    struct TTally {
        int m_nSolved = 0, m_nNotSolved = 0;
    };

    // A new run of these passes (bQuick: each problem for at most 64 seconds).
    void Begin(const std::vector<TRegressionPass>& vPasses, bool bQuick);
    // The pass's verdict into the counts (none: not solved).
    void CountPass();
    [[nodiscard]] TTally Tally() const noexcept {
        return {m_counts.m_nPassed + m_counts.m_nFailed + m_counts.m_nNotChecked, m_counts.m_nNotSolved};
    }
    // The run is over: what it left out is counted, its passes and mirror are dropped. The counts
    // to report, or none when the run had said how it ended already.
    std::optional<TCounts> End();
    bool Log(std::string_view sLine) const { return AppendRegressionLog(m_log, sLine); }

    std::deque<TRegressionPass> m_passes;
    std::optional<TRegressionPass> m_current;
    std::unique_ptr<TMirroredProblem> m_pMirror;
    std::filesystem::path m_log{std::string(kRegressionLogName)};
    bool m_bQuick = false;
    TCounts m_counts;
    // The verdict of the pass running: its key's line, made a failure by a main-variant check
    // that fails; none when it was not solved.
    std::optional<TRegressionVerdict> m_passVerdict;
    std::map<std::int32_t, TRequirementVerdict> m_requirements;
    bool m_bSingle = false;        // the pass running is for one solution only
    bool m_bStartsRun = false;     // the run starts a solve of its own (any other start is refused)
    bool m_bNavigates = false;     // the run shows its next problem (any other change of problem is refused)
    TStep m_eStep = TStep::Key;
    std::size_t m_nIndex = 0;      // the variant index of the main-variant checks' round
};

}  // namespace tarnwick::ui
