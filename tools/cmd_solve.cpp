// tarnwick-cli solve: solves the problems of a file, or one FEN, and prints for each problem its
// keys in the program's notation and the two lines that scripts read:
//   keys: <long algebraic, space-separated, or none>
//   status: complete|stopped|failed <seconds>
// With --defence the FEN has Black to move: the best defence is analysed (White mates in N after
// Black's reply); "refutations: ..." takes the place of "keys: ..." and "result: mate|no mate"
// says whether White mates after every reply (a stalemated Black has no refutation and no mate). Ctrl-C stops a run, which
// then reports "status: stopped".
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "core/fen.h"
#include "engine/search/best_defence.h"
#include "engine/search/progress.h"
#include "engine/search/search_engine.h"
#include "engine/search/solve.h"
#include "engine/search/table_probe.h"
#include "engine/threads/first_move_threads.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/problem_file.h"
#include "registers/temporary/temporary_register.h"
#include "tools/cli_commands.h"

namespace tarnwick::cli {
namespace {

struct TSolveArgs {
    std::string m_sFile;
    std::string m_sFen;
    std::optional<long long> m_onProblem;
    std::optional<long long> m_onMate;
    bool m_bAll = false;
    bool m_bDefence = false;
    long long m_nThreads = 1;
    bool m_bTables = false;  // probe the verified endgame tables under Precalc/ (off by default)
};

TSolveArgs ParseArgs(std::span<const std::string_view> aArgs) {
    TSolveArgs a;
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        const std::string_view s = aArgs[i];
        if (s == "--all") {
            a.m_bAll = true;
        } else if (s == "--defence") {
            a.m_bDefence = true;
        } else if (s == "--tables") {
            a.m_bTables = true;
        } else if (s == "--problem") {
            a.m_onProblem = ParseCount(TakeValue(aArgs, i), s);
        } else if (s == "--fen") {
            a.m_sFen = std::string(TakeValue(aArgs, i));
        } else if (s == "--mate") {
            a.m_onMate = ParseCount(TakeValue(aArgs, i), s);
        } else if (s == "--threads") {
            a.m_nThreads = ParseCount(TakeValue(aArgs, i), s);
            if (a.m_nThreads < 1) throw TUsageError{"--threads must be at least 1"};
        } else if (!s.empty() && s[0] == '-') {
            throw TUsageError{"unknown argument " + std::string(s)};
        } else if (a.m_sFile.empty()) {
            a.m_sFile = std::string(s);
        } else {
            throw TUsageError{"more than one file given"};
        }
    }
    if (a.m_sFen.empty() == a.m_sFile.empty()) throw TUsageError{"give either FILE.cp or --fen \"FEN\" --mate N"};
    if (!a.m_sFen.empty() && !a.m_onMate) throw TUsageError{"--fen needs --mate N"};
    if (!a.m_sFen.empty() && (*a.m_onMate < 1 || *a.m_onMate > 300)) throw TUsageError{"--mate must be 1 to 300"};
    if (!a.m_sFile.empty() && a.m_onMate) throw TUsageError{"--mate goes with --fen"};
    if (a.m_bDefence && a.m_sFen.empty()) throw TUsageError{"--defence goes with --fen (Black to move)"};
    if (!a.m_sFen.empty() && a.m_onProblem) throw TUsageError{"--problem goes with FILE.cp"};
    return a;
}

// Prints the outcome; true when the run was complete.
bool PrintOutcome(const TChessProblem& problem, const TSolveOutcome& outcome) {
    const TChessboard& root = *problem.GetPosition();
    for (const TMove& m : outcome.m_vKeys) {
        const bool bCapture = root.m_board[m.m_to & 63] != EMPTY;
        std::cout << "  key: " << MoveToText(m, root.m_board[m.m_from & 63], bCapture) << '\n';
    }
    if (outcome.m_eCompletion == TSearchCompletion::Failed) std::cout << "  error: " << outcome.m_sError << '\n';
    std::cout << "keys:";
    if (outcome.m_vKeys.empty()) std::cout << " none";
    for (const TMove& m : outcome.m_vKeys) std::cout << ' ' << MoveToLongAlgebraic(m);
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.3f", outcome.m_fSeconds);
    std::cout << "\nstatus: " << CompletionName(outcome.m_eCompletion) << ' ' << sz << '\n' << std::flush;
    return outcome.m_eCompletion == TSearchCompletion::Complete;
}

int RunSolve(std::span<const std::string_view> aArgs) {
    const TSolveArgs a = ParseArgs(aArgs);
    InstallSearchEngine();
    if (a.m_bTables)
        std::cerr << "tables: " << EnableTableProbes({std::filesystem::current_path(), {}}) << " verified tables in use\n";
    TSolveRequest request;
    request.m_nThreads = int(a.m_nThreads);

    if (a.m_bDefence) {
        // The best-defence analysis runs in one thread.
        TChessProblem problem;
        std::string sError;
        if (!SetUpDefenceFromFen(problem, a.m_sFen, int(*a.m_onMate), sError)) {
            std::cerr << "error: " << sError << '\n';
            return kExitFailed;
        }
        std::cout << "defence: #" << *a.m_onMate << " after Black's reply  FEN " << a.m_sFen << '\n';
        problem.m_fnSolutions = [](std::uint32_t, const char* szText, std::uint32_t, const wchar_t*) {
            if (szText) std::cout << "  refutation: " << szText << '\n' << std::flush;
        };
        TBestDefenceOutcome outcome;
        {
            TStopOnInterrupt guard(problem);
            outcome = SolveBestDefence(problem);
        }
        if (outcome.m_eCompletion == TSearchCompletion::Failed) std::cout << "  error: " << outcome.m_sError << '\n';
        std::cout << "refutations:";
        if (outcome.m_vRefutations.empty()) std::cout << " none";
        for (const TMove& m : outcome.m_vRefutations) std::cout << ' ' << MoveToLongAlgebraic(m);
        // Without refutations White may still not mate (stalemate): the verdict is printed apart.
        if (outcome.m_eCompletion == TSearchCompletion::Complete) {
            const char* szVerdict = outcome.m_ucResult == RESULT_MATE      ? "mate"
                                    : outcome.m_ucResult == RESULT_NO_MATE ? "no mate"
                                                                           : "undecided";
            std::cout << "\nresult: " << szVerdict;
        }
        char sz[64];
        std::snprintf(sz, sizeof sz, "%.3f", outcome.m_fSeconds);
        std::cout << "\nstatus: " << CompletionName(outcome.m_eCompletion) << ' ' << sz << '\n' << std::flush;
        return outcome.m_eCompletion == TSearchCompletion::Complete ? kExitOk : kExitFailed;
    }

    if (!a.m_sFen.empty()) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        if (!SetUpProblemFromFen(problem, history, a.m_sFen, int(*a.m_onMate), sError)) {
            std::cerr << "error: " << sError << '\n';
            return kExitFailed;
        }
        request.m_bAllSolutions = a.m_bAll;
        std::cout << "problem: #" << *a.m_onMate << "  FEN " << GetFENString(*problem.GetPosition(), false) << '\n';
        TSolveOutcome outcome;
        {
            TStopOnInterrupt guard(problem);
            outcome = SolveProblemWithThreads(problem, request);
        }
        return PrintOutcome(problem, outcome) ? kExitOk : kExitFailed;
    }

