// The regression run of the window: every problem of the open file solved one after another (and
// with mirrors a second time, mirrored left to right), one line per problem in
// "RegressionTest.log" compared with the expectations the file stores. The lines and the mirrored
// pass live here without Qt; the window drives the run on its own thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "problem/chess_problem.h"

namespace tarnwick {

inline constexpr std::string_view kRegressionLogName = "RegressionTest.log";

// "[SnglSolution, 1thrd(s)]"-style tag of a line: the solution mode, then the threads (with the
// levels after "^" when there is more than one level).
[[nodiscard]] std::string RegressionTag(bool bAllSolutions, int nThreads, int nLevels);

// The line of one solved problem: checked against its expected keys or its main variant's first
// move when it has either ("Test #N ok" / "failed" with both lists), else the keys found
// ("Prob.#N"). bMirrored gives the " M1" suffix of the mirrored pass. A run passes when it found
// exactly the listed keys, whether it looked for one key or for all (a run for one key with two
// listed fails: it cannot vouch for the second); the command line's regress takes the same verdict.
// What the result line of a solved problem says: "ok", "failed", or keys listed without an
// expectation to compare them with.
enum class TRegressionVerdict : std::uint8_t { Passed, Failed, NotChecked };
// bNarrowed: the run looked for one key where the problem asks for all (a requirement of its
// all-solutions run was not met): it passes with one of the listed keys, as much as it can prove.
[[nodiscard]] TRegressionVerdict RegressionVerdict(const TChessProblem& problem, const std::vector<TMove>& vFound,
                                                   int nLanguage, bool bNarrowed = false);

// Whether a regression run of the problem looks for every key: it asks for all, or its Answer
// lists more than one move (each of which the run must then prove a key).
[[nodiscard]] bool RegressionWantsAllKeys(const TChessProblem& problem) noexcept;

// sOrderFailure: the failure of the expected order of White's first moves ("ExpectedSortWhiteMoves
// failed: move k"), which makes the line "Test #N failed: <it>" whatever the keys.
[[nodiscard]] std::string RegressionResultLine(const TChessProblem& problem, const std::vector<TMove>& vFound,
                                               long long nMilliseconds, std::string_view sTag, bool bMirrored,
                                               int nLanguage, std::string_view sOrderFailure = {},
                                               bool bNarrowed = false);

// The line of a main-variant check that failed: the move the variant expects from `before` and
// the move the run played there ("Error in best defence" for a Black move, "Error in auxMate" for
// White's follow-up). The expected move is written as the board before it reads it (no en-passant
// capture), the found one as it was played.
[[nodiscard]] std::string RegressionCheckFailureLine(bool bDefence, const TChessboard& before, const TMove& expected,
                                                     const TMove& found);

// Appends the text to the log in one write (opened and closed for each line; a link, FIFO or
// folder at the name is refused); false when it cannot be written, the first failure kept.
bool AppendRegressionLog(const std::filesystem::path& file, std::string_view sText);
// The first failure to write the log since its run began ("Cannot write <file>: <reason>"),
// empty when every line was written: the run's summary says it.
[[nodiscard]] std::string RegressionLogFailure(const std::filesystem::path& file);
// Keeps the previous log as "<log>.BAK" (an older .BAK goes); a new run's log has no failures.
void RotateRegressionLog(const std::filesystem::path& file);

// One pass of the run: a problem, plain or mirrored.
struct TRegressionPass {
    std::int32_t m_nId = 0;
    bool m_bMirror = false;
};
// The passes of a run over the problems (in the order given): a plain pass unless MIRRORONLY,
// with mirrors a mirrored one unless NOMIRROR or castling is possible in the start position.
[[nodiscard]] std::vector<TRegressionPass> PlanRegressionPasses(const std::vector<const TChessProblem*>& vProblems,
                                                                bool bMirrors);

// The problem mirrored left to right for its mirrored pass: start position, expected keys,
// variants, the mirrored byte and "Mirror: " before the description. Everything goes back when
// the guard ends, however the pass ended (a stop, a failure), so a save never sees the mirror.
class TMirroredProblem {
public:
    explicit TMirroredProblem(TChessProblem& problem);
    ~TMirroredProblem();
    TMirroredProblem(const TMirroredProblem&) = delete;
    TMirroredProblem& operator=(const TMirroredProblem&) = delete;
    [[nodiscard]] bool Ok() const noexcept { return m_bOk; }

private:
    TChessProblem& m_problem;
    std::array<std::uint8_t, 64> m_aBoard{};
    TMoveList m_answer;
    TVariantMap m_variants;
    std::wstring m_sDescription;
    std::uint8_t m_bMirroredBefore = 0;
    bool m_bOk = false;
};

}  // namespace tarnwick

namespace tarnwick {

// What a run was started with, taken before its thread exists (the engine's own fields change
// under it while it runs).
struct TAnalysisSettings {
    bool m_bHybrid = false;
    bool m_bBruteForcePass = false;
    bool m_bSingleSolution = false;
    std::uint32_t m_nOptions = 0;        // the problem's option bits (the solution limits)
    bool m_bSafeMode = false;
    int m_nQuickerMatePlies = -1;        // -1 automatic
    int m_nThreads = 1, m_nForcedThreads = 1, m_nLevels = 1, m_nSchedulerLevels = 0;
    bool m_bCustomScheduler = false;
    std::string m_sInitialHeuristics;
};
// The settings for the analysis-settings message, one "* ..." line each.
[[nodiscard]] std::string AnalysisSettingsText(const TAnalysisSettings& a);

}  // namespace tarnwick
