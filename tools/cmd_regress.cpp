// tarnwick-cli regress FILE.cp: solves every problem of a file and compares the keys with its
// Answer field (or its main variant's first move), and follows the main variant after the key
// where the problem asks for it (GuiCheck), with the verdict and the counts of the window's
// regression run; one line per problem and "N passed, M failed" (exit 1 when any failed or was
// not run).
// The engine's default road solves them; --plain takes the plain exhaustive search.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include "solving/driver_run.h"
#include "solving/engine_setup.h"
#include "engine/search/main/search_engine.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/problem_file.h"
#include "problem/text_utils.h"
#include "core/fen.h"
#include "solving/regression.h"
#include "solving/user_moves.h"
#include "tables/table_files.h"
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

// What the checks of the main variant after the key found: every move passed, one failed (why),
// or one was not decided (a stop signal, or a search that failed).
struct TVariantCheck {
    TVariantMoveVerdict m_eVerdict = TVariantMoveVerdict::Passed;
    std::string m_sText;
    std::size_t m_nChecked = 0;   // the variant's moves after the key that passed
};

// The main variant followed from its key, as the window's run follows it: each move after the
// key judged as the window judges the move it plays there (JudgeVariantMove; this command plays
// none, so the variant's move is judged alone), the next from the variant's own line.
TVariantCheck CheckMainVariant(const TChessProblem& problem, const std::vector<TMove>& vKeys) {
    TVariantCheck check;
    const std::size_t nEnd = VariantChecksEnd(problem, kLanguageEnglish);
    const TVariant* pMain = problem.FindMainVariant(kLanguageEnglish);
    if (nEnd <= 1 || !pMain || !problem.GetPosition()) return check;
    const std::vector<TVariantMove>& vMoves = pMain->GetMoves();
    const TMove& key = vMoves.front().m_Move;
    if (std::none_of(vKeys.begin(), vKeys.end(), [&](const TMove& m) { return IsSameMove(m, key); })) {
        check.m_eVerdict = TVariantMoveVerdict::Failed;
        check.m_sText = "the main variant's key " + MoveToLongAlgebraic(key) + " is not a key found";
        return check;
    }
    if (std::string sFault = MainVariantTextFault(problem, kLanguageEnglish); !sFault.empty()) {
        check.m_eVerdict = TVariantMoveVerdict::Failed;
        check.m_sText = std::move(sFault);
        return check;
    }
    // The line's nodes stay in place: each links to the one before it (castling, en passant).
    std::deque<TChessboard> line;
    line.push_back(PlainCopy(*problem.GetPosition()));
    line.back().m_pParent = nullptr;
    for (std::size_t k = 0; k < nEnd; ++k) {
        const TChessboard& before = line.back();
        const TMove& expected = vMoves[k].m_Move;
        if (k > 0) {
            const TVariantMoveJudgement j = WithStopSignalFlag([&](std::atomic<bool>& bStop) {
                return JudgeVariantMove(GetFENString(before, false), int(before.m_nMoves), expected, std::nullopt, &bStop);
            });
            if (j.m_eVerdict == TVariantMoveVerdict::Undecided) {
                check.m_eVerdict = j.m_eVerdict;
                check.m_sText = "the check of the main variant's " + MoveToLongAlgebraic(expected) + " did not end";
                return check;
            }
            if (j.m_eVerdict == TVariantMoveVerdict::Failed) {
                check.m_eVerdict = j.m_eVerdict;
                if (!j.m_bLegal)
                    check.m_sText = std::string("the main variant's ") + (k % 2 == 1 ? "defence " : "") +
                                    MoveToLongAlgebraic(expected) + " is no legal move there";
                else if (k % 2 == 0)
                    check.m_sText = "the main variant's " + MoveToLongAlgebraic(expected) + " does not mate in " +
                                    std::to_string((before.m_nMoves + 1) / 2);
                else if (j.m_nMateMoves > 0)
                    check.m_sText = "the main variant's defence " + MoveToLongAlgebraic(expected) +
                                    " does not hold out longest (" + KeyList(j.m_vLongest) + ": mate in " +
                                    std::to_string(j.m_nMateMoves) + ")";
                else
                    check.m_sText = "the main variant's defence " + MoveToLongAlgebraic(expected) +
                                    " does not escape the mate (" + KeyList(j.m_vLongest) + " does)";
                return check;
            }
            ++check.m_nChecked;
        }
        if (k + 1 == nEnd) break;
        TChessboard next;
        if (!MakeGuiMove(before, expected, next)) break;   // (passed: it is legal)
        line.push_back(next);   // linked to `before` by MakeGuiMove
    }
    return check;
}

