// tarnwick-cli solve: solves the problems of a file, or one FEN, and prints for each problem its
// keys in the program's notation and the two lines that scripts read:
//   heuristics: <the special heuristics chosen at the root by their names, or none>
//   keys: <long algebraic, space-separated, or none>
//   status: complete|stopped|failed <seconds>
// A solve takes the engine's default road, every layer on; --plain takes the plain exhaustive
// search with every layer off. Each layer's switch, given after or without --plain, sets that
// layer alone:
// --heuristics on|off: the choice of special heuristics at the root, their relaxation and the
//   forced-mate passes they ask for.
// --white-scorer on|off: the general scorer of White's candidate lists.
// --special-scorer on|off: the trial-based scorer of White's lists in endings with few officers.
// --reply-scorers on|off: the scorers of Black's replies.
// --quicker-mates [on|off]: the Black nodes' quicker-mate ladder (bare: on).
// With --defence the FEN has Black to move: the best defence is analysed (White mates in N after
// Black's reply); "refutations: ..." takes the place of "keys: ..." and "result: mate|no mate"
// says whether White mates after every reply (a stalemated Black has no refutation and no mate).
// With more than 11 plies left the register (--register-load, or the quick mate checks alone)
// answers first when it decides every reply: a lost position then also shows "best defence: ..."
// (the replies that hold out longest and White's mate after them). Ctrl-C stops a run, which
// then reports "status: stopped"; a search it cut short says "refutations found before the
// stop: ..." in place of "refutations: ...", and no result.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "core/evasions.h"
#include "core/fen.h"
#include "solving/defence_ranking.h"
#include "solving/driver_run.h"
#include "solving/engine_setup.h"
#include "solving/position_texts.h"
#include "solving/threats.h"
#include "solving/register_defence.h"
#include "solving/regression_verdict.h"
#include "solving/table_defence.h"
#include "solving/table_use.h"
#include "solving/user_moves.h"
#include "core/movegen.h"
#include "engine/heuristics/detection/predefined_heuristics.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/search/main/best_defence.h"
#include "engine/state/search_thread_data.h"
#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/run/progress.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/stores/table_probe.h"
#include "engine/threads/first_move_threads.h"
#include "engine/threads/thread_setup.h"
#include "online/lichess_lookup.h"
#include "online/online_solve.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/fen_check.h"
#include "problem/heuristic_options.h"
#include "problem/impossible_position.h"
#include "problem/options.h"
#include "problem/problem_file.h"
#include "problem/text_utils.h"
#include "registers/temporary/temporary_register.h"
#include "tables/table_files.h"
#include "tools/cli_commands.h"
#include "tools/cli_settings.h"
#include "tools/register_options.h"
#include "tools/solve_progress.h"

