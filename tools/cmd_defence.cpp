// tarnwick-cli defence: the best defence of a position with Black to move. For "White mates in N
// after Black's reply" it lists every Black reply that refutes the mate and prints the lines that
// scripts read:
//   refutations: <long algebraic, space-separated, or none>
//   status: complete|stopped|failed <seconds>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "core/fen.h"
#include "engine/search/best_defence.h"
#include "engine/search/search_engine.h"
#include "engine/search/solve.h"
#include "problem/chess_problem.h"
#include "tools/cli_commands.h"

namespace tarnwick::cli {
namespace {

// Wrong arguments leave as TUsageError before the engine or a problem is set up; later failures
// are returned as kExitFailed. A repeated option overwrites its earlier value.
int RunDefence(std::span<const std::string_view> aArgs) {
    std::string sFen;
    std::optional<long long> onMate;
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        const std::string_view s = aArgs[i];
        if (s == "--fen")
            sFen = std::string(TakeValue(aArgs, i));
        else if (s == "--mate")
            onMate = ParseCount(TakeValue(aArgs, i), s);
        else
            throw TUsageError{"unknown argument " + std::string(s)};
    }
    // An empty FEN counts as not given.
    if (sFen.empty() || !onMate) throw TUsageError{"give --fen \"FEN\" (Black to move) --mate N"};
    // Checked while still a long long, so the narrowing to int below cannot change the value.
    if (*onMate < 1 || *onMate > 299) throw TUsageError{"--mate must be 1 to 299"};

    InstallSearchEngine();
    TChessProblem problem;
    std::string sError;
    if (!SetUpDefenceFromFen(problem, sFen, int(*onMate), sError)) {
        std::cerr << "error: " << sError << '\n';
        return kExitFailed;
    }
    std::cout << "defence: White mates in " << *onMate << " after Black's reply  FEN " << sFen << '\n';
    // Must be set before the solve. Each reported text is flushed at once, so a piped reader need
    // not wait for the end; a null text prints nothing.
    problem.m_fnSolutions = [](std::uint32_t, const char* szText, std::uint32_t, const wchar_t*) {
        if (szText) std::cout << "  refutation: " << szText << '\n' << std::flush;
    };
    const TBestDefenceOutcome outcome = SolveBestDefence(problem);
    // A failed run does not return here: scripts still get their two closing lines.
    if (outcome.m_eCompletion == TSearchCompletion::Failed) std::cout << "  error: " << outcome.m_sError << '\n';
    std::cout << "refutations:";
    // Also printed when a stopped or failed run holds no refutation, so "none" is a result only
    // beside "status: complete".
    if (outcome.m_vRefutations.empty()) std::cout << " none";
    for (const TMove& m : outcome.m_vRefutations) std::cout << ' ' << MoveToLongAlgebraic(m);
    char sz[64];
    // Three decimals, so 1.23456 prints as 1.235, without touching the format state of std::cout.
    std::snprintf(sz, sizeof sz, "%.3f", outcome.m_fSeconds);
    std::cout << "\nstatus: " << CompletionName(outcome.m_eCompletion) << ' ' << sz << '\n' << std::flush;
    // A stopped run counts as failed too, even with refutations listed.
    return outcome.m_eCompletion == TSearchCompletion::Complete ? kExitOk : kExitFailed;
}

// Constructing this object hands RunDefence over with its name and help texts; nothing else here
// refers to the function.
const TCommandRegistration s_registration{TCommand{
    "defence",
    "tarnwick-cli defence --fen \"FEN\" --mate N   (Black to move; White mates in N after the reply)",
    "best defence: every Black reply that refutes White's mate, then 'refutations:' and 'status:' lines",
    RunDefence}};

}  // namespace
}  // namespace tarnwick::cli