    TProblemMap map;
    try {
        ReadProblemFile(platform::Utf8ToWide(a.m_sFile), map, false, false);
    } catch (const std::string& s) {
        std::cerr << "error: " << s << '\n';
        return kExitFailed;
    } catch (const std::wstring& s) {
        std::cerr << "error: " << platform::WideToUtf8(s) << '\n';
        return kExitFailed;
    }
    if (a.m_onProblem && map.find(std::int32_t(*a.m_onProblem)) == map.end()) {
        std::cerr << "error: no problem " << *a.m_onProblem << " in " << a.m_sFile << '\n';
        return kExitFailed;
    }
    bool bAllComplete = true;
    for (auto& [nId, pProblem] : map) {
        if (a.m_onProblem && nId != *a.m_onProblem) continue;
        TChessProblem& problem = *pProblem;
        std::cout << "problem " << nId << ": ";
        if (problem.GetKind() != ProblemKind::Mate) {
            std::cout << "not a directmate: skipped\n";
            continue;
        }
        std::cout << '#' << problem.GetMoveCount() << "  FEN " << GetFENString(*problem.GetPosition(), true) << '\n';
        request.m_bAllSolutions = a.m_bAll || (problem.m_nOptions & OPT_ALLSOLUTIONS) != 0;
        TSolveOutcome outcome;
        {
            TStopOnInterrupt guard(problem);
            outcome = SolveProblemWithThreads(problem, request);
        }
        bAllComplete = PrintOutcome(problem, outcome) && bAllComplete;
        // The problem stays in the map: give its register's memory back now.
        if (TAggregatedTemporaryChessboardRegister* pRegister = problem.GetTempRegister()) pRegister->Clear(0, true);
    }
    return bAllComplete ? kExitOk : kExitFailed;
}

const TCommandRegistration s_registration{TCommand{
    "solve",
    "tarnwick-cli solve FILE.cp [--problem N] [--all] [--threads T]\n"
    "       tarnwick-cli solve --fen \"FEN\" --mate N [--all] [--threads T]\n"
    "       tarnwick-cli solve --fen \"FEN (Black to move)\" --mate N --defence\n"
    "  --tables: use the verified endgame tables under Precalc/ (tarnwick-cli tables generate)",
    "solve directmates: keys in the program's notation, then 'keys:' and 'status:' lines",
    RunSolve}};

}  // namespace
}  // namespace tarnwick::cli