namespace tarnwick::cli {
namespace {

struct TSolveArgs {
    std::string m_sFile;
    std::string m_sFen;
    bool m_bFen = false;  // --fen given, its FEN empty or not: an empty one is a FEN refused
    std::optional<long long> m_onProblem;
    std::optional<long long> m_onMate;
    bool m_bAll = false;
    bool m_bDefence = false;
    bool m_bOnline = false;   // the online tablebase orders moves (never proves a mate alone)
    long long m_nThreads = 1;
    bool m_bThreadsGiven = false;  // the command line's count wins over the problem's and the options file's
    TProgressMode m_eProgress = TProgressMode::Auto;
    TRegisterOptions m_Register;
    bool m_bPlain = false;  // the plain exhaustive search: every layer of the default road off
    std::optional<bool> m_obHeuristics;
    std::optional<bool> m_obQuickerMates;  // the Black nodes probe for quicker mates beyond a mate in one
    // Probe the verified endgame tables under Precalc/ of the working folder and in PrecalcPath
    // (options.ini). On by default: the tables only prove, and a folder without verified tables
    // leaves the search as it is.
    bool m_bTables = true;
    bool m_bTablesAsked = false;  // --tables given: say how many tables are in use, even none
    std::optional<bool> m_obWhiteScorer;
    std::optional<bool> m_obReplyScorers;
    std::optional<bool> m_obSpecialScorer;
};

// The value of a switch whose "on" may be left out (--tables, --quicker-mates): the next word when
// it is on or off; nothing when none follows, or an option or a file does. Any other word is a
// mistyped value, not a second file.
std::optional<bool> TakeOptionalSwitch(std::span<const std::string_view> aArgs, std::size_t& i) {
    if (i + 1 >= aArgs.size()) return std::nullopt;
    const std::string_view v = aArgs[i + 1];
    if (v == "on" || v == "off") {
        ++i;
        return v == "on";
    }
    std::error_code ec;
    if (!v.empty() && v[0] != '-' && !std::filesystem::exists(std::filesystem::path(v), ec))
        throw TUsageError{std::string(aArgs[i]) + " takes on or off, not " + std::string(v)};
    return std::nullopt;
}

TSolveArgs ParseArgs(std::span<const std::string_view> aArgs) {
    TSolveArgs a;
    std::vector<std::string_view> vValued;  // the flags with a value given so far
    bool bOperands = false;  // after "--": no word is an option
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        const std::string_view s = aArgs[i];
        if (!bOperands && s == "--") {
            bOperands = true;
            continue;
        }
        if (bOperands) {
            if (!a.m_sFile.empty()) throw TUsageError{"more than one file given"};
            a.m_sFile = std::string(s);
            continue;
        }
        // A value given twice is refused, not the last one taken without a word.
        if (s == "--problem" || s == "--fen" || s == "--mate" || s == "--threads") {
            if (std::find(vValued.begin(), vValued.end(), s) != vValued.end())
                throw TUsageError{std::string(s) + " given twice"};
            vValued.push_back(s);
        }
        if (s == "--all") {
            a.m_bAll = true;
        } else if (s == "--defence") {
            a.m_bDefence = true;
        } else if (s == "--online") {
            a.m_bOnline = true;
        } else if (s == "--progress" || s == "--quiet") {
            // One of them, never the last one given: each says the opposite of the other.
            const TProgressMode eMode = s == "--progress" ? TProgressMode::Forced : TProgressMode::Off;
            if (a.m_eProgress != TProgressMode::Auto && a.m_eProgress != eMode)
                throw TUsageError{"--progress and --quiet do not go together"};
            a.m_eProgress = eMode;
        } else if (ParseRegisterFlag(aArgs, i, a.m_Register)) {
            // taken
        } else if (s == "--tables") {
            a.m_bTablesAsked = true;
            a.m_bTables = TakeOptionalSwitch(aArgs, i).value_or(true);
        } else if (s == "--problem") {
            a.m_onProblem = ParseCount(TakeValue(aArgs, i), s, -2147483647, 2147483647);
        } else if (s == "--fen") {
            // Blanks around it are no part of it, as for a FEN pasted into the window.
            a.m_sFen = Trim(TakeValue(aArgs, i));
            a.m_bFen = true;
        } else if (s == "--mate") {
            a.m_onMate = ParseCount(TakeValue(aArgs, i), s, 1, 300);
        } else if (s == "--plain") {
            a.m_bPlain = true;
        } else if (s == "--heuristics") {
            const std::string_view v = TakeValue(aArgs, i);
            if (v != "on" && v != "off") throw TUsageError{"--heuristics takes on or off"};
            a.m_obHeuristics = v == "on";
        } else if (s == "--quicker-mates") {
            a.m_obQuickerMates = TakeOptionalSwitch(aArgs, i).value_or(true);
        } else if (s == "--reply-scorers") {
            const std::string_view v = TakeValue(aArgs, i);
            if (v != "on" && v != "off") throw TUsageError{"--reply-scorers takes on or off"};
            a.m_obReplyScorers = v == "on";
        } else if (s == "--white-scorer") {
            const std::string_view v = TakeValue(aArgs, i);
            if (v != "on" && v != "off") throw TUsageError{"--white-scorer takes on or off"};
            a.m_obWhiteScorer = v == "on";
        } else if (s == "--special-scorer") {
            const std::string_view v = TakeValue(aArgs, i);
            if (v != "on" && v != "off") throw TUsageError{"--special-scorer takes on or off"};
            a.m_obSpecialScorer = v == "on";
        } else if (s == "--threads") {
            // The range of every reader of a thread count: 0 is one per physical core.
            a.m_nThreads = ParseCount(TakeValue(aArgs, i), s, 0, kMaxThreadCount, true);
            a.m_bThreadsGiven = true;
        } else if (!s.empty() && s[0] == '-') {
            throw TUsageError{"unknown argument " + std::string(s)};
        } else if (a.m_sFile.empty()) {
            a.m_sFile = std::string(s);
        } else {
            throw TUsageError{"more than one file given"};
        }
    }
    if (a.m_bFen == !a.m_sFile.empty()) throw TUsageError{"give either FILE.cp or --fen \"FEN\" --mate N"};
    if (a.m_bFen && !a.m_onMate) throw TUsageError{"--fen needs --mate N"};
    if (a.m_bFen && (*a.m_onMate < 1 || *a.m_onMate > 300)) throw TUsageError{"--mate must be 1 to 300"};
    if (!a.m_sFile.empty() && a.m_onMate) throw TUsageError{"--mate goes with --fen"};
    if (a.m_bDefence && !a.m_bFen) throw TUsageError{"--defence goes with --fen (Black to move)"};
    // Black's reply takes a ply of the search's stack: the defence's limit, said as --mate's.
    if (a.m_bDefence && a.m_onMate) (void)ParseCount(std::to_string(*a.m_onMate), "--mate", 1, (kSearchStackSize - 1) / 2);
    // A cut asked of a save that is not asked for would be taken without a word.
    if (a.m_Register.m_bCut && a.m_Register.m_sSave.empty())
        throw TUsageError{"--register-cut goes with --register-save F (it lets that save cut F)"};
    // The best defence answers from the register and a search of its own; what it leaves in
    // the register is not what a register file holds (White to move, before a solve).
    if (a.m_bDefence && !a.m_Register.m_sSave.empty())
        throw TUsageError{"--register-save does not go with --defence (the best defence writes no register)"};
    if (a.m_bFen && a.m_onProblem) throw TUsageError{"--problem goes with FILE.cp"};
    if (!a.m_Register.m_sSave.empty() && !a.m_sFile.empty() && !a.m_onProblem)
        throw TUsageError{"--register-save with FILE.cp needs --problem N (one register, one file)"};
    return a;
}

// A position no game reaches is solved all the same: the note says so beside the others.
void NoteImpossiblePosition(const TChessProblem& problem) {
    if (const TChessboard* pRoot = problem.GetPosition())
        if (const std::string s = ImpossibilityNote(FindImpossibility(*pRoot), kLanguageEnglish); !s.empty())
            std::cout << "  note: " << s << '\n';
}

// Prepares the problem's run with its settings and prints them: the FEN check's note, the
// thread count, and the settings that take no effect yet. Returns the thread count.
int AnnounceRun(TChessProblem& problem, std::optional<long long> onThreads) {
    (void)WarnTooManyQueensAndPawns(problem, false);
    const TRunPlan plan = PrepareProblemForRun(problem, onThreads);
    std::cout << "  threads: " << plan.m_nThreads << '\n';
    if (!plan.m_sNotInEffect.empty()) std::cout << "  not in effect yet: " << plan.m_sNotInEffect << '\n';
    for (const std::string& s : plan.m_vNotes) std::cout << "  note: " << s << '\n';
    NoteImpossiblePosition(problem);
    return plan.m_nThreads;
}

// Why a complete run still fails the command: a register file asked for was refused (the problem
// was solved without it) or a file asked for could not be written. Empty when neither.
std::string FileFailureText(const TRegisterOptions& options, bool bLoaded, bool bFinished) {
    std::string s;
    if (!bLoaded)
        s = options.m_sLoadShortfall.empty() ? "solved without " + options.m_sLoad + ": the register file was refused"
                                             : options.m_sLoadShortfall;
    if (!bFinished)
        s += (s.empty() ? "" : "; ") +
             (options.m_sSaveShortfall.empty() ? std::string("a file asked for was not written") : options.m_sSaveShortfall);
    return s;
}

// What the key threatens, proved by the threat search after it: "threat: Ne8-c7 (#1)", "no
// threat (zugzwang)", or nothing (a mate, a check, a search stopped or beyond its lengths).
std::string FirstKeyThreat(const TChessboard& root, const TMove& key) {
    const auto search = [&](const std::atomic<bool>* pStop) {
        TThreatMap threats;
        TThreatSearch eResult = TThreatSearch::Undecided;
        try {
            (void)FindThreatsAfterMove(PlainCopy(root), key, threats, pStop, &eResult);
        } catch (...) {
            return std::string();
        }
        if (eResult == TThreatSearch::NoThreat) return NoThreatText(false, kLanguageEnglish);
        return eResult == TThreatSearch::Found ? ThreatsText(threats, false, kLanguageEnglish) : std::string();
    };
    // A two-mover's threat is a mate in one, tried move by move at once, and a three-mover's a
    // mate in two, searched within milliseconds: no stop to watch for, so that a short problem's
    // run starts no thread (a signal meanwhile is taken at the next problem).
    if (root.m_nMoves <= 5) return search(nullptr);
    return WithStopSignalFlag([&](std::atomic<bool>& bStop) { return search(&bStop); });
}

// Prints the outcome; true when the run was complete. sCutShort: the option that ended a run
// for every key early (the run is then reported as stopped, with the reason).
// sStopReason: why a run stopped that no signal stopped (said on the status line).
// sFileFailure: why a complete run fails all the same (FileFailureText), said on the status line
// so that "complete" never stands beside a failing exit without a reason.
bool PrintOutcome(const TChessProblem& problem, TSolveOutcome outcome, const std::string& sCutShort = {},
                  const std::string& sStopReason = {}, const std::string& sFileFailure = {}) {
    const TChessboard& root = *problem.GetPosition();
    outcome.m_vKeys = KeysInRootOrder(root, std::move(outcome.m_vKeys));
    // Each key with the window's mark: mate (and its label), check or stalemate; the first with
    // what it threatens, as the window names it.
    for (const TMove& m : outcome.m_vKeys) {
        std::cout << "  key: " << KeyWithMark(root, m) << '\n';
        if (&m == &outcome.m_vKeys.front() && outcome.m_eCompletion == TSearchCompletion::Complete &&
            problem.GetKind() == ProblemKind::Mate && StopSignalCaught() == 0)
            if (const std::string sThreat = FirstKeyThreat(root, m); !sThreat.empty()) std::cout << "  " << sThreat << '\n';
    }
    if (outcome.m_eCompletion == TSearchCompletion::Failed) std::cout << "  error: " << outcome.m_sError << '\n';
    if (!sCutShort.empty() && outcome.m_eCompletion != TSearchCompletion::Failed)
        outcome.m_eCompletion = TSearchCompletion::Stopped;
    std::cout << "heuristics: " << SpecialHeuristicsText(outcome.m_uRootHeur, outcome.m_ucRootEdgeForm);
    std::cout << "\nkeys:";
    if (outcome.m_vKeys.empty()) std::cout << " none";
    for (const TMove& m : outcome.m_vKeys) std::cout << ' ' << MoveToLongAlgebraic(m);
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.3f", outcome.m_fSeconds);
    std::cout << "\nstatus: " << CompletionName(outcome.m_eCompletion) << ' ' << sz;
    if (!sCutShort.empty() && outcome.m_eCompletion == TSearchCompletion::Stopped)
        std::cout << " (" << sCutShort << ": " << outcome.m_vKeys.size() << " keys found)";
    else if (outcome.m_eCompletion == TSearchCompletion::Stopped && StopSignalCaught() != 0)
        std::cout << " (" << StopSignalName(StopSignalCaught()) << ")";
    else if (outcome.m_eCompletion == TSearchCompletion::Stopped && !sStopReason.empty())
        std::cout << " (" << sStopReason << ")";
    else if (outcome.m_eCompletion == TSearchCompletion::Complete && !sFileFailure.empty())
        std::cout << " (" << sFileFailure << ")";
    std::cout << '\n' << std::flush;
    return outcome.m_eCompletion == TSearchCompletion::Complete;
}

// The solve, with the online answer of the root asked for first when the switch is on (a no-op
// otherwise). Messages about cache files go to stderr.
void SolveWithOnlineAnswers(TChessProblem& problem, const TSolveRequest& request, TSolveOutcome& outcome) {
    // Whether the tables cover the root, decided as the window's run decides it.
    (void)DecideRootRegisterUse(*problem.GetPosition(), problem.m_nSearchPlies > 0 ? problem.m_nSearchPlies : problem.m_nPlies);
    for (const std::string& s : PrefetchOnlineAnswer(*problem.GetPosition())) std::cerr << "online: " << s << '\n';
    outcome = SolveProblemWithThreads(problem, request);
    for (const std::string& s : FinishOnlineSolve()) std::cerr << "online: " << s << '\n';
    // A table found changed under the search was dropped from it: said once per file.
    for (const std::string& s : tables::TakeTableNotices()) std::cerr << "tables: " << s << '\n';
}

// Solves the problems of a file one after another. Each problem gets the engine's memory only
// while it is solved. A stop signal ends the whole run: one line counts the problems not
// reached as not run and the summary says the run stopped.
int RunSolveFile(const TSolveArgs& a, TSolveRequest request) {
    // The problems are held as their texts and made into records one at a time.
    TProblemTextMap map;
    std::size_t nSkipped = 0;
    std::vector<std::string> vSkipped;
    if (!LoadProblemFile("solve", a.m_sFile, map, nSkipped, &vSkipped, a.m_onProblem)) return kExitFailed;
    if (a.m_onProblem && map.find(std::int32_t(*a.m_onProblem)) == map.end()) {
        SayNoSuchProblem(*a.m_onProblem, a.m_sFile, vSkipped);
        return kExitFailed;
    }
    if (map.empty()) {
        std::cerr << "error: no problem in " << a.m_sFile << '\n';
        return kExitFailed;
    }
    std::size_t nComplete = 0, nIncomplete = 0, nNotSolved = 0, nNotRun = 0;
    std::uint64_t nTableBudget = TableMemoryBudget();
    const std::size_t nToRun = a.m_onProblem ? 1 : map.size();
    std::size_t nReached = 0;
    for (const auto& [nId, sText] : map) {
        if (a.m_onProblem && nId != *a.m_onProblem) continue;
        // After a stop no problem is made from its text again: the rest are counted, not taken
        // one by one, so that a stop ends a file of millions as soon as a file of ten.
        if (FileRunStopped()) {
            nNotRun += nToRun - nReached;
            SayProblemsNotRun(nId, nToRun - nReached);
            break;
        }
        ++nReached;
        std::unique_ptr<TChessProblem> pProblem = TakeProblem(sText, nId);
        if (!pProblem) {
            std::cout << "problem " << nId << ": not read back: skipped\n";
            ++nSkipped;
            continue;
        }
        TChessProblem& problem = *pProblem;
        const TProblemGate eGate = GateProblem(problem);
        if (eGate == TProblemGate::Solve && a.m_bTables) {
            // The problem may refuse the tables or give them its own memory limit, as in the window.
            const std::size_t nTables = UseTablesForRun(problem, TableFoldersOfOptions(std::filesystem::current_path()));
            if (TableMemoryBudget() != nTableBudget) {
                nTableBudget = TableMemoryBudget();
                std::cerr << "tables: " << nTables << " verified tables in use";
                if (nTableBudget != 0) std::cerr << ", " << (nTableBudget >> 20) << " MiB of memory";
                std::cerr << " for problem " << nId << '\n';
            }
            for (const std::string& s : tables::TakeTableNotices()) std::cerr << "tables: " << s << '\n';
        }
        std::cout << "problem " << nId << ": ";
        switch (eGate) {
        case TProblemGate::Solve: break;
        case TProblemGate::RunStopped:
            std::cout << "not run (the run was stopped)\n";
            ++nNotRun;
            continue;
        case TProblemGate::NoStipulation:
            std::cout << "no stipulation: not solved\n";
            ++nNotSolved;
            continue;
        case TProblemGate::NotDirectmate:
            std::cout << "not a directmate: skipped\n";
            ++nNotSolved;
            continue;
        }
        problem.AttachEngineData();
        request.m_bAllSolutions = a.m_bAll || (problem.m_nOptions & OPT_ALLSOLUTIONS) != 0;
        const bool bLoaded = PrepareRegister(problem, a.m_Register);
        TSolveOutcome outcome;
        {
            // The problem's run, made before a stop signal can ask it to stop, ends with the scope.
            const TScopedDriverRun run(problem);
            TStopOnInterrupt guard(problem);
            // Shown as it starts, so that whoever watches the output knows what is being solved.
            std::cout << '#' << problem.GetMoveCount() << "  FEN " << GetFENString(*problem.GetPosition(), true)
                      << '\n' << std::flush;
            request.m_nThreads = AnnounceRun(problem, a.m_bThreadsGiven ? std::optional(a.m_nThreads) : std::nullopt);
            const TSolveProgress progress(problem, a.m_eProgress, request.m_nThreads);
            SolveWithOnlineAnswers(problem, request, outcome);
        }
        const bool bFinished = FinishRegister(problem, outcome, a.m_Register);
        const bool bRegisterOk = bFinished && bLoaded;
        // The expected order of the first moves stops the run when it is not met, or when only
        // the order was to be checked: the status line says which.
        std::string sStopReason;
        if (const std::optional<std::string> os = OrderCheckText(problem, outcome.m_eCompletion)) {
            std::cout << "  " << *os << '\n';
            if (os->starts_with("ExpectedSortWhiteMoves failed"))
                sStopReason = "the expected order of White's first moves was not met";
            else if ((problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVESONLY) != 0)
                sStopReason = "only the expected order of White's first moves was checked";
        }
        const std::string sCutShort =
            request.m_bAllSolutions ? std::string(KeyLimitReached(problem.m_nOptions, outcome.m_vKeys.size())) : std::string();
        // A problem a stop signal cut short was not run to its end: counted as not run, as
        // regress counts it, whenever in its run the signal came.
        const bool bSignalStop = outcome.m_eCompletion == TSearchCompletion::Stopped && StopSignalCaught() != 0;
        const bool bComplete =
            PrintOutcome(problem, outcome, sCutShort, sStopReason, FileFailureText(a.m_Register, bLoaded, bFinished));
        SayRegisterSaveStopped(a.m_Register);
        ++(bSignalStop ? nNotRun : bComplete && bRegisterOk ? nComplete : nIncomplete);
        // Nothing of a finished problem is needed again; after a stop signal no other problem
        // runs, and its memory goes back with the process (EndProgramNow).
        if (StopSignalCaught() != 0) (void)pProblem.release();
    }
    // A signal after the last problem ended stopped nothing: the run is finished.
    const bool bStopped = StopSignalCaught() != 0 && nNotRun > 0;
    std::cout << "summary: " << nComplete << " complete, " << nIncomplete << " not complete, " << nNotSolved
              << " not solved, " << nNotRun << " not run, " << nSkipped << " skipped for errors; run "
              << (bStopped ? "stopped" : "finished") << '\n';
    // The problem of the register file may not have been solved (stopped, skipped): EndProgramNow
    // removes the temporary file prepared for it.
    EndProgramNow("solve", nIncomplete == 0 && nNotRun == 0 && nSkipped == 0 && !bStopped ? kExitOk : kExitFailed);
}

// The engine and the services of a run as the command line asks: the road (the default, every
// layer, or the plain search, then each layer's own switch), stop signals, the online tablebase
// and the endgame tables.
void SetUpRun(const TSolveArgs& a) {
    InstallEngineFamilies();
    TEngineRoad road = a.m_bPlain ? TEngineRoad::Plain() : TEngineRoad{};
    if (a.m_obHeuristics) road.m_bHeuristics = road.m_bForcedMatePasses = *a.m_obHeuristics;
    if (a.m_obWhiteScorer) road.m_bWhiteScorer = *a.m_obWhiteScorer;
    if (a.m_obSpecialScorer) road.m_bSpecialScorer = *a.m_obSpecialScorer;
    if (a.m_obReplyScorers) road.m_bReplyScorers = *a.m_obReplyScorers;
    if (a.m_obQuickerMates) road.m_bQuickerMates = *a.m_obQuickerMates;
    SetEngineRoad(road);
    CatchStopSignals();
    // A stop signal also ends the check of a large table file against its manifest.
    tables::SetLongReadStop([] { return StopSignalCaught() != 0; });
    if (a.m_bOnline) {
        EnableOnlineTablebase();
        // A signal ends every wait on the service at once, the one before the solve included.
        SetLiChessStopHook([] { return StopSignalCaught() != 0; });
    }
    SetAutoSaveFolderBesideProgram();
    SetPresetNotification([](const std::string& sText) { std::cerr << "note: " << sText << '\n'; });
    if (a.m_bTables) {
        const std::size_t nTables = UseTablesForRun(TableFoldersOfOptions(std::filesystem::current_path()));
        if (nTables > 0 || a.m_bTablesAsked) std::cerr << "tables: " << nTables << " verified tables in use\n";
        for (const std::string& s : tables::TakeTableNotices()) std::cerr << "tables: " << s << '\n';
    }
}

// The register's answer to a long defence it decides (loaded, or the quick mate checks alone),
// as the window gives it, without the search; nothing when it does not decide every reply. For a
// lost position vOrdered gets its defences in the order the window names them (the one reply that
// escapes every short mate first). A stop signal ends its look.
std::optional<TRegisterDefence> DefenceFromRegister(TChessProblem& problem, std::vector<TMove>& vOrdered) {
    return WithStopSignalFlag([&](std::atomic<bool>& bStop) {
        TReplyMates mates(PlainCopy(*problem.GetPosition()), &bStop, nullptr);
        std::optional<TRegisterDefence> d = BestDefenceFromRegister(*problem.GetPosition(), problem, 0, &bStop, nullptr, &mates);
        bool bUndecided = false;
        if (d && d->m_ucAnswer != 0) vOrdered = DefencesInReportOrder(LongestDefenceOfRegister(*d, &mates, &bUndecided));
        // Stopped before the reply to name first was known: the search that follows sees the stop.
        if (bUndecided && bStop.load()) d.reset();
        return d;
    });
}

// Every reply mated (the defence search proved it on problem): the defences the window names, in
// its order. A stop signal ends the searches: nothing then, or, when only the ranking's trials
// were cut short (stopped or failed), the longest defences unranked with that end in m_eRankingEnd.
// With the longest defences given (the tables' exact lengths), only the ranking runs.
std::optional<TLongestDefence> LostPositionDefences(TChessProblem& problem, bool bAll,
                                                    const std::optional<TLongestDefence>& known = std::nullopt) {
    return WithStopSignalFlag([&](std::atomic<bool>& bStop) -> std::optional<TLongestDefence> {
        try {
            TReplyMates mates(PlainCopy(*problem.GetPosition()), &bStop, nullptr);
            mates.TakeAllMated();
            TLongestDefence longest;
            if (known) {
                longest = *known;
                RankLostPositionDefence(problem, *problem.GetPosition(), mates, longest, bAll, &bStop);
            } else {
                mates.TakeDefenceSearch(problem);
                longest = ChooseLostPositionDefence(problem, *problem.GetPosition(), mates, bAll, &bStop);
            }
            if (!longest.m_bComplete || longest.m_nMateMoves <= 0 || longest.m_vBest.empty()) return std::nullopt;
            if (bStop.load() && longest.m_eRankingEnd == TLongestDefence::TRankingEnd::NotCut)
                longest.m_eRankingEnd = TLongestDefence::TRankingEnd::Stopped;
            // Stopped, they stay as found: no order, none first.
            if (longest.m_eRankingEnd != TLongestDefence::TRankingEnd::Stopped)
                longest.m_vBest = DefencesInReportOrder(longest);
            return longest;
        } catch (...) {
            return std::nullopt;
        }
    });
}

// The tables' answer to the defence when a verified table decides every reply; nothing else.
std::optional<TTableDefence> DefenceOfTables(const TChessProblem& problem) {
    try {
        tables::TGlobalRegisterMap map(TableFoldersOfOptions(std::filesystem::current_path()));
        KeepToRunTableBudget(map);
        return DefenceFromTables(*problem.GetPosition(), map);
    } catch (...) {
        return std::nullopt;
    }
}

// What the FEN's castling and en-passant fields make this solve differ in from a problem of the
// same placement (a problem file, the window's paste): it keeps every castling its men allow and
// opens no en passant capture, where the command line takes the fields as given.
void NoteFieldsAProblemWouldNotKeep(const TChessboard& root, std::string_view sFen) {
    const std::vector<std::string_view> vFields = SplitFENFields(sFen);
    const std::string sWithheld = vFields.size() > 2 ? WithheldCastlingLetters(root, vFields[2]) : std::string();
    if (!sWithheld.empty())
        std::cerr << "note: the FEN withholds castling " << sWithheld
                  << " that the board allows; solved without it (a problem of this placement, as a file or the "
                     "window's paste keeps it, allows it)\n";
    if (vFields.size() > 3 && vFields[3] != "-")
        std::cerr << "note: the FEN opens en passant on " << vFields[3]
                  << "; solved with it (a problem of this placement opens none)\n";
}

// The best defence's notes before it runs, as a solve gives them: more than nine queens and
// pawns of a colour, the one thread it searches in (a count asked of the command line or the
// options file is said not to be used), a position no game reaches, and a Black without a move.
void AnnounceDefence(const TChessProblem& problem, const TSolveArgs& a) {
    (void)WarnTooManyQueensAndPawns(problem, false);
    const long long nAsked = a.m_bThreadsGiven ? a.m_nThreads : DriverSettings().m_onThreads.value_or(1);
    std::cout << "  threads: 1";
    if (nAsked != 1)
        std::cout << " (the best defence searches in one thread: "
                  << (a.m_bThreadsGiven ? "--threads " : "THREADS=") << nAsked << " is not used)";
    std::cout << '\n';
    NoteImpossiblePosition(problem);
    if (const TChessboard* pRoot = problem.GetPosition()) {
        if (IsCheckmated(*pRoot))
            std::cout << "  note: Black is checkmated: there is no reply to defend with\n";
        else if (IsStalemated(*pRoot))
            std::cout << "  note: Black is stalemated: there is no reply, and no mate\n";
    }
}

// --defence: Black's refutations of the mate in N after Black's reply, in one thread.
int RunDefence(const TSolveArgs& a) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    if (!SetUpDefenceFromFen(problem, history, a.m_sFen, int(*a.m_onMate), sError)) {
        std::cerr << "error: " << sError << '\n';
        return kExitFailed;
    }
    // The best defence takes the fields as the keys' solve does, and says so in the same words.
    NoteFieldsAProblemWouldNotKeep(*problem.GetPosition(), a.m_sFen);
    const bool bLoaded = PrepareRegister(problem, a.m_Register);
    TBestDefenceOutcome outcome;
    std::optional<TTableDefence> fromTables;
    std::optional<TRegisterDefence> fromRegister;
    std::vector<TMove> vRegisterOrder;
    // The status line's seconds are the whole run's: the tables, the register, the search and
    // the ranking of the longest defences.
    const auto tStart = std::chrono::steady_clock::now();
    {
        TScopedDriverRun run(problem);
        TStopOnInterrupt guard(problem);
        std::cout << "defence: #" << *a.m_onMate << " after Black's reply  FEN " << a.m_sFen << '\n';
        AnnounceDefence(problem, a);
        std::cout << std::flush;
        // Every reply decided by a verified table: the answer without a search, as the window's.
        if (a.m_bTables) fromTables = DefenceOfTables(problem);
        if (fromTables) {
            outcome.m_eCompletion = TSearchCompletion::Complete;
            if (fromTables->m_bRefuted) {
                // Every refutation, as the search names them.
                outcome.m_vRefutations = fromTables->m_vMoves;
                outcome.m_ucResult = RESULT_NO_MATE;
            } else {
                outcome.m_ucResult = RESULT_MATE;
            }
        } else if ((fromRegister = DefenceFromRegister(problem, vRegisterOrder))) {
            outcome.m_eCompletion = TSearchCompletion::Complete;
            if (fromRegister->m_ucAnswer == 0) {
                outcome.m_vRefutations = fromRegister->m_vMoves;
                outcome.m_ucResult = RESULT_NO_MATE;
            } else {
                outcome.m_ucResult = RESULT_MATE;
            }
        } else {
            outcome = SolveBestDefence(problem);
        }
        // Named as the default road names them, whichever road found them (--plain, a layer off,
        // the tables, the register).
        if (outcome.m_eCompletion == TSearchCompletion::Complete)
            SortRefutationsAsTheDefaultRoad(*problem.GetPosition(), outcome.m_vRefutations);
    }
    // One line per refutation in the summary's order, on every road: printed as the search found
    // them, the plain search's first line was another move than the summary's first, and the
    // tables' answer printed none.
    for (const TMove& m : outcome.m_vRefutations)
        std::cout << "  refutation: " << ReaderMoveText(*problem.GetPosition(), m, GetLanguageIndex()) << '\n';
    if (fromRegister && fromRegister->m_ucAnswer != 0) {
        // Which replies hold out longest, and how long.
        std::cout << "best defence:";
        for (const TMove& m : vRegisterOrder) std::cout << ' ' << MoveToLongAlgebraic(m);
        std::cout << " (#" << (fromRegister->m_nMatePlies + 1) / 2 << ", without a search)\n";
    }
    // Whether the search tried every reply: only then is its list of refutations an answer.
    const bool bSearchComplete = outcome.m_eCompletion == TSearchCompletion::Complete;
    if (!fromRegister && bSearchComplete && outcome.m_ucResult == RESULT_MATE && outcome.m_vRefutations.empty()) {
        // The defence the window plays and names, the same set in the same order; after the
        // trials, those after which White's only mate is the threat follow " | ".
        std::optional<TLongestDefence> known;
        if (fromTables) {
            known.emplace();
            known->m_vBest = fromTables->m_vMoves;
            known->m_nMateMoves = fromTables->m_nMateMoves;
            known->m_nLegalReplies = fromTables->m_nLegalReplies;
            known->m_bComplete = true;
        }
        const std::optional<TLongestDefence> longest = LostPositionDefences(problem, a.m_bAll, known);
        if (longest && longest->m_eRankingEnd == TLongestDefence::TRankingEnd::Stopped) {
            // A stopped ranking names no best: it says so first, then the replies it was ranking.
            std::cout << "best defence: none (stopped while ranking the equally long defences); the longest "
                         "replies, not ranked:";
            for (const TMove& m : longest->m_vBest) std::cout << ' ' << MoveToLongAlgebraic(m);
            std::cout << '\n';
        } else if (longest) {
            std::cout << "best defence:";
            for (std::size_t i = 0; i < longest->m_vBest.size(); ++i)
                std::cout << (i > 0 && i == longest->m_nSeparator ? " | " : " ")
                          << MoveToLongAlgebraic(longest->m_vBest[i]);
            if (fromTables) std::cout << " (#" << longest->m_nMateMoves << ", from the tables)";
            std::cout << '\n';
        } else if (StopSignalCaught() != 0) {
            // Stopped before the longest replies were known: the search's answer stands (every
            // reply mated), but no defence is named, and the line says why.
            std::cout << "best defence: none (stopped while the longest defences were searched)\n";
        }
        // The ranking cut short is no ranking: the run says how it ended.
        if (longest ? longest->m_eRankingEnd == TLongestDefence::TRankingEnd::Stopped : StopSignalCaught() != 0)
            outcome.m_eCompletion = TSearchCompletion::Stopped;
        if (longest && longest->m_eRankingEnd == TLongestDefence::TRankingEnd::Failed) {
            outcome.m_eCompletion = TSearchCompletion::Failed;
            outcome.m_sError = "a trial search ranking the equally long defences failed: they are listed unranked";
        }
    }
    if (outcome.m_eCompletion == TSearchCompletion::Failed) std::cout << "  error: " << outcome.m_sError << '\n';
    // A search cut short names what it had found by then under a head of its own: "refutations:
    // none" would read as White mating after every reply.
    std::cout << (bSearchComplete                                            ? "refutations:"
                  : outcome.m_eCompletion == TSearchCompletion::Stopped ? "refutations found before the stop:"
                                                                         : "refutations found before the failure:");
    if (outcome.m_vRefutations.empty()) std::cout << " none";
    for (const TMove& m : outcome.m_vRefutations) std::cout << ' ' << MoveToLongAlgebraic(m);
    // Without refutations White may still not mate (stalemate): the verdict is printed apart.
    if (outcome.m_eCompletion == TSearchCompletion::Complete) {
        const char* szVerdict = outcome.m_ucResult == RESULT_MATE      ? "mate"
                                : outcome.m_ucResult == RESULT_NO_MATE ? "no mate"
                                                                       : "undecided";
        std::cout << "\nresult: " << szVerdict;
    }
    outcome.m_fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.3f", outcome.m_fSeconds);
    std::cout << "\nstatus: " << CompletionName(outcome.m_eCompletion) << ' ' << sz;
    if (outcome.m_eCompletion == TSearchCompletion::Stopped && StopSignalCaught() != 0)
        std::cout << " (" << StopSignalName(StopSignalCaught()) << ")";
    if (outcome.m_eCompletion == TSearchCompletion::Complete && !bLoaded)
        std::cout << " (" << FileFailureText(a.m_Register, bLoaded, true) << ")";
    std::cout << '\n' << std::flush;
    EndProgramNow("solve", outcome.m_eCompletion == TSearchCompletion::Complete && bLoaded ? kExitOk : kExitFailed);
}

