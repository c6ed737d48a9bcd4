// tarnwick-cli regress FILE.cp: solves every problem of a file (all keys) and compares the keys
// with its Answer field; one line per problem and "N passed, M failed" (exit 1 when any failed).
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/search/search_engine.h"
#include "engine/search/solve.h"
#include "engine/threads/first_move_threads.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/problem_file.h"
#include "registers/temporary/temporary_register.h"
#include "tools/cli_commands.h"
#include "tools/cli_settings.h"

namespace tarnwick::cli {
namespace {

std::string KeyList(std::vector<TMove> aMoves) {
    if (aMoves.empty()) return "none";
    std::vector<std::string> aTexts;
    for (const TMove& m : aMoves) aTexts.push_back(MoveToLongAlgebraic(m));
    std::sort(aTexts.begin(), aTexts.end());
    std::string s;
    for (const std::string& t : aTexts) s += (s.empty() ? "" : " ") + t;
    return s;
}

int RunRegress(std::span<const std::string_view> aArgs) {
    if (aArgs.size() != 1) throw TUsageError{"regress takes one file name"};
    InstallSearchEngine();
    TProblemMap map;
    try {
        ReadProblemFile(platform::Utf8ToWide(aArgs[0]), map, false, false);
    } catch (const std::string& s) {
        std::cerr << "error: " << s << '\n';
        return kExitFailed;
    } catch (const std::wstring& s) {
        std::cerr << "error: " << platform::WideToUtf8(s) << '\n';
        return kExitFailed;
    }
    int nPassed = 0, nFailed = 0;
    for (auto& [nId, pProblem] : map) {
        TChessProblem& problem = *pProblem;
        std::cout << "problem " << nId << ": ";
        if (problem.GetKind() != ProblemKind::Mate) {
            std::cout << "failed (not a directmate)\n";
            ++nFailed;
            continue;
        }
        // A problem checks its keys (Answer), the order of White's first moves, or both.
        const bool bOrderCheck = (problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVES) != 0;
        if (!(problem.m_nOptions & OPT_ANSWER) && !bOrderCheck) {
            std::cout << "failed (no Answer field)\n";
            ++nFailed;
            continue;
        }
        TSolveRequest request;
        request.m_bAllSolutions = true;
        request.m_nThreads = PrepareProblemForRun(problem, std::nullopt).m_nThreads;
        TSolveOutcome outcome;
        {
            // Ctrl-C stops the run of this problem, which is then reported as stopped.
            TStopOnInterrupt guard(problem);
            outcome = SolveProblemWithThreads(problem, request);
        }
        // The problem stays in the map: give its register's memory back now.
        if (TAggregatedTemporaryChessboardRegister* pRegister = problem.GetTempRegister()) pRegister->Clear(0, true);
        const std::string sExpected = KeyList(problem.m_vAnswer.m_moves);
        const std::string sFound = KeyList(outcome.m_vKeys);
        char szTime[32];
        std::snprintf(szTime, sizeof szTime, "%.3f s", outcome.m_fSeconds);
        const std::string sOrder = bOrderCheck ? OrderCheckText(problem, outcome.m_eCompletion).value_or("") : "";
        const bool bOrderOnly = (problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVESONLY) || !(problem.m_nOptions & OPT_ANSWER);
        if (bOrderCheck && !sOrder.ends_with("as expected")) {
            std::cout << "failed (" << sOrder << ", " << szTime << ")\n";
            ++nFailed;
        } else if (bOrderCheck && (problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVESONLY)) {
            // The run stops once the order is checked: there are no keys to compare.
            std::cout << "passed (" << sOrder << ", " << szTime << ")\n";
            ++nPassed;
        } else if (outcome.m_eCompletion != TSearchCompletion::Complete) {
            std::cout << "failed (search " << CompletionName(outcome.m_eCompletion);
            if (!outcome.m_sError.empty()) std::cout << ": " << outcome.m_sError;
            std::cout << "; keys " << sFound << ", expected " << sExpected << ", " << szTime << ")\n";
            ++nFailed;
        } else if (bOrderOnly) {
            std::cout << "passed (" << sOrder << "; keys " << sFound << ", " << szTime << ")\n";
            ++nPassed;
        } else if (sExpected != sFound) {
            std::cout << "failed (keys " << sFound << ", expected " << sExpected << ", " << szTime << ")\n";
            ++nFailed;
        } else {
            std::cout << "passed (keys " << sFound << ", " << szTime << ")\n";
            ++nPassed;
        }
        std::cout << std::flush;
    }
    std::cout << nPassed << " passed, " << nFailed << " failed\n";
    return nFailed == 0 ? kExitOk : kExitFailed;
}

const TCommandRegistration s_registration{TCommand{
    "regress", "tarnwick-cli regress FILE.cp",
    "solve every problem of a file and compare the keys with its Answer field", RunRegress}};

}  // namespace
}  // namespace tarnwick::cli
