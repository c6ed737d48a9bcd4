// tarnwick-cli register: the temporary-register files a solve loads and writes
// (solve --register-load / --register-save).
//   register load FILE                 reads the file as a solve would and says what it holds
//   register save OUT --from IN [--mb N]
//                                      writes the results of IN to OUT, the longest searches
//                                      first, within N MiB when given; Ctrl-C or SIGTERM
//                                      stops it, OUT left as it was. Exits 1 when OUT holds
//                                      fewer results than IN, saying why. A register file
//                                      OUT keeps its results: those the copy lacks are merged
//                                      into it as far as they fit, and an OUT that would still
//                                      lose some is left as it was unless --cut is given
#include <iostream>
#include <limits>
#include <optional>
#include <string>

#include "engine/search/main/search_engine.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "registers/temporary/temporary_register.h"
#include "registers/temporary/tmpreg_file.h"
#include "tools/cli_commands.h"
#include "tools/register_options.h"

namespace tarnwick::cli {
namespace {

// The table a solve of the file's depth has (see LoadBytes): what a solve held fits again.
constexpr std::uint32_t kBucketsOfTheFile = 0;

// Loads the file into the register of an empty problem; prints the reason and returns false
// when the file is refused.
// bCopy keeps the file's mates, which a solve never takes, so that a copy loses nothing.
// A read ended by a stop signal ends the command as a stop (bEndOnStop), or returns false unsaid.
bool LoadInto(TChessProblem& problem, const std::string& sFile, TTmpRegLoadStats& stats, bool bCopy,
              bool bEndOnStop = true) {
    TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
    try {
        if (pRegister && LoadRegisterFile(*pRegister, sFile, kBucketsOfTheFile, &stats, bCopy)) {
            // A stop late in the load leaves part of the file in the register: no report of a
            // part as if it were the file.
            if (StopSignalCaught() == 0) return true;
            if (!bEndOnStop) return false;
            EndIfLoadStopped("register", sFile);
        }
        std::cerr << "error: the register file " << sFile << " was not loaded\n";
    } catch (const TRegisterFileError& e) {
        if (!bEndOnStop && StopSignalCaught() != 0) return false;
        EndIfLoadStopped("register", sFile);
        std::cerr << "error: " << RegisterFileErrorText(sFile, e) << '\n';
    } catch (const std::exception& e) {
        std::cerr << "error: cannot load the register file " << sFile << ": " << e.what() << '\n';
    }
    return false;
}

std::string NotKeptReason() {
    return "(the register was full: its memory limit, MaxMemRatioForTempReg=" +
           std::to_string(unsigned(Options().m_nMaxMemRatioForTempReg)) + " % of the memory, keeps the longest searches)";
}

void PrintStats(const std::string& sFile, const TTmpRegLoadStats& s) {
    std::cout << "register: " << sFile << '\n'
              << "  results: " << s.m_nItems << " (" << s.m_nMainMate << " mate, " << s.m_nMainNoMate
              << " no mate; under heuristics " << s.m_nSubMate << " mate, " << s.m_nSubNoMate << " no mate)\n";
    if (s.m_nItems != 0) std::cout << "  plies: " << s.m_nSmallest << " to " << s.m_nLargest << '\n';
    std::cout << "  check: " << (s.m_bChecked ? "matched" : "none (written by an older version)") << '\n';
    if (s.m_nMainMateNotTaken != 0)
        std::cout << "  mates not taken: " << s.m_nMainMateNotTaken << " (a solve proves every mate itself)\n";
    if (s.m_nMainNoMateClaimed != 0)
        std::cout << "  no mates as claims: " << s.m_nMainNoMateClaimed
                  << " (they order a solve's replies; it proves every no mate itself)\n";
    if (s.m_nNotKept != 0) std::cout << "  not kept: " << s.m_nNotKept << ' ' << NotKeptReason() << '\n';
}

int RunRegister(std::span<const std::string_view> aArgs) {
    if (aArgs.empty()) throw TUsageError{"give load or save"};
    const std::string_view sAction = aArgs[0];
    // The action first: "register frob" is a word the command does not know, not a missing file.
    if (sAction != "load" && sAction != "save") throw TUsageError{"unknown action " + std::string(sAction) + " (load or save)"};
    std::string sFile, sFrom;
    std::optional<long long> onMB;
    bool bCut = false;
    bool bOperands = false;  // after "--": no word is an option
    for (std::size_t i = 1; i < aArgs.size(); ++i) {
        const std::string_view s = aArgs[i];
        if (!bOperands && s == "--") {
            bOperands = true;
        } else if (bOperands) {
            if (!sFile.empty()) throw TUsageError{"more than one file given"};
            sFile = std::string(s);
        } else if (s == "--cut" && sAction == "save") {
            bCut = true;
        } else if (s == "--from" && sAction == "save") {
            sFrom = std::string(TakeValue(aArgs, i));
        } else if (s == "--mb" && sAction == "save") {
            // Read as every count is, with the range the window's save dialog takes too.
            onMB = ParseCount(TakeValue(aArgs, i), s, kLeastRegisterSaveMiB, kMostRegisterSaveMiB);
        } else if (!s.empty() && s[0] == '-') {
            throw TUsageError{"unknown argument " + std::string(s)};
        } else if (sFile.empty()) {
            sFile = std::string(s);
        } else {
            throw TUsageError{"more than one file given"};
        }
    }
    if (sFile.empty()) throw TUsageError{"give the register file"};
    InstallSearchEngine();
    TChessProblem problem;
    TTmpRegLoadStats stats;
    SetStopActivity("loading " + (sAction == "save" ? sFrom : sFile));
    if (sAction == "load") {
        if (!LoadInto(problem, sFile, stats, false)) return kExitFailed;
        PrintStats(sFile, stats);
        // A load that drops results fails: a solve loading the file would go without them.
        if (stats.m_nNotKept == 0) return kExitOk;
        std::cerr << "error: " << stats.m_nNotKept << " of the " << stats.m_nItems << " results of " << sFile
                  << " were not kept " << NotKeptReason() << '\n';
        return kExitFailed;
    }
    if (sAction != "save") throw TUsageError{"unknown action " + std::string(sAction) + " (load or save)"};
    if (sFrom.empty()) throw TUsageError{"save needs --from FILE"};
    // A stop signal ends the copy as it ends a solve: the temporary file goes, OUT stays as it
    // was, and the output says why.
    CatchStopSignals();
    TRegisterFileTarget target;
    const auto fnStopped = [] { return StopSignalCaught() != 0; };
    // Ended at once: the millions of results read are not freed one by one (EndProgramNow
    // removes the temporary file of the target).
    const auto fnSayStopped = []() -> int { EndStopped("register"); };
    if (bCut) AllowCutsAsked(target);
    if (!PrepareRegisterTarget(sFile, {}, target)) return kExitFailed;
    if (!LoadInto(problem, sFrom, stats, true) || fnStopped()) return fnStopped() ? fnSayStopped() : kExitFailed;
    SetStopActivity("writing " + sFile);
    // A check over the copy would vouch for records nobody checked: the copy of an unchecked
    // file is written without one, as IN was.
    const bool bWithCheck = stats.m_bChecked || stats.m_nItems == 0;
    if (!bWithCheck)
        std::cerr << "note: " << sFrom << " has no check (written by an older version): " << sFile
                  << " is written without one too\n";
    const std::uint16_t nPlies = stats.m_nItems != 0 ? stats.m_nLargest : 1;
    const std::uint32_t nMB = onMB ? std::uint32_t(*onMB) : std::numeric_limits<std::uint32_t>::max();
    std::string sWhy;
    // Asked again: the file may have changed while IN was read.
    if (!MayWriteRegisterOver(sFile, sWhy)) {
        SayRegisterRefused(sFile, sWhy);
        return kExitFailed;
    }
    std::uint64_t nWritten = 0;
    if (SaveTempRegisterToFile(*problem.GetTempRegister(), nPlies, target.File(), false, true, nMB, &sWhy, bWithCheck,
                               &target, fnStopped, &nWritten) == 0) {
        if (fnStopped()) return fnSayStopped();
        if (target.CutRefused()) {
            // Counted before the rename: OUT keeps every result it had.
            SayCutRefused(sFile, target, sWhy, "--cut", "copy");
            return kExitFailed;
        }
        SayRegisterNotWritten(sFile, target, sWhy);
        return kExitFailed;
    }
    SayMerged(sFile, target, "--cut");
    if (target.MergedUnchecked())
        std::cerr << "note: " << sFile << " is written without a check: it holds records of a file that had none\n";
    TChessProblem written;
    TTmpRegLoadStats check;
    // OUT is written by now: a stop during its reading back ends only that.
    if (!LoadInto(written, sFile, check, true, false)) {
        if (!fnStopped()) return kExitFailed;
        std::cerr << "note: " << sFile << " was written; it was not read back\n";
        SetStopActivity("reading " + sFile + " back");
        return fnSayStopped();
    }
    PrintStats(sFile, check);
    // OUT is written and read back: a stop from here on undoes nothing, and says nothing.
    SetStopActivity({});
    // Fewer results out than in is a failure the output names: the records the register could
    // not keep, and those the size asked for left out.
    if (nWritten >= stats.m_nItems) return kExitOk;
    std::cerr << "error: " << sFile << " holds " << nWritten << " of the " << stats.m_nItems << " results of " << sFrom;
    if (stats.m_nNotKept != 0) std::cerr << "; " << stats.m_nNotKept << " were not kept " << NotKeptReason();
    if (const std::uint64_t nKept = stats.m_nItems - stats.m_nNotKept; nWritten < nKept) {
        if (onMB) std::cerr << "; " << nKept - nWritten << " did not fit in --mb " << *onMB;
        else std::cerr << "; " << nKept - nWritten << " were merged with another record of their position";
    }
    std::cerr << '\n';
    return kExitFailed;
}

const TCommandRegistration s_registration{TCommand{
    "register",
    "tarnwick-cli register load FILE\n"
    "       tarnwick-cli register save OUT --from IN [--mb N] [--cut]\n"
    "  load: reads FILE as a solve would (--register-load) and says what it holds.\n"
    "  save: writes the results of IN to OUT, the longest searches first; --mb N: the whole of OUT takes\n"
    "  at most N MiB (1 to 4294967295), the results that do not fit are left out and counted. A register\n"
    "  file OUT keeps its results: those the copy lacks are merged in as far as they fit; --cut lets\n"
    "  the copy replace it all the same when some of them do not, or when OUT is damaged (no load takes it).",
    "temporary-register files: what one holds, or one written again within a size",
    RunRegister}};

}  // namespace
}  // namespace tarnwick::cli