// --fen with --mate: the one position's keys.
int RunSolveFen(const TSolveArgs& a, TSolveRequest request) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    if (!SetUpProblemFromFen(problem, history, a.m_sFen, int(*a.m_onMate), sError)) {
        const std::vector<std::string_view> vFields = SplitFENFields(a.m_sFen);
        // Black to move is the best-defence question, when the best defence takes the FEN (with
        // White in check it refuses it as well, for its own reason).
        if (vFields.size() >= 2 && vFields[1] == "b") {
            TChessProblem defence;
            TRootHistory defenceHistory;
            std::string sDefenceError;
            if (SetUpDefenceFromFen(defence, defenceHistory, a.m_sFen, int(*a.m_onMate), sDefenceError))
                sError += " (for Black to move, ask for the best defence: --defence)";
        }
        std::cerr << "error: " << sError << '\n';
        return kExitFailed;
    }
    NoteFieldsAProblemWouldNotKeep(*problem.GetPosition(), a.m_sFen);
    request.m_bAllSolutions = a.m_bAll;
    const bool bLoaded = PrepareRegister(problem, a.m_Register);
    TSolveOutcome outcome;
    {
        // Ctrl-C stops the run from the moment the problem is announced.
        const TScopedDriverRun run(problem);
        TStopOnInterrupt guard(problem);
        std::cout << "problem: #" << *a.m_onMate << "  FEN " << GetFENString(*problem.GetPosition(), false) << '\n' << std::flush;
        request.m_nThreads = AnnounceRun(problem, a.m_bThreadsGiven ? std::optional(a.m_nThreads) : std::nullopt);
        const TSolveProgress progress(problem, a.m_eProgress, request.m_nThreads);
        SolveWithOnlineAnswers(problem, request, outcome);
    }
    const bool bFinished = FinishRegister(problem, outcome, a.m_Register);
    const bool bRegisterOk = bFinished && bLoaded;
    const bool bComplete = PrintOutcome(problem, outcome, {}, {}, FileFailureText(a.m_Register, bLoaded, bFinished));
    SayRegisterSaveStopped(a.m_Register);
    // Everything is printed and saved: the register is not emptied block by block.
    EndProgramNow("solve", bComplete && bRegisterOk ? kExitOk : kExitFailed);
}