int RunRegress(std::span<const std::string_view> aArgs) {
    std::vector<std::string_view> aFiles;
    bool bPlain = false;
    bool bOperands = false;  // after "--": no word is an option
    for (const std::string_view s : aArgs) {
        if (!bOperands && s == "--") bOperands = true;
        else if (bOperands) aFiles.push_back(s);
        else if (s == "--plain") bPlain = true;
        else if (!s.empty() && s[0] == '-') throw TUsageError{"unknown argument " + std::string(s)};
        else aFiles.push_back(s);
    }
    if (aFiles.size() != 1) throw TUsageError{"regress takes one file name"};
    aArgs = aFiles;
    InstallEngineFamilies();
    SetEngineRoad(bPlain ? TEngineRoad::Plain() : TEngineRoad{});
    CatchStopSignals();
    // A stop signal also ends the check of a large table file against its manifest.
    tables::SetLongReadStop([] { return StopSignalCaught() != 0; });
    // The problems are held as their texts and made into records one at a time.
    TProblemTextMap map;
    std::size_t nSkipped = 0;
    if (!LoadProblemFile("regress", aArgs[0], map, nSkipped)) return kExitFailed;
    if (map.empty() && nSkipped == 0) {
        std::cerr << "error: no problem in " << aArgs[0] << '\n';
        return kExitFailed;
    }
    std::size_t nPassed = 0, nFailed = 0, nNotSolved = 0, nNotChecked = 0, nNotRun = 0, nReached = 0;
    for (const auto& [nId, sText] : map) {
        // After a stop the rest are counted, not made from their texts one by one.
        if (FileRunStopped()) {
            nNotRun += map.size() - nReached;
            SayProblemsNotRun(nId, map.size() - nReached);
            break;
        }
        ++nReached;
        const std::unique_ptr<TChessProblem> pProblem = TakeProblem(sText, nId);
        std::cout << "problem " << nId << ": ";
        if (!pProblem) {
            std::cout << "failed (not read back)\n";
            ++nFailed;
            continue;
        }
        TChessProblem& problem = *pProblem;
        switch (GateProblem(problem)) {
        case TProblemGate::Solve: break;
        case TProblemGate::RunStopped:
            std::cout << "not run (the run was stopped)\n";
            ++nNotRun;
            continue;
        case TProblemGate::NoStipulation:
            std::cout << "not solved (no stipulation)\n";
            ++nNotSolved;
            continue;
        case TProblemGate::NotDirectmate:
            std::cout << "failed (not a directmate)\n";
            ++nFailed;
            continue;
        }
        // A problem checks its keys (its Answer, or else its main variant's first move), the order
        // of White's first moves, or both; one with none of them is solved and its keys said,
        // without a verdict, as the window's regression run does.
        const bool bOrderGiven = (problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVES) != 0;
        const bool bOrderCheck = bOrderGiven && !problem.m_vExpectedSortWhiteMoves.m_moves.empty();
        problem.AttachEngineData();
        TSolveRequest request;
        // The window's run: every key only where the problem asks for all or its Answer lists
        // more than one, else the first key, so that both programs give one verdict.
        request.m_bAllSolutions = RegressionWantsAllKeys(problem);
        request.m_nThreads = PrepareProblemForRun(problem, std::nullopt).m_nThreads;
        // Every key is compared: the file's key limits do not cut the run short.
        problem.m_nOptions &= ~std::uint32_t(OPT_STOPONDUAL | OPT_STOPON3SOL | OPT_STOPON4SOL);
        TSolveOutcome outcome;
        {
            // A stop signal stops the run of this problem, which is then reported as stopped.
            const TScopedDriverRun run(problem);
            TStopOnInterrupt guard(problem);
            outcome = SolveProblemWithThreads(problem, request);
        }
        problem.ReleaseEngineData();
        const std::string sFound = KeyList(outcome.m_vKeys);
        char szTime[32];
        std::snprintf(szTime, sizeof szTime, "%.3f s", outcome.m_fSeconds);
        const bool bSignalStop = outcome.m_eCompletion == TSearchCompletion::Stopped && StopSignalCaught() != 0;
        const std::string sOrder =
            bOrderCheck && !bSignalStop ? OrderCheckText(problem, outcome.m_eCompletion).value_or("") : "";
        const bool bOrderOnly =
            bOrderCheck && ((problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVESONLY) || !(problem.m_nOptions & OPT_ANSWER));
        const TRegressionVerdict eVerdict = RegressionVerdict(problem, outcome.m_vKeys, kLanguageEnglish);
        const std::string sAnswerFault = AnswerFault(problem);
        // A key that passes is followed by the checks of the main variant the problem asks for.
        const TVariantCheck variant = eVerdict == TRegressionVerdict::Passed && !bSignalStop &&
                                              outcome.m_eCompletion == TSearchCompletion::Complete
                                          ? CheckMainVariant(problem, outcome.m_vKeys)
                                          : TVariantCheck{};
        const bool bVariantStopped = variant.m_eVerdict == TVariantMoveVerdict::Undecided && StopSignalCaught() != 0;
        std::string sExpected = KeyList(problem.m_vAnswer.m_moves);
        if (!(problem.m_nOptions & OPT_ANSWER))
            if (const TVariant* pMain = problem.FindMainVariant(kLanguageEnglish); pMain && !pMain->GetMoves().empty())
                sExpected = KeyList({pMain->GetMoves().front().m_Move}) + " (the main variant's first move)";
        if (bSignalStop || bVariantStopped) {
            // A stop says nothing of the problem: it was not run to its end, whatever its keys so far.
            std::cout << "not run (stopped (" << StopSignalName(StopSignalCaught()) << ") after " << szTime
                      << "; keys so far " << sFound << ")\n";
            ++nNotRun;
        } else if (bOrderCheck && !sOrder.ends_with("as expected")) {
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
        } else if (eVerdict == TRegressionVerdict::NotChecked) {
            std::cout << "no expected result (keys " << sFound << ", " << szTime << ")\n";
            ++nNotChecked;
        } else if (eVerdict == TRegressionVerdict::Failed) {
            std::cout << "failed (" << (sAnswerFault.empty() ? "" : sAnswerFault + "; ") << "keys " << sFound
                      << ", expected " << sExpected << ", " << szTime << ")\n";
            ++nFailed;
        } else if (variant.m_eVerdict == TVariantMoveVerdict::Failed) {
            std::cout << "failed (keys " << sFound << "; " << variant.m_sText << ", " << szTime << ")\n";
            ++nFailed;
        } else if (variant.m_eVerdict == TVariantMoveVerdict::Undecided) {
            // A check that did not end decides nothing: the problem is not solved.
            std::cout << "not solved (keys " << sFound << "; " << variant.m_sText << ", " << szTime << ")\n";
            ++nNotSolved;
        } else if (variant.m_nChecked > 0) {
            std::cout << "passed (keys " << sFound << ", the main variant's " << variant.m_nChecked
                      << (variant.m_nChecked == 1 ? " move" : " moves") << " after the key, " << szTime << ")\n";
            ++nPassed;
        } else {
            std::cout << "passed (keys " << sFound << ", " << szTime << ")\n";
            ++nPassed;
        }
        std::cout << std::flush;
    }
    std::cout << nPassed << " passed, " << nFailed << " failed";
    if (nNotSolved > 0) std::cout << ", " << nNotSolved << " not solved";
    if (nNotChecked > 0) std::cout << ", " << nNotChecked << " without an expected result";
    if (nNotRun > 0) std::cout << ", " << nNotRun << " not run";
    if (nSkipped > 0) std::cout << ", " << nSkipped << " skipped for errors";
    // A signal after the last problem ended stopped nothing: the run is finished.
    const bool bStopped = StopSignalCaught() != 0 && nNotRun > 0;
    if (bStopped) std::cout << " (stopped)";
    std::cout << '\n';
    // Everything is printed: the texts of a large file go back with the process, not one by one.
    EndProgramNow("regress", nFailed == 0 && nNotRun == 0 && nSkipped == 0 && !bStopped ? kExitOk : kExitFailed);
}

const TCommandRegistration s_registration{TCommand{
    "regress", "tarnwick-cli regress FILE.cp [--plain]",
    "solve every problem of a file and compare the keys with its Answer field (and its main variant)",
    RunRegress}};

}  // namespace
}  // namespace tarnwick::cli