int RunSolve(std::span<const std::string_view> aArgs) {
    TSolveArgs a = ParseArgs(aArgs);
    // A FEN copied from a table may be separated by tabs: its fields are the same.
    std::replace(a.m_sFen.begin(), a.m_sFen.end(), '\t', ' ');
    // A register file that would be refused, or cannot be written, is said now, not after the
    // solve: its temporary file is made beside it and kept until the write.
    if (!PrepareRegisterSave(a.m_Register, a.m_sFile)) return kExitFailed;
    SetUpRun(a);
    TSolveRequest request;
    request.m_nThreads = int(a.m_nThreads);
    if (a.m_bDefence) return RunDefence(a);
    if (a.m_bFen) return RunSolveFen(a, request);
    return RunSolveFile(a, request);
}

const TCommandRegistration s_registration{TCommand{
    "solve",
    "tarnwick-cli solve FILE.cp [--problem N] [--all] [--threads T] [--online] [--plain] [--heuristics on|off] [--white-scorer on|off] [--special-scorer on|off] [--reply-scorers on|off] [--quicker-mates [on|off]] [--tables [on|off]] [--progress|--quiet]\n"
    "       tarnwick-cli solve --fen \"FEN\" --mate N [--all] [--threads T] [--online] [--plain] [--heuristics on|off] [--white-scorer on|off] [--special-scorer on|off] [--reply-scorers on|off] [--quicker-mates [on|off]] [--tables [on|off]] [--progress|--quiet]\n"
    "       tarnwick-cli solve --fen \"FEN (Black to move)\" --mate N --defence\n"
    "  register files and database: [--register-load F] [--register-save F [--register-cut]] [--solved-db FOLDER]\n"
    "  --register-save keeps F's results: those the register lacks are merged in as far as they fit;\n"
    "  --register-cut: let it replace F all the same when some of them do not, or when F is damaged\n"
    "  --tables on|off: use the verified endgame tables under Precalc/ and PrecalcPath (tarnwick-cli tables generate); on by default\n"
    "  --threads T: first-move threads, 0 (one per physical core) to 64; without it the problem's THREADS, then\n"
    "  THREADS= of options.ini, else 1\n"
    "  --plain: the plain exhaustive search, every layer below off; each layer's switch sets that layer alone\n"
    "  (by default every layer is on: special heuristics, the scorers of White's and Black's moves, quicker mates)",
    "solve directmates: keys in the program's notation, then 'keys:' and 'status:' lines",
    RunSolve}};

}  // namespace
}  // namespace tarnwick::cli
