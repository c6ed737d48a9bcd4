// tarnwick-cli run as a separate process: what it prints and how it exits for input that is bad,
// odd or endless, for numbers that do not fit, and for stop signals at every moment of a run.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/problem_file.h"
#include "registers/temporary/file_checksum.h"
#include "tables/lz4_codec.h"
#include "tables/lz4_files.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

struct TRun {
    int m_nExit = -1;    // -1 when a signal ended the process
    int m_nSignal = 0;   // the signal that ended it
    std::string m_sOut;
    std::string m_sErr;
};

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int s_nCounter = 0;
        m_dir = fs::temp_directory_path() / ("tarnwick_cli_" + std::to_string(::getpid()) + "_" +
                                             std::to_string(s_nCounter++));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    fs::path Write(const std::string& sName, const std::string& sText) const {
        const fs::path path = m_dir / sName;
        std::ofstream(path, std::ios::binary) << sText;
        return path;
    }

    // Runs the driver; standard output goes to sStdout when given (e.g. /dev/full), else it is
    // captured. fnWhile runs while the process lives, with its id and its output file.
    TRun Run(const std::vector<std::string>& vArgs, const std::string& sStdout = {},
             const std::function<void(pid_t, const fs::path&)>& fnWhile = {}) const {
        // Fresh files per run: a waiting test must never read the output of the run before.
        const std::string sRun = std::to_string(++m_nRuns);
        const fs::path out = sStdout.empty() ? m_dir / ("stdout" + sRun + ".txt") : fs::path(sStdout);
        const fs::path err = m_dir / ("stderr" + sRun + ".txt");
        std::vector<std::string> vAll{TARNWICK_CLI};
        vAll.insert(vAll.end(), vArgs.begin(), vArgs.end());
        std::vector<char*> vArgv;
        for (std::string& s : vAll) vArgv.push_back(s.data());
        vArgv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fdOut < 0 || fdErr < 0) ::_exit(126);
            ::dup2(fdOut, 1);
            ::dup2(fdErr, 2);
            // The stop signals at their defaults, as a terminal hands them on: the program keeps
            // a signal ignored at its start (a test run as a background job has SIGINT ignored).
            for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) (void)::signal(nSignal, SIG_DFL);
            ::execv(vArgv[0], vArgv.data());
            ::_exit(127);
        }
        if (fnWhile) fnWhile(pid, out);
        int nStatus = 0;
        ::waitpid(pid, &nStatus, 0);
        TRun run;
        if (WIFEXITED(nStatus)) run.m_nExit = WEXITSTATUS(nStatus);
        if (WIFSIGNALED(nStatus)) run.m_nSignal = WTERMSIG(nStatus);
        if (sStdout.empty()) run.m_sOut = Contents(out);
        run.m_sErr = Contents(err);
        return run;
    }

    fs::path m_dir;
    mutable int m_nRuns = 0;
};

// Waits until the output holds the text (false after the time given).
bool WaitForOutput(const fs::path& out, const std::string& sText, std::chrono::seconds tLimit = std::chrono::seconds(60)) {
    const auto tEnd = std::chrono::steady_clock::now() + tLimit;
    while (std::chrono::steady_clock::now() < tEnd) {
        if (Contents(out).find(sText) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool HasLine(const std::string& sText, const std::string& sLine) {
    std::istringstream in(sText);
    for (std::string s; std::getline(in, s);)
        if (s == sLine) return true;
    return false;
}

const std::string kQuick = "8/Q7/8/8/8/8/8/2k1K2R";  // #2, the key Qa7-f2
// A #3 after its key f2-f4+, Black to move (placement and side): its one reply is g4xf3 e.p.
const std::string kDoubleStep = "rn6/1Np2K2/p3B3/4k3/1R3Ppn/2pPr1Pb/3p3p/6b1 b -";
// A #6 that takes about a minute: long enough for a signal to arrive while it is searched.
const std::string kLong = "1nbrq1n1/NR2p3/5p1N/8/1PPk1Bp1/1p1Bp3/1p2K2p/4Q1b1";
const std::string kTwoKeys = "8/3Q4/5k2/8/8/3PB1P1/8/K2B4";  // #2, the keys Bd1-h5 and Bd1-b3

// Each run: the files it reads, its arguments ({dir} is the test folder), its exit code, lines
// its standard output must hold and texts its error output must hold.
struct TCase {
    const char* m_szName;
    std::vector<std::pair<std::string, std::string>> m_vFiles;
    std::vector<std::string> m_vArgs;
    int m_nExit;
    std::vector<std::string> m_vOutLines;
    std::vector<std::string> m_vErrTexts;
};

TEST_F(CliTest, RunsOfTheDriver) {
    const std::string sGames = "UTF-8\n1 #2 { FEN: " + kQuick + "\n MOVES: a7-a8 }\n2 { FEN: " + kQuick + " }\n3 #2 { FEN: " +
                               kQuick + " Answer: Qa7-f2 }\n";
    const std::string sOne = "UTF-8\n1 #2 { FEN: " + kQuick + " }\n";
    const std::string sBad = "UTF-8\n1 #2 { FEN: " + kQuick + " }\n\n4 #2 {\n FEN: " + kQuick +
                             "X\n}\n5 #2 { FEN: " + kQuick + " }\n5 #2 { FEN: " + kQuick + " }\n";
    const std::string sDual = "UTF-8\n1 #2 AllSolutions StopOnDual { FEN: " + kTwoKeys + " }\n";
    const std::vector<TCase> aCases = {
        // A game (MOVES) and a problem without stipulation are not solved; the run goes on.
        {"games are not solved", {{"g.cp", sGames}}, {"solve", "{dir}/g.cp"}, 0,
         {"problem 1: no stipulation: not solved", "problem 2: no stipulation: not solved", "keys: a7f2",
          "summary: 1 complete, 0 not complete, 2 not solved, 0 not run, 0 skipped for errors; run finished"},
         {}},
        {"games in a regression run", {{"g.cp", sGames}}, {"regress", "{dir}/g.cp"}, 0,
         {"problem 1: not solved (no stipulation)", "problem 3: passed (keys a7f2, ", "1 passed, 0 failed, 2 not solved"},
         {}},
        // Endless, missing and folder input: an error naming the file, exit 1.
        {"endless input", {}, {"read", "/dev/zero"}, 1, {}, {"/dev/zero", "it is a device, not a regular file"}},
        {"folder as the file", {}, {"solve", "{dir}"}, 1, {}, {"it is a folder"}},
        {"missing file", {}, {"regress", "{dir}/none.cp"}, 1, {}, {"none.cp"}},
        {"empty file", {{"e.cp", "UTF-8\n"}}, {"solve", "{dir}/e.cp"}, 1, {}, {"no problem in"}},
        // Numbers that do not fit are refused, never wrapped.
        {"problem number that wraps", {{"1.cp", sOne}}, {"solve", "{dir}/1.cp", "--problem", "4294967297"}, 2, {},
         {"--problem is a whole number from -2147483647 to 2147483647, not 4294967297"}},
        {"problem not in the file", {{"1.cp", sOne}}, {"solve", "{dir}/1.cp", "--problem", "2"}, 1, {},
         {"no problem 2 in"}},
        // A problem the reader skipped is not said to be missing, after the reason it was skipped.
        {"problem that cannot be read", {{"abc.cp", "UTF-8\n1 #abc { FEN: " + kQuick + " }\n2 #2 { FEN: " + kQuick + " }\n"}},
         {"solve", "{dir}/abc.cp", "--problem", "1"}, 1, {},
         {"problem 1, line 2: Stipulation is not a number of moves: #abc (skipped)",
          "problem 1 of " + m_dir.string() + "/abc.cp cannot be read (said above)"}},
        // A problem not asked for is not judged: its read error is a note, and the run of the one
        // asked for succeeds (it exited 1, "1 skipped for errors").
        {"problem not asked for that cannot be read",
         {{"abc.cp", "UTF-8\n1 #2 { FEN: " + kQuick + " }\n2 #abc { FEN: " + kQuick + " }\n"}},
         {"solve", "{dir}/abc.cp", "--problem", "1"}, 0,
         {"keys: a7f2", "summary: 1 complete, 0 not complete, 0 not solved, 0 not run, 0 skipped for errors; run finished"},
         {"note: " + m_dir.string() + "/abc.cp: problem 2, line 3: Stipulation is not a number of moves: #abc (skipped) "
          "(not asked for)"}},
        // Texts a new user meets: the usage after a verb, the version, one range for a depth
        // refused either way, a file of problems without links.
        {"--help after a verb", {}, {"tables", "generate", "--help"}, 0, {"...usage: tarnwick-cli tables generate"}, {}},
        {"--version", {}, {"--version"}, 0, {"...tarnwick-cli "}, {}},
        // The help's stop words are the README's stop table: a late signal stops nothing (it said
        // that every stop exits 1).
        {"--help on stops", {}, {"--help"}, 0,
         {"...ends the work of any command with a line saying so", "...stops nothing: the command exits as it"}, {}},
        {"perft depth below the range", {}, {"perft", kQuick + " w - - 0 1", "-1"}, 2, {},
         {"DEPTH is a whole number from 0 to 20, not -1"}},
        {"perft depth above the range", {}, {"perft", kQuick + " w - - 0 1", "100"}, 2, {},
         {"DEPTH is a whole number from 0 to 20, not 100"}},
        {"links of a file without links", {{"n.cp", sOne + "2 #2 { FEN: " + kQuick + " }\n"}}, {"links", "{dir}/n.cp"}, 0,
         {"none of the 2 problems has a link"}, {}},
        {"threads that wrap", {}, {"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--threads", "4294967298"}, 2,
         {}, {"--threads is a whole number from 0 (one per physical core) to 64, not 4294967298"}},
        {"mate that wraps", {}, {"solve", "--fen", kQuick + " w K - 0 1", "--mate", "4294967298"}, 2, {},
         {"--mate is a whole number from 1 to 300, not 4294967298"}},
        {"threads beyond a long long", {}, {"solve", "--fen", kQuick, "--mate", "2", "--threads", "99999999999999999999"},
         2, {}, {"--threads is a whole number from 0 (one per physical core) to 64, not 99999999999999999999"}},
        // Valid input from other writers.
        {"mark without the UTF-8 line", {{"bom.cp", "\xEF\xBB\xBF" "1 #2 { FEN: " + kQuick + " }\n"}},
         {"read", "{dir}/bom.cp"}, 0, {"1 problem read"}, {}},
        {"name that is not UTF-8", {{"p\xE9.cp", sOne}}, {"solve", "{dir}/p\xE9.cp"}, 0, {"keys: a7f2"}, {}},
        {"full FEN in the file", {{"f.cp", "1 #2 { FEN: " + kQuick + " w K - 0 1 }"}}, {"solve", "{dir}/f.cp"}, 0,
         {"keys: a7f2"}, {}},
        {"SWM after MOVES", {{"s.cp", "1 { FEN: " + kQuick + "\n MOVES: a7-a8\n SWM: a8-a1 }"}},
         {"read", "{dir}/s.cp"}, 0, {"1 problem read"}, {}},
        // A bad problem is reported with its number and line, and the others go on.
        {"bad problem in reading", {{"b.cp", sBad}}, {"read", "{dir}/b.cp"}, 1,
         {"3 problems read, 1 skipped for errors"},
         {"b.cp: problem 4, line 5: Unknown figure letter: X (skipped)", "b.cp: ", "kept as problem 6"}},
        {"bad problem in solving", {{"b.cp", sBad}}, {"solve", "{dir}/b.cp"}, 1,
         {"problem 6: #2  FEN " + kQuick, "summary: 3 complete, 0 not complete, 0 not solved, 0 not run, 1 skipped "
                                          "for errors; run finished"},
         {"problem 4, line 5"}},
        {"a block that never closes", {{"x.cp", "1 #2 { FEN: " + kQuick + " }\n2 #2 { FEN: " + kQuick + "\n"}},
         {"read", "{dir}/x.cp"}, 1, {"1 problem read, 1 skipped for errors"},
         {"x.cp: problem 2, line 3: Unexpected end of file. (skipped)"}},
        {"a comment that never closes", {{"c.cp", sOne + "/* note\n2 #2 { FEN: " + kQuick + " }\n"}},
         {"read", "{dir}/c.cp"}, 1, {"1 problem read, 1 skipped for errors"},
         {"c.cp: problem 2, line 4: the comment opened at line 3 is not closed (skipped)"}},
        // read lists the problems as it reads them, in the file's order, none of them kept (it
        // listed them only once the whole file was read, by number); those that take another
        // number at the end of the read follow then.
        {"read lists as it reads",
         {{"o.cp", "3 #2 { FEN: " + kQuick + " }\n1 #2 { FEN: " + kQuick + " }\n5 #2 { FEN: " + kQuick +
                       " }\n1 #2 { FEN: k7/8/1K6/8/8/8/8/7R }\n5 #abc { FEN: " + kQuick + " }\n"}},
         {"read", "{dir}/o.cp"}, 1,
         {"...problem 3: #2  FEN " + kQuick + "\nproblem 1: #2  FEN " + kQuick + "\nproblem 5: #2  FEN " + kQuick +
          "\nproblem 6: #2  FEN k7/8/1K6/8/8/8/8/7R\nproblem 7: the problem listed as 5 (its number is the one of a "
          "problem that cannot be read)\n4 problems read, 1 skipped for errors\n"},
         {"repeats the number of an earlier problem: kept as problem 6", "kept as problem 7"}},
        // Key limits of the file: a cut-short run says so, also when every key is asked for.
        {"StopOnDual cuts the run short", {{"d.cp", sDual}}, {"solve", "{dir}/d.cp"}, 1,
         {"status: stopped", "keys: d1h5 d1b3"}, {}},
        {"--all keeps StopOnDual", {{"d.cp", sDual}}, {"solve", "{dir}/d.cp", "--all", "--threads", "3"}, 1,
         {"status: stopped", "keys: d1h5 d1b3"}, {}},
        // A FEN with blanks around it, as a paste into the window takes it.
        {"a FEN with blanks around it", {}, {"solve", "--fen", "  " + kQuick + " w K - 0 1  ", "--mate", "2"}, 0,
         {"keys: a7f2"}, {}},
        // A switch whose "on" may be left out takes no other word as a file; a file may follow it.
        {"--tables with a word for its value", {}, {"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--tables", "maybe"},
         2, {}, {"--tables takes on or off, not maybe"}},
        {"--tables with a word after a file", {{"1.cp", sOne}}, {"solve", "{dir}/1.cp", "--tables", "maybe"}, 2, {},
         {"--tables takes on or off, not maybe"}},
        {"--quicker-mates with a word for its value", {}, {"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--quicker-mates", "yes"},
         2, {}, {"--quicker-mates takes on or off, not yes"}},
        {"--tables before the file", {{"1.cp", sOne}}, {"solve", "--tables", "{dir}/1.cp"}, 0, {"keys: a7f2"}, {}},
        // The best defence builds no register file: asking for one is refused before it runs.
        {"--register-save with --defence", {}, {"solve", "--fen", kQuick + " b - - 0 1", "--mate", "2", "--defence",
                                                "--register-save", "{dir}/d.tmpReg"},
         2, {}, {"--register-save does not go with --defence"}},
        // Settings out of their range are said, and taken in the safe form.
        {"OnlineTablebase neither 0 nor 1", {{"o.ini", "[chess]\nOnlineTablebase=7\n"}},
         {"--options", "{dir}/o.ini", "solve", "--fen", kQuick + " w K - 0 1", "--mate", "2"}, 0, {"keys: a7f2"},
         {"OnlineTablebase is 0 (off) or 1 (on), not 7: it stays off."}},
        {"register share above the cap", {{"o.ini", "[chess]\nMaxMemRatioForTempReg=80\n"}},
         {"--options", "{dir}/o.ini", "solve", "--fen", kQuick + " w K - 0 1", "--mate", "2"}, 0, {"keys: a7f2"},
         {"MaxMemRatioForTempReg (80) is more than 50 percent of memory: 50 is used"}},
        // A refused register file fails the command: the status line says why beside "complete".
        {"refused register file", {{"bad.tmpReg", "garbage\n"}},
         {"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--register-load", "{dir}/bad.tmpReg"}, 1,
         {"keys: a7f2", "...: the register file was refused)"},
         {"bad.tmpReg: refused: it does not read as a register file (", "solving without it"}},
        {"refused register file, problem of a file", {{"bad.tmpReg", "garbage\n"}, {"1.cp", sOne}},
         {"solve", "{dir}/1.cp", "--register-load", "{dir}/bad.tmpReg"}, 1,
         {"...: the register file was refused)", "summary: 0 complete, 1 not complete, 0 not solved, 0 not run, 0 skipped "
                                                 "for errors; run finished"},
         {}},
        // An order field without moves checks nothing: no empty reason.
        // An order field without moves checks nothing: the problem is solved without a verdict.
        {"regress with an empty SWM field", {{"s.cp", "UTF-8\n1 #2 { FEN: " + kQuick + "\n SWM: }\n"}}, {"regress", "{dir}/s.cp"}, 0,
         {"problem 1: no expected result (keys a7f2, ", "0 passed, 0 failed, 1 without an expected result"}, {}},
        // The verdict and the counts of the window's run: no Answer is no expected result (solved,
        // never a failure), the main variant's first move is the expected key when there is no
        // Answer, and an Answer that lists a move which is no key fails; a key found where the main
        // variant names another leaves that one to be proved, and it mates or it does not.
        {"regress counts as the window does",
         {{"r.cp", "UTF-8\n1 #2 { FEN: " + kQuick + " }\n2 #2 { FEN: " + kQuick + " Answer: Qa7-f2, Qa7-a8 }\n"
                   "3 #2\n//!VARIANTS\n//!{Main variant} Qa7-f2\n//!ENDVARIANTS\n{ FEN: " + kQuick + " }\n"
                   "4 #2\n//!VARIANTS\n//!{Main variant} Qa7-a8\n//!ENDVARIANTS\n{ FEN: " + kQuick + " }\n"
                   // Two keys, the main variant naming the first: the window's run stops at it.
                   "5 #2\n//!VARIANTS\n//!{Main variant} Ka6-b6\n//!ENDVARIANTS\n{ FEN: k3N3/P7/K6p/8/8/8/8/8 }\n"}},
         {"regress", "{dir}/r.cp"}, 1,
         {"problem 1: no expected result (keys a7f2, ", "problem 2: failed (keys a7f2, expected a7a8 a7f2, ",
          "problem 3: passed (keys a7f2, ",
          "problem 4: failed (the main variant's key Qa7-a8 does not mate in 2; keys a7f2, expected a7a8 (the main "
          "variant's first move), ",
          "problem 5: passed (keys a6b6, ", "2 passed, 2 failed, 1 without an expected result"},
         {}},
        // The main variant is followed after its key, as the window's run follows it: a defence as
        // long as the best passes, one that is no longest defence fails and says why; an Answer
        // that names a man not on its square fails and says so.
        {"regress follows the main variant and reads the Answer's letters",
         {{"v.cp", "UTF-8\n1 #2 GuiCheck 1\n//!VARIANTS\n//!{Main variant} Qg3-g8 Kb1-c1 Qg8-g1\n//!ENDVARIANTS\n"
                   "{ FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 }\n"
                   "2 #2 GuiCheck 1\n//!VARIANTS\n//!{Main variant} Qg3-g8 Kb1-b2 Qg8-g1\n//!ENDVARIANTS\n"
                   "{ FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 }\n"
                   "3 #2 { FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 Answer: Bg3-g8 }\n"}},
         {"regress", "{dir}/v.cp"}, 1,
         {"problem 1: passed (keys g3g8, the main variant's 2 moves after the key, ",
          "problem 2: failed (keys g3g8; the main variant's defence b1b2 is no legal move there, ",
          "problem 3: failed (Answer Bg3-g8 names a bishop on g3, where a White queen stands; keys g3g8, expected g3g8, ",
          "1 passed, 2 failed"},
         {}},
        // An Answer as books and other programs write it reads to its move; one that cannot be read
        // leaves its problem readable, said on reading and failed with the reason.
        {"regress reads the usual notations of an Answer",
         {{"n.cp", "UTF-8\n1 #2 { FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 Answer: 1.Qg8! }\n"
                   "2 #2 { FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 Answer: g3g8 }\n"
                   "3 #2 { FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 Answer: Qg3\u2013g8 }\n"
                   "4 #2 { FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 Answer: Qg9 }\n"}},
         {"regress", "{dir}/n.cp"}, 1,
         {"problem 1: passed (keys g3g8, ", "problem 2: passed (keys g3g8, ", "problem 3: passed (keys g3g8, ",
          "problem 4: failed (Answer not read: Qg9 is no move; keys g3g8, expected an Answer not read, ", "3 passed, 1 failed"},
         {"problem 4, line 5: Answer not read: Qg9 is no move (it is kept as written)"}},
        // The main variant's letters are read as the Answer's: a move whose letter names a man not
        // on its square fails the problem and says so (the checks alone match squares, and passed
        // these), whichever place it holds; the letters of another language name the same men.
        {"regress reads the main variant's letters",
         {{"l.cp", "UTF-8\n1 #2 GuiCheck 1\n//!VARIANTS\n//!{Main variant} Bg3-g8 Kb1-c1 Qg8-g1\n//!ENDVARIANTS\n"
                   "{ FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 }\n"
                   "2 #2 GuiCheck 1\n//!VARIANTS\n//!{Main variant} Qg3-g8 Rb1-c1 Qg8-g1\n//!ENDVARIANTS\n"
                   "{ FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 }\n"
                   "3 #2 GuiCheck 1\n//!VARIANTS\n//!{Main variant} Qg3-g8 Kb1-c1 Rg8-g1\n//!ENDVARIANTS\n"
                   "{ FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 }\n"
                   "4 #2 GuiCheck 1\n//!VARIANTS\n//!{Main variant} Hg3-g8 Kb1-c1 Hg8-g1\n//!ENDVARIANTS\n"
                   "{ FEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6 }\n"}},
         {"regress", "{dir}/l.cp"}, 1,
         {"problem 1: failed (keys g3g8; the main variant's key Bg3-g8 names a bishop on g3, where a White queen stands, ",
          "problem 2: failed (keys g3g8; the main variant's defence Rb1-c1 names a rook on b1, where a Black king stands, ",
          "problem 3: failed (keys g3g8; the main variant's Rg8-g1 names a rook on g8, where a White queen stands, ",
          "problem 4: passed (keys g3g8, the main variant's 2 moves after the key, ", "1 passed, 3 failed"},
         {}},
        // perft holds positions to the rules of solving.
        {"perft, side not to move in check", {}, {"perft", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "1"}, 1, {},
         {"Black king cannot be checked in the mate task starting position."}},
        {"perft, en passant without the pawn", {}, {"perft", "4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "1"}, 1, {},
         {"the en-passant square e6 does not fit the position: it needs a black pawn on e5"}},
        {"perft, en passant with Black to move", {}, {"perft", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "1"}, 0, {"7"}, {}},
        // perft and tablebase read a FEN as solve does, with its reasons: they took castling on a
        // board of two kings (and ignored it), a castling Z, counters -5 or "x y" and words after
        // the FEN, refused the blanks and tabs around it that solve takes, and tablebase said "not
        // a valid position" without a reason.
        {"perft, castling the board does not allow", {}, {"perft", "k7/8/8/8/8/8/8/7K w KQkq - 0 1", "1"}, 1, {},
         {"error: castling right K needs the white king on e1 and a rook on h1"}},
        {"perft, castling Z", {}, {"perft", "k7/8/8/8/8/8/8/7K w Z - 0 1", "1"}, 1, {},
         {"error: the castling field must be '-' or some of KQkq in that order, not 'Z'"}},
        {"perft, a negative counter", {}, {"perft", "k7/8/8/8/8/8/8/7K w - - -5 1", "1"}, 1, {},
         {"error: the halfmove counter must be a whole number, not '-5'"}},
        {"perft, counters that are words", {}, {"perft", "k7/8/8/8/8/8/8/7K w - - x y", "1"}, 1, {},
         {"error: the halfmove counter must be a whole number, not 'x'"}},
        {"perft, words after the FEN", {}, {"perft", "k7/8/8/8/8/8/8/7K w - - 0 1 and more", "1"}, 1, {},
         {"error: the FEN has 8 fields"}},
        {"perft, blanks and tabs around and between the fields", {}, {"perft", " \tk7/8/8/8/8/8/8/7K\tw  - - 0 1 ", "1"}, 0,
         {"3"}, {}},
        {"perft, the placement alone", {}, {"perft", "k7/8/8/8/8/8/8/7K", "1"}, 0, {"3"}, {}},
        {"perft says the castling it counts without", {}, {"perft", "r3k3/8/8/8/8/8/8/R3K2R w Kq - 0 1", "1"}, 0, {"25"},
         {"note: the FEN withholds castling Q that the board allows; counted without it"}},
        {"tablebase, side not to move in check", {}, {"tablebase", "k7/8/8/8/8/8/8/R6K w - - 0 1"}, 1, {},
         {"error: Black king cannot be checked in the mate task starting position."}},
        {"tablebase, castling Z", {}, {"tablebase", "k7/8/8/8/8/8/8/7K w Z - 0 1"}, 1, {},
         {"error: the castling field must be '-' or some of KQkq in that order, not 'Z'"}},
        {"solve, tabs around the FEN", {}, {"solve", "--fen", "\t" + kQuick + "\tw K - 0 1", "--mate", "2"}, 0,
         {"keys: a7f2"}, {}},
        // A refusal says why, and a word a command does not take is a bad command line (exit 2).
        {"register, an unknown action", {}, {"register", "frob"}, 2, {}, {"unknown action frob (load or save)"}},
        {"read, an unknown option", {{"1.cp", sOne}}, {"read", "{dir}/1.cp", "--frob"}, 2, {},
         {"unknown argument --frob (read takes one file name)"}},
        {"tables list takes no material", {}, {"tables", "list", "extra"}, 2, {}, {"list takes no material: extra"}},
        {"tables generate, no material", {}, {"tables", "generate", "X", "--dir", "{dir}"}, 2, {},
         {"\"X\" is no material of one to five men (Q R B N P q r b n p)"}},
        // One range for --mb, whichever way a value is out of it.
        {"register save, --mb 0", {}, {"register", "save", "{dir}/o.tmpReg", "--from", "{dir}/i.tmpReg", "--mb", "0"}, 2, {},
         {"--mb is a whole number from 1 to 4294967295, not 0"}},
        {"register save, --mb -1", {}, {"register", "save", "{dir}/o.tmpReg", "--from", "{dir}/i.tmpReg", "--mb", "-1"}, 2,
         {}, {"--mb is a whole number from 1 to 4294967295, not -1"}},
        {"register save, --mb 3000000000 is in range", {}, {"register", "save", "{dir}/o.tmpReg", "--from", "{dir}/i.tmpReg",
                                                            "--mb", "3000000000"},
         1, {}, {"i.tmpReg: refused"}},
        {"register save, --mb 4294967296", {}, {"register", "save", "{dir}/o.tmpReg", "--from", "{dir}/i.tmpReg", "--mb",
                                                "4294967296"},
         2, {}, {"--mb is a whole number from 1 to 4294967295, not 4294967296"}},
        // A stipulation out of range is said in moves, as --mate takes it (it was said in plies).
        {"a stipulation beyond 300 moves", {{"m.cp", "1 #301 { FEN: " + kQuick + " }\n2 s#300 { FEN: " + kQuick + " }\n"}},
         {"read", "{dir}/m.cp"}, 1, {},
         {"problem 1, line 1: Stipulation out of range: #301 (at most 300 moves) (skipped)",
          "problem 2, line 2: Stipulation out of range: s#300 (at most 299 moves) (skipped)"}},
        // A problem on one line longer than a line may be is refused for its length, as one whose
        // long line is its description is (it was "Closing bracket expected.").
        {"a one-line problem longer than a line may be",
         {{"long.cp", "1 #2 { FEN: " + kQuick + " " + std::string(1100000, 'x') + " }\n2 #2 { FEN: " + kQuick + " }\n"}},
         {"read", "{dir}/long.cp"}, 1, {"1 problem read, 1 skipped for errors"},
         {"problem 1, line 1: a line is longer than 1048576 bytes (skipped)"}},
        // The best defence after White's double step f2-f4+: Black's only reply is g4xf3 e.p.,
        // marked as the key lines mark it.
        {"--defence, the en-passant capture refutes the mate in one", {},
         {"solve", "--fen", kDoubleStep + " f3 0 1", "--mate", "1", "--defence"}, 0,
         {"  refutation: g4:f3 e.p.", "refutations: g4f3", "result: no mate"}, {}},
        // After h2-h1N White's only mate is Kb1-c1, after h2-h1Q only the threat Rg4-f4: the
        // knight promotion is named before " | ", the queen promotion after it.
        {"--defence, an under-promotion that avoids the threat stays before the bar", {},
         {"solve", "--fen", "4b3/2N1P2n/3p2pP/n2N1kP1/3B2R1/7B/7p/1Kb5 b - - 0 1", "--mate", "4", "--defence"}, 0,
         {"...\nbest defence: h2h1n | c1d2 c1f4 h2h1q ", "result: mate"}, {}},
        // Ra8-a4 alone avoids the threat: the bar follows it (the window, which lists the others
        // under "Equivalent moves", shows none there).
        {"--defence, one reply before the bar", {},
         {"solve", "--fen", "r3k3/2Qp3R/1p6/1b6/3Kp3/8/5p2/8 b q - 0 1", "--mate", "3", "--defence"}, 0,
         {"best defence: a8a4 | f2f1q f2f1r", "result: mate"}, {}},
        // The castling a FEN withholds is said as for the keys' solve, and the FEN's fields hold.
        {"--defence, a withheld castling is noted", {},
         {"solve", "--fen", "r3k3/8/8/8/8/8/8/4K2R b - - 0 1", "--mate", "1", "--defence"}, 0, {"result: no mate"},
         {"note: the FEN withholds castling Kq that the board allows; solved without it"}},
        {"--defence, White mates in two after the capture", {},
         {"solve", "--fen", kDoubleStep + " f3 0 1", "--mate", "2", "--defence"}, 0, {"refutations: none", "result: mate"}, {}},
        {"--defence, en passant without the pawn", {}, {"solve", "--fen", kDoubleStep + " e3 0 1", "--mate", "2", "--defence"},
         1, {}, {"the en-passant square e3 does not fit the position: it needs a white pawn on e4"}},
        // The best defence's notes, as a solve gives them: the one thread it searches in, more
        // than nine queens and pawns of a colour, and a Black without a move.
        {"--defence with threads asked for says it searches in one", {},
         {"solve", "--fen", "k7/8/1K6/8/8/8/8/7R b - - 0 1", "--mate", "2", "--defence", "--threads", "4"}, 0,
         {"  threads: 1 (the best defence searches in one thread: --threads 4 is not used)", "result: mate"}, {}},
        {"--defence without threads asked for", {}, {"solve", "--fen", "k7/8/1K6/8/8/8/8/7R b - - 0 1", "--mate", "2", "--defence"},
         0, {"  threads: 1", "result: mate"}, {}},
        {"--defence with more than nine queens and pawns", {},
         {"solve", "--fen", "4k3/pppppppp/8/8/8/8/PPPPPPPP/QQ2K3 b - - 0 1", "--mate", "1", "--defence"}, 0,
         {"...Note: There are more than 9 queens and pawns of the same color."}, {}},
        // The keys carry the window's marks and labels, the first its threat or that it has none.
        {"a key that mates, and its label", {}, {"solve", "--fen", "k7/8/1K6/8/8/8/8/7R w - - 0 1", "--mate", "1"}, 0,
         {"  key: Rh1-h8x ideal mate"}, {}},
        {"an idle knight: a mate without a label", {}, {"solve", "--fen", "k7/8/1K6/8/8/4N3/8/7R w - - 0 1", "--mate", "1"}, 0,
         {"  key: Rh1-h8x"}, {}},
        {"a zugzwang key", {}, {"solve", "--fen", "7B/8/8/8/8/p1K3Q1/5P2/1k6 w - - 0 1", "--mate", "2"}, 0,
         {"  key: Qg3-g8", "  no threat (zugzwang)"}, {}},
        {"a key with a threat", {}, {"solve", "--fen", "k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", "--mate", "2"}, 0,
         {"  key: Ka6-b6", "  threat: Ne8-c7 (#1)"}, {}},
        {"--defence of a checkmated Black", {}, {"solve", "--fen", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "--mate", "2", "--defence"},
         0, {"  note: Black is checkmated: there is no reply to defend with", "result: mate"}, {}},
        {"--defence of a stalemated Black", {}, {"solve", "--fen", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "--mate", "2", "--defence"},
         0, {"  note: Black is stalemated: there is no reply, and no mate", "result: no mate"}, {}},
    };
    for (const TCase& c : aCases) {
        for (const auto& [sName, sText] : c.m_vFiles) Write(sName, sText);
        std::vector<std::string> vArgs;
        for (std::string s : c.m_vArgs) {
            if (const auto n = s.find("{dir}"); n != std::string::npos) s.replace(n, 5, m_dir.string());
            vArgs.push_back(s);
        }
        const TRun run = Run(vArgs);
        EXPECT_EQ(run.m_nExit, c.m_nExit) << c.m_szName << "\n" << run.m_sOut << run.m_sErr;
        for (const std::string& sLine : c.m_vOutLines) {
            // "...text": the text anywhere in the output (a line with a time in it).
            const bool bPart = sLine.starts_with("...");
            const std::string sText = bPart ? sLine.substr(3) : sLine;
            const bool bPrefix = bPart || sLine.ends_with(", ") || sLine == "status: stopped";
            const bool bFound = bPrefix ? run.m_sOut.find(sText) != std::string::npos : HasLine(run.m_sOut, sLine);
            EXPECT_TRUE(bFound) << c.m_szName << ": no line \"" << sLine << "\" in\n" << run.m_sOut;
        }
        for (const std::string& sText : c.m_vErrTexts)
            EXPECT_NE(run.m_sErr.find(sText), std::string::npos) << c.m_szName << ": no \"" << sText << "\" in\n"
                                                                 << run.m_sErr;
    }
}

// A FEN refused, empty or not, is one exit code in every command that reads one (1, a job that
// failed, as for a file refused), and every bad command line says what is wrong: a word perft or
// tablebase does not take is named, --progress with --quiet and --register-cut without
// --register-save are refused (exit 2). solve suggests --defence only for a FEN --defence takes;
// nine pawns are said as more than eight pawns; a file's "#+2" is #2, its "#-1" out of range.
TEST_F(CliTest, BadFensAndCommandLinesAreSaidAsTheReadmeSays) {
    const std::string kBlackInCheck = "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1";
    const std::string kBlackToMove = "k7/8/1K6/8/8/8/8/7R b - - 0 1";
    Write("s.cp", "UTF-8\n1 #+2 { FEN: " + kQuick + " }\n2 #-1 { FEN: " + kQuick + " }\n");
    const struct {
        const char* m_szName;
        std::vector<std::string> m_vArgs;
        int m_nExit;
        std::string m_sErr;      // in the error output
        std::string m_sNotErr;   // not in it (empty: nothing checked)
        std::string m_sOut = {};  // in the standard output
    } aRows[] = {
        {"solve, an empty FEN", {"solve", "--fen", "", "--mate", "2"}, 1, "error: the FEN is empty\n", "usage:"},
        {"--defence, an empty FEN", {"solve", "--fen", " ", "--mate", "2", "--defence"}, 1, "error: the FEN is empty\n", "usage:"},
        {"perft, an empty FEN", {"perft", "", "2"}, 1, "error: the FEN is empty\n", "usage:"},
        {"tablebase, an empty FEN", {"tablebase", ""}, 1, "error: the FEN is empty\n", "usage:"},
        {"tables generate, an empty FEN", {"tables", "generate", "--fen", ""}, 1, "tables: the FEN is empty\n", "usage:"},
        {"tables generate, a blank FEN", {"tables", "generate", "--fen", "   "}, 1, "tables: the FEN is empty\n", "usage:"},
        // The defence's limit is refused as the solve's is, naming --mate.
        {"--defence beyond its moves", {"solve", "--fen", kBlackToMove, "--mate", "300", "--defence"}, 2,
         "solve: --mate is a whole number from 1 to 299, not 300", ""},
        {"--version with a word after it", {"--version", "x"}, 2, "tarnwick-cli: --version takes no argument: x", ""},
        {"--help with a word after it", {"--help", "x"}, 2, "tarnwick-cli: --help takes no argument: x", ""},
        {"solve, a bad FEN", {"solve", "--fen", "xx", "--mate", "2"}, 1, "error: malformed FEN placement: 'xx'", "usage:"},
        {"--defence, a bad FEN", {"solve", "--fen", "xx", "--mate", "2", "--defence"}, 1, "error: malformed FEN placement: 'xx'", ""},
        {"perft, a bad FEN", {"perft", "xx", "2"}, 1, "error: malformed FEN placement: 'xx'", ""},
        {"tablebase, a bad FEN", {"tablebase", "xx"}, 1, "error: malformed FEN placement: 'xx'", ""},
        {"solve, Black to move with White in check", {"solve", "--fen", kBlackInCheck, "--mate", "2"}, 1,
         "error: White king cannot be checked", "--defence"},
        {"--defence refuses it", {"solve", "--fen", kBlackInCheck, "--mate", "2", "--defence"}, 1,
         "error: White king cannot be checked", ""},
        {"solve, Black to move", {"solve", "--fen", kBlackToMove, "--mate", "2"}, 1,
         "(for Black to move, ask for the best defence: --defence)", ""},
        {"--defence takes it", {"solve", "--fen", kBlackToMove, "--mate", "2", "--defence"}, 0, "", "error", "result: mate"},
        {"perft, a word it does not take", {"perft", kQuick + " w - - 0 1", "1", "--frob"}, 2,
         "perft: unknown argument --frob (perft takes a FEN, a depth and --divide)", ""},
        {"tablebase, a word it does not take", {"tablebase", "k7/8/8/8/8/8/8/7K w - - 0 1", "--frob"}, 2,
         "tablebase: unknown argument --frob (tablebase takes one FEN)", ""},
        {"--progress with --quiet", {"solve", "--fen", kQuick + " w - - 0 1", "--mate", "2", "--progress", "--quiet"}, 2,
         "solve: --progress and --quiet do not go together", ""},
        {"--register-cut alone", {"solve", "--fen", kQuick + " w - - 0 1", "--mate", "2", "--register-cut"}, 2,
         "solve: --register-cut goes with --register-save F", ""},
        {"nine white pawns", {"solve", "--fen", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "--mate", "1"}, 0, "", "",
         "  note: the position cannot arise in a game: White has more than eight pawns; it is solved as given"},
        {"a stipulation with a sign", {"read", (m_dir / "s.cp").string()}, 1,
         "problem 2, line 3: Stipulation out of range: #-1 (at least 1 move) (skipped)", "problem 1", "problem 1: #2 "},
    };
    for (const auto& r : aRows) {
        const TRun run = Run(r.m_vArgs);
        EXPECT_EQ(run.m_nExit, r.m_nExit) << r.m_szName << "\n" << run.m_sOut << run.m_sErr;
        EXPECT_NE(run.m_sErr.find(r.m_sErr), std::string::npos) << r.m_szName << "\n" << run.m_sErr;
        if (!r.m_sNotErr.empty()) {
            EXPECT_EQ(run.m_sErr.find(r.m_sNotErr), std::string::npos) << r.m_szName << "\n" << run.m_sErr;
        }
        EXPECT_NE(run.m_sOut.find(r.m_sOut), std::string::npos) << r.m_szName << "\n" << run.m_sOut;
    }
}

// Output that cannot be written is a failure, not a quiet success.
TEST_F(CliTest, WriteErrorOnTheStandardOutput) {
    const fs::path file = Write("1.cp", "1 #2 { FEN: " + kQuick + " }");
    for (const std::vector<std::string>& vArgs :
         {std::vector<std::string>{"solve", file.string()}, {"read", file.string()}, {"perft", kQuick + " w - - 0 1", "2"},
          // The texts that only print: they exited 0 into a full disk.
          {"--help"}, {"--version"}, {"solve", "--help"}}) {
        const TRun run = Run(vArgs, "/dev/full");
        EXPECT_EQ(run.m_nExit, 1) << vArgs[0];
        EXPECT_NE(run.m_sErr.find("cannot write to the standard output"), std::string::npos) << run.m_sErr;
    }
}

// The keys line is the same at every thread count and in every run: the root's move order.
TEST_F(CliTest, KeysComeInOneOrder) {
    for (const char* szThreads : {"1", "2", "4", "8", "4", "2"}) {
        const TRun run = Run({"solve", "--fen", kTwoKeys + " w - - 0 1", "--mate", "2", "--all", "--threads", szThreads});
        EXPECT_TRUE(HasLine(run.m_sOut, "keys: d1h5 d1b3")) << szThreads << " threads:\n" << run.m_sOut;
    }
}

// A stop signal during a problem of a file ends the whole run: the problem reports stopped, one
// line counts the rest as not run and names the signal, the summary says stopped, and the
// process ends normally with exit 1.
TEST_F(CliTest, AStopSignalEndsTheWholeRun) {
    const fs::path file =
        Write("l.cp", "1 #2 { FEN: " + kQuick + " Answer: Qa7-f2 }\n2 #6 { FEN: " + kLong + " Answer: Qe1-b1 }\n3 #2 { FEN: " +
                          kQuick + " Answer: Qa7-f2 }\n");
    struct TRow {
        const char* m_szCommand;
        int m_nSignal;
        const char* m_szStopped;  // the line of the stopped problem
        const char* m_szNotRun;
        const char* m_szSummary;
    };
    // The problem in hand is not run to its end: not run, never a failure nor "not complete"
    // (solve once counted it as not complete or as not run, as the signal's moment fell).
    constexpr const char* kSolveSummary = "summary: 1 complete, 0 not complete, 0 not solved, 2 not run, 0 skipped for errors; run stopped";
    const TRow aRows[] = {
        {"solve", SIGINT, "status: stopped", "stopped (interrupted) before problem 3: 1 problem not run", kSolveSummary},
        {"solve", SIGTERM, "status: stopped", "stopped (terminated) before problem 3: 1 problem not run", kSolveSummary},
        {"solve", SIGHUP, "status: stopped", "stopped (hangup) before problem 3: 1 problem not run", kSolveSummary},
        {"regress", SIGINT, "problem 2: not run (stopped (interrupted) after ",
         "stopped (interrupted) before problem 3: 1 problem not run", "1 passed, 0 failed, 2 not run (stopped)"},
        {"regress", SIGTERM, "problem 2: not run (stopped (terminated) after ",
         "stopped (terminated) before problem 3: 1 problem not run", "1 passed, 0 failed, 2 not run (stopped)"},
    };
    for (const TRow& row : aRows) {
        // The plain search: the default road may finish problem 2 before the signal comes.
        const TRun run = Run({row.m_szCommand, file.string(), "--plain"}, {}, [&](pid_t pid, const fs::path& out) {
            // Problem 2 is under way once problem 1 is reported.
            ASSERT_TRUE(WaitForOutput(out, row.m_szCommand == std::string("solve") ? "#6  FEN" : "problem 1: passed"));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(pid, row.m_nSignal);
        });
        const std::string sName = std::string(row.m_szCommand) + " signal " + std::to_string(row.m_nSignal);
        EXPECT_EQ(run.m_nSignal, 0) << sName;
        EXPECT_EQ(run.m_nExit, 1) << sName << "\n" << run.m_sOut << run.m_sErr;
        EXPECT_NE(run.m_sOut.find(row.m_szStopped), std::string::npos) << sName << "\n" << run.m_sOut;
        EXPECT_TRUE(HasLine(run.m_sOut, row.m_szNotRun)) << sName << "\n" << run.m_sOut;
        EXPECT_NE(run.m_sOut.find(row.m_szSummary), std::string::npos) << sName << "\n" << run.m_sOut;
    }
}

// A best defence stopped in its search names what it had found by then as such: never
// "refutations: none", which reads as White mating after every reply, and no result.
TEST_F(CliTest, AStoppedBestDefenceGivesNoVerdict) {
    // Two bishops, Black to move, mated in 14: the search takes a minute on either road (the
    // tables, where a user's folders hold this ending's, would answer at once).
    const std::string kTwoBishops = "8/8/7B/6B1/8/5K2/2k5/8 b - - 0 1";
    for (const char* szRoad : {"default", "--plain"}) {
        std::vector<std::string> vArgs{"solve", "--fen", kTwoBishops, "--mate", "14", "--defence", "--tables", "off"};
        if (szRoad != std::string("default")) vArgs.push_back(szRoad);
        for (const int nDelayMs : {0, 1000}) {
            const TRun run = Run(vArgs, {}, [&](pid_t pid, const fs::path& out) {
                ASSERT_TRUE(WaitForOutput(out, "defence: #14"));
                std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
                ::kill(pid, SIGINT);
            });
            const std::string sName = std::string(szRoad) + " after " + std::to_string(nDelayMs) + " ms\n" + run.m_sOut;
            EXPECT_EQ(run.m_nExit, 1) << sName;
            EXPECT_TRUE(HasLine(run.m_sOut, "refutations found before the stop: none")) << sName;
            EXPECT_EQ(run.m_sOut.find("\nrefutations:"), std::string::npos) << sName;
            EXPECT_EQ(run.m_sOut.find("\nresult:"), std::string::npos) << sName;
            EXPECT_NE(run.m_sOut.find("\nstatus: stopped "), std::string::npos) << sName;
        }
    }
}

// A signal that arrives between problems, or after the last status line, is no death by signal:
// between problems it still ends the run; after the end the exit code stays that of the run.
TEST_F(CliTest, SignalsBetweenProblemsAndAfterTheEnd) {
    const fs::path file = Write("l.cp", "1 #2 { FEN: " + kQuick + " }\n2 #6 { FEN: " + kLong + " }\n");
    for (int i = 0; i < 5; ++i) {
        // The plain search: the default road solves problem 2 in a few hundredths of a second, which
        // a loaded machine may let pass before the signal comes.
        const TRun run = Run({"solve", file.string(), "--plain"}, {}, [&](pid_t pid, const fs::path& out) {
            ASSERT_TRUE(WaitForOutput(out, "status: complete"));
            ::kill(pid, SIGINT);
        });
        EXPECT_EQ(run.m_nSignal, 0);
        EXPECT_EQ(run.m_nExit, 1) << run.m_sOut;
        EXPECT_NE(run.m_sOut.find("; run stopped"), std::string::npos) << run.m_sOut;
    }
    for (int i = 0; i < 20; ++i) {
        const TRun run = Run({"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2"}, {}, [&](pid_t pid, const fs::path& out) {
            ASSERT_TRUE(WaitForOutput(out, "status: complete"));
            ::kill(pid, SIGINT);
        });
        EXPECT_EQ(run.m_nSignal, 0);
        EXPECT_EQ(run.m_nExit, 0) << run.m_sOut;
    }
}

// A register is written onto a new name or over a register file, never over any other file:
// the problem file of the run however it is named (./, a link, a hard link), a text file, an
// empty file, a folder, a pipe, a link to nothing. Each is refused by name before the solve or
// the copy starts (no problem announced, exit 1), and is left as it was.
TEST_F(CliTest, ARegisterIsWrittenOnlyOverARegisterFile) {
    const std::string sProblem = "UTF-8\n1 #2 { FEN: " + kQuick + " }\n";
    const fs::path problem = Write("w.cp", sProblem);
    const fs::path notes = Write("notes.txt", "the keys of my problems\n");
    const fs::path empty = Write("empty.tmpReg", "");
    const fs::path other = Write("other.cp", sProblem);
    fs::create_symlink(problem, m_dir / "link.cp");
    fs::create_hard_link(problem, m_dir / "hard.cp");
    fs::create_symlink(m_dir / "gone.tmpReg", m_dir / "dangling.tmpReg");
    fs::create_directory(m_dir / "folder");
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0644), 0);
    const std::string sDir = m_dir.string();
    // A register to copy, written onto a new name.
    const fs::path saved = m_dir / "saved.tmpReg";
    TRun first = Run({"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--register-save", saved.string()});
    ASSERT_EQ(first.m_nExit, 0) << first.m_sErr;
    ASSERT_TRUE(fs::is_regular_file(saved));

    const std::vector<std::string> vFromFile{"solve", problem.string(), "--problem", "1", "--register-save"};
    const std::vector<std::string> vFromFen{"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--register-save"};
    const std::vector<std::string> vCopy{"register", "save"};
    struct TRefusal {
        const char* m_szName;
        std::vector<std::string> m_vArgs;  // the target is added last, or after "register save"
        std::string m_sTarget;
        const char* m_szWhy;
    };
    const TRefusal aRefusals[] = {
        {"the problem file", vFromFile, problem.string(), "it is the problem file of this run"},
        {"the problem file through ./", vFromFile, sDir + "/./w.cp", "it is the problem file of this run"},
        {"a link to the problem file", vFromFile, sDir + "/link.cp", "it is the problem file of this run"},
        {"a hard link to the problem file", vFromFile, sDir + "/hard.cp", "it is the problem file of this run"},
        {"a link to the problem file, FEN run", vFromFen, sDir + "/link.cp", "it is not a register file"},
        {"a text file", vFromFen, notes.string(), "it is not a register file"},
        {"another problem file", vCopy, other.string(), "it is not a register file"},
        {"an empty file", vCopy, empty.string(), "it is empty, not a register file"},
        {"a folder", vFromFen, sDir + "/folder", "it is a folder, not a file"},
        {"a pipe", vFromFile, sDir + "/fifo", "it is a pipe (FIFO), not a regular file"},
        {"a link to nothing", vCopy, sDir + "/dangling.tmpReg", "it is a link to a file that does not exist"},
    };
    for (const TRefusal& c : aRefusals) {
        std::vector<std::string> vArgs = c.m_vArgs;
        vArgs.push_back(c.m_sTarget);
        if (vArgs[0] == "register") vArgs.insert(vArgs.end(), {"--from", saved.string()});
        const TRun run = Run(vArgs);
        EXPECT_EQ(run.m_nExit, 1) << c.m_szName << "\n" << run.m_sOut << run.m_sErr;
        EXPECT_NE(run.m_sErr.find("error: refused to write the register over " + c.m_sTarget + ": " + c.m_szWhy + "\n"),
                  std::string::npos)
            << c.m_szName << "\n" << run.m_sErr;
        EXPECT_EQ(run.m_sOut, "") << c.m_szName << ": the work started";
        EXPECT_EQ(Contents(problem), sProblem) << c.m_szName;
        EXPECT_EQ(Contents(other), sProblem) << c.m_szName;
        EXPECT_EQ(Contents(notes), "the keys of my problems\n") << c.m_szName;
        EXPECT_TRUE(fs::is_regular_file(problem) && !fs::is_symlink(problem)) << c.m_szName;
        EXPECT_TRUE(fs::is_symlink(m_dir / "link.cp") && fs::is_symlink(m_dir / "dangling.tmpReg")) << c.m_szName;
        EXPECT_EQ(fs::hard_link_count(problem), 2u) << c.m_szName;
        EXPECT_TRUE(fs::is_empty(empty) && fs::is_directory(m_dir / "folder") && fs::is_fifo(m_dir / "fifo"))
            << c.m_szName;
    }

    // A register file is written over, by a solve of a file and by a copy, and then loads.
    for (const std::vector<std::string>& vArgs :
         {std::vector<std::string>{"solve", problem.string(), "--problem", "1", "--register-save", saved.string()},
          {"register", "save", saved.string(), "--from", saved.string()}}) {
        const TRun run = Run(vArgs);
        EXPECT_EQ(run.m_nExit, 0) << vArgs[0] << "\n" << run.m_sOut << run.m_sErr;
        EXPECT_EQ(run.m_sErr.find("refused"), std::string::npos) << run.m_sErr;
        const TRun load = Run({"register", "load", saved.string()});
        EXPECT_EQ(load.m_nExit, 0) << load.m_sErr;
        EXPECT_TRUE(HasLine(load.m_sOut, "  check: matched")) << load.m_sOut;
    }
}

std::string Bytes(std::span<const std::uint8_t> sp) { return {reinterpret_cast<const char*>(sp.data()), sp.size()}; }
std::span<const std::uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A register of a checked file: the lead, the records, and the trailer with the CRC of all before.
std::string Checked(const std::string& sRecords) {
    std::string s(66, '\0');
    s += "TW" + sRecords + std::string("\xFF\xFF\xFF\xFF" "TWCRC64", 11) + std::string(1, '\0') + "\xFF\xFF\xFF\xFF";
    const std::uint64_t nCrc = Crc64(Span(s));
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>(nCrc >> (8 * i)));
    return s;
}

ino_t Inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The temporary files a writer makes beside its target: none may stay after a run.
std::vector<std::string> TemporaryFiles(const fs::path& dir) {
    std::vector<std::string> v;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().filename().string().starts_with(".")) v.push_back(entry.path().string());
    return v;
}

// A checked register of nResults no-mates of 3 plies, each a position of two kings and a man.
std::string ManyResults(std::size_t nResults) {
    std::string s("\xFF\xFF\xFF\xFF", 4);
    s += std::string(8, '\0');
    std::size_t n = 0;
    for (int k = 0; k < 64 && n < nResults; ++k)
        for (int K = 0; K < 64 && n < nResults; ++K)
            for (int q = 0; q < 64 && n < nResults; ++q) {
                if (k == K || q == k || q == K) continue;
                std::string item(68, '\0');
                item[2] = 3;
                item[std::size_t(4 + K)] = '\x41';
                item[std::size_t(4 + k)] = '\x81';
                item[std::size_t(4 + q)] = '\x50';
                s += item;
                ++n;
            }
    return Checked(s);
}

// A save that would leave a register file without results it holds leaves it as it was, says
// so and fails: a copy within a size that has no room for them. A save with room keeps them
// beside its own (a solve over the file); --cut and --register-cut let a save lose them. A load
// that cannot keep every result fails too.
TEST_F(CliTest, ARegisterFileIsCutOnlyWhenTheUserAsks) {
    const std::string sBig = ManyResults(20'000);
    const fs::path big = Write("big.tmpReg", sBig);
    // --mb bounds the whole file: its lead (68 bytes), its trailer (24) and a header (12) for each
    // group of lengths (3 plies and 1) come off the MiB before the records of 68 bytes.
    const std::uint64_t nFit = ((1u << 20) - 68 - 24 - 2 * 12) / 68;
    const TRun cut = Run({"register", "save", big.string(), "--from", big.string(), "--mb", "1"});
    EXPECT_EQ(cut.m_nExit, 1) << cut.m_sErr;
    EXPECT_NE(cut.m_sErr.find("error: " + big.string() + " was left as it was: it holds 20000 results and this save "
                              "would lose " + std::to_string(20'000 - nFit) + " of them (no room for them beside the "
                              "register's results) (--cut lets the copy lose them)"),
              std::string::npos)
        << cut.m_sErr;
    EXPECT_EQ(Contents(big), sBig);
    EXPECT_TRUE(TemporaryFiles(m_dir).empty());

    // A solve of another problem (a #2 that stores nothing) has room for them all: they are kept
    // beside its own.
    const TRun solve = Run({"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--register-save", big.string()});
    EXPECT_EQ(solve.m_nExit, 0) << solve.m_sOut << solve.m_sErr;
    EXPECT_NE(solve.m_sErr.find("register: " + big.string() + " keeps 20000 results it held, merged beside the "
                                "register's\n"),
              std::string::npos)
        << solve.m_sErr;
    const TRun kept = Run({"register", "load", big.string()});
    EXPECT_EQ(kept.m_nExit, 0) << kept.m_sErr;
    EXPECT_TRUE(HasLine(kept.m_sOut, "  results: 20000 (0 mate, 20000 no mate; under heuristics 0 mate, 0 no mate)"))
        << kept.m_sOut;

    // Asked for: written, and still said as a shortfall of the copy.
    Write("big.tmpReg", sBig);
    const TRun asked = Run({"register", "save", big.string(), "--from", big.string(), "--mb", "1", "--cut"});
    EXPECT_EQ(asked.m_nExit, 1) << asked.m_sErr;
    EXPECT_NE(asked.m_sErr.find("holds " + std::to_string(nFit) + " of the 20000 results"), std::string::npos)
        << asked.m_sErr;
    EXPECT_NE(asked.m_sErr.find("register: " + big.string() + " lost " + std::to_string(20'000 - nFit) +
                                " results it held (--cut)\n"),
              std::string::npos)
        << asked.m_sErr;
    const TRun load = Run({"register", "load", big.string()});
    EXPECT_EQ(load.m_nExit, 0) << load.m_sErr;
    EXPECT_TRUE(HasLine(load.m_sOut, "  results: " + std::to_string(nFit) + " (0 mate, " + std::to_string(nFit) +
                                         " no mate; under heuristics 0 mate, 0 no mate)"))
        << load.m_sOut;
    Write("big.tmpReg", sBig);
    const TRun solveAsked = Run({"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--register-save",
                                 big.string(), "--register-cut"});
    EXPECT_EQ(solveAsked.m_nExit, 0) << solveAsked.m_sOut << solveAsked.m_sErr;
    EXPECT_NE(Contents(big), sBig);
}

// The plain results of one problem and a default solve of another saved to the same file: the
// second save holds more results, nearly all under heuristics, which prove nothing of the
// first's. It keeps the first's results, each as it was, beside its own.
TEST_F(CliTest, ASaveOverARegisterFileKeepsTheResultsItHeld) {
    const fs::path file = m_dir / "F.tmpReg";
    const auto fnResults = [&](const std::string& sLine) {
        const TRun run = Run({"register", "load", file.string()});
        EXPECT_EQ(run.m_nExit, 0) << run.m_sErr;
        const std::size_t n = run.m_sOut.find(sLine);
        return n == std::string::npos ? std::string() : run.m_sOut.substr(n, run.m_sOut.find('\n', n) - n);
    };
    const TRun plain = Run({"solve", "--fen", "6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8 w - - 0 1", "--mate", "5", "--plain",
                            "--all", "--register-save", file.string()});
    ASSERT_EQ(plain.m_nExit, 0) << plain.m_sErr;
    EXPECT_EQ(fnResults("  results: "), "  results: 3844 (120 mate, 3743 no mate; under heuristics 0 mate, 0 no mate)");
    const TRun other = Run({"solve", "--fen", "8/6p1/1P6/pP2p3/P1B1p1p1/1NP1P1K1/kPp5/1bB2R2 w - - 0 1", "--mate", "5",
                            "--register-save", file.string()});
    EXPECT_EQ(other.m_nExit, 0) << other.m_sErr;
    EXPECT_NE(other.m_sErr.find("register: 4812 results written to " + file.string() + "\nregister: " + file.string() +
                                " keeps 3844 results it held, merged beside the register's\n"),
              std::string::npos)
        << other.m_sErr;
    EXPECT_EQ(fnResults("  results: "), "  results: 8656 (126 mate, 3745 no mate; under heuristics 26 mate, 4786 no mate)");
}

// A generation's lines come at most one a second, but the last share it says of each table is
// the whole table: a table made within a second once said "0.00% of positions decided" and
// nothing more, a longer one stopped at the share a second before its end (80.54%).
TEST_F(CliTest, AGenerationsLastShareOfEachTableIsTheWholeTable) {
    const TRun run = Run({"tables", "generate", "Q", "--dir", (m_dir / "tb").string(), "--threads", "2"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_sOut << run.m_sErr;
    std::string sLast;
    std::istringstream lines(run.m_sErr);
    for (std::string sLine; std::getline(lines, sLine);)
        if (sLine.starts_with("Q: ") && sLine.ends_with(" of positions decided")) sLast = sLine;
    EXPECT_TRUE(sLast.ends_with(": 100.00% of positions decided")) << run.m_sErr;
}

// A file is a register when it reads as one: the loader's rules on its first records (of what a
// packed file's first block unpacks to) and a checked file's framing, not its first bytes. So a
// table copy, text that opens like a packed file, a disk image of zeros and a file that opens
// with a header are refused, left as they were; a register of every form a writer makes or made
// (checked or not, packed or not, small or beyond what the check reads, with an old leading
// record of zeros) is written over, by a solve and by a copy.
TEST_F(CliTest, TheRegisterCheckReadsTheFileAsTheLoaderDoes) {
    const std::string sOlder = Contents(fs::path(TARNWICK_SOURCE_DIR) / "tests/data/registers/cp54.tmpReg");
    ASSERT_GT(sOlder.size(), 200000u);
    const TRun made = Run({"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--register-save", (m_dir / "q.tmpReg").string()});
    ASSERT_EQ(made.m_nExit, 0) << made.m_sErr;
    const std::string sSmall = Contents(m_dir / "q.tmpReg");
    const TRun tables = Run({"tables", "generate", "Q", "--dir", (m_dir / "tb").string(), "--threads", "2"});
    ASSERT_EQ(tables.m_nExit, 0) << tables.m_sOut << tables.m_sErr;
    const fs::path precalc = m_dir / "tb" / "Precalc" / "Q.precalc.lz4";
    ASSERT_TRUE(fs::is_regular_file(precalc));

    const auto Packed = [](const std::string& s, int nKind) {
        tables::TByteBuffer a;
        const bool bPacked = nKind == 0   ? tables::PackLZ4(Span(s), a)
                             : nKind == 1 ? tables::PackLZ4e(Span(s), a)
                                          : tables::PackLZ4Chunked(Span(s), a, 3);
        EXPECT_TRUE(bPacked);
        return Bytes(a);
    };
    std::string sHeaderThenText("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0", 12);
    sHeaderThenText += "My notes on the problems of the week, written by hand, long enough to fill a record.\n";
    struct TTarget {
        const char* m_szName;
        std::string m_sBytes;  // empty: the table copy
        bool m_bRegister;
    };
    const TTarget aTargets[] = {
        {"a table copy", "", false},
        {"text opening as a packed file", "LZ4 compressed archives are listed below, one a line\n", false},
        {"text opening as a chunked file", "lz4 is the codec these notes are about\n" + std::string(200, 'x'), false},
        {"68 zero bytes", std::string(68, '\0'), false},
        {"a disk image of zeros", std::string(1 << 20, '\0'), false},
        {"a header, then text", sHeaderThenText, false},
        {"zeros, then a header, then text", std::string(68, '\0') + sHeaderThenText, false},
        {"a packed text", Packed(std::string(100000, 'a') + "LZ4 ", 0), false},
        {"checked", sSmall, true},
        {"checked, beyond what is read", Checked(sOlder), true},
        {"unchecked (an older version's)", sOlder, true},
        {"unchecked, small", sOlder.substr(0, 24 + 68 * 10), true},
        {"an old leading record of zeros", std::string(68, '\0') + sOlder, true},
        {"packed, checked", Packed(sSmall, 0), true},
        {"packed, unchecked, beyond what is read", Packed(sOlder, 0), true},
        {"packed extended", Packed(Checked(sOlder), 1), true},
        {"packed in chunks", Packed(sOlder, 2), true},
        {"packed in chunks, checked", Packed(Checked(sOlder), 2), true},
    };
    const fs::path from = m_dir / "from.tmpReg";
    fs::copy_file(fs::path(TARNWICK_SOURCE_DIR) / "tests/data/registers/cp54.tmpReg", from);
    int nFile = 0;
    for (const TTarget& t : aTargets) {
        for (const bool bSolve : {true, false}) {
            fs::path target = m_dir / ("t" + std::to_string(++nFile) + ".tmpReg");
            if (t.m_sBytes.empty()) {
                target = precalc;
            } else {
                Write(target.filename().string(), t.m_sBytes);
                // The fixture is what it claims: the loader takes each register.
                if (bSolve && t.m_bRegister) {
                    EXPECT_EQ(Run({"register", "load", target.string()}).m_nExit, 0) << t.m_szName;
                }
            }
            const std::string sBefore = Contents(target);
            const ino_t nInode = Inode(target);
            // The cut is asked for: what is judged here is which files are registers.
            const std::vector<std::string> vArgs =
                bSolve ? std::vector<std::string>{"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--register-save",
                                                  target.string(), "--register-cut"}
                       : std::vector<std::string>{"register", "save", target.string(), "--from", from.string(), "--cut"};
            const TRun run = Run(vArgs);
            const std::string sWhat = std::string(t.m_szName) + (bSolve ? ", solve" : ", register save");
            if (t.m_bRegister) {
                EXPECT_EQ(run.m_nExit, 0) << sWhat << "\n" << run.m_sErr;
                EXPECT_NE(Inode(target), nInode) << sWhat << ": not replaced";
                EXPECT_EQ(Run({"register", "load", target.string()}).m_nExit, 0) << sWhat;
            } else {
                EXPECT_EQ(run.m_nExit, 1) << sWhat << "\n" << run.m_sOut << run.m_sErr;
                EXPECT_EQ(run.m_sErr, "error: refused to write the register over " + target.string() +
                                          ": it is not a register file\n")
                    << sWhat;
                EXPECT_EQ(run.m_sOut, "") << sWhat << ": the work started";
                EXPECT_EQ(Contents(target), sBefore) << sWhat;
                EXPECT_EQ(Inode(target), nInode) << sWhat;
            }
        }
    }
    const TRun verify = Run({"tables", "verify", "Q", "--dir", (m_dir / "tb").string()});
    EXPECT_EQ(verify.m_nExit, 0) << verify.m_sOut << verify.m_sErr;
    EXPECT_EQ(TemporaryFiles(m_dir), std::vector<std::string>{});
}

// A register file that cannot be written is said before the solve, which then never starts (a
// long problem: the plain search would take a minute): a missing folder, a path under a file or ending
// in a slash, a read-only register, a folder without write permission. Nothing is left behind.
TEST_F(CliTest, AnUnwritableRegisterFileIsRefusedBeforeTheSolve) {
    const std::string sRegister = Contents(fs::path(TARNWICK_SOURCE_DIR) / "tests/data/registers/cp54.tmpReg");
    Write("notes.txt", "notes\n");
    Write("r.tmpReg", sRegister);
    const fs::path readOnly = Write("ro.tmpReg", sRegister);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(m_dir / "closed");
    fs::permissions(m_dir / "closed", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string sDir = m_dir.string();
    struct TRow {
        std::string m_sTarget;
        const char* m_szWhy;
    };
    std::vector<TRow> vRows = {
        {sDir + "/no-such-folder/r.tmpReg", "No such file or directory"},
        {sDir + "/notes.txt/r.tmpReg", "Not a directory"},
        {sDir + "/new.tmpReg/", "the name ends in a slash: a folder, not a file"},
        {sDir + "/r.tmpReg/", "the name ends in a slash: a folder, not a file"},
        {readOnly.string(), "it is read-only"},
    };
    // The permission bits do not bind root: its folder is always writable.
    if (::geteuid() != 0) vRows.push_back({sDir + "/closed/r.tmpReg", "Permission denied"});
    for (const TRow& row : vRows) {
        for (const bool bSolve : {true, false}) {
            const std::vector<std::string> vArgs =
                bSolve ? std::vector<std::string>{"solve", "--fen", kLong + " w - - 0 1", "--mate", "6", "--plain",
                                                  "--register-save", row.m_sTarget}
                       : std::vector<std::string>{"register", "save", row.m_sTarget, "--from", sDir + "/r.tmpReg"};
            const TRun run = Run(vArgs);
            EXPECT_EQ(run.m_nExit, 1) << row.m_sTarget << "\n" << run.m_sOut << run.m_sErr;
            EXPECT_EQ(run.m_sErr, "error: cannot write the register file " + row.m_sTarget + " (" + row.m_szWhy + ")\n")
                << row.m_sTarget;
            EXPECT_EQ(run.m_sOut, "") << row.m_sTarget << ": the work started";
        }
    }
    EXPECT_EQ(Contents(readOnly), sRegister);
    EXPECT_EQ(Contents(m_dir / "r.tmpReg"), sRegister);
    EXPECT_FALSE(fs::exists(m_dir / "new.tmpReg"));
    EXPECT_EQ(TemporaryFiles(m_dir), std::vector<std::string>{});
    fs::permissions(m_dir / "closed", fs::perms::owner_all);
}

// The register goes over no file but a register: a problem file moved onto the name during the
// solve, or put where there was none, stays as it is and the refusal says why. A register put
// there meanwhile (a solve beside this one saved first) is merged with: its results stay beside
// the solve's (such a save was once refused, the solve's results lost). No temporary file is left.
TEST_F(CliTest, AFileMovedOntoTheTargetDuringTheSolveStaysOrIsMergedWith) {
    const std::string sRegister = Contents(fs::path(TARNWICK_SOURCE_DIR) / "tests/data/registers/cp54.tmpReg");
    const std::string sProblem = "UTF-8\n1 #2 { FEN: " + kQuick + " }\n";
    const fs::path target = m_dir / "r.tmpReg";
    const auto fnResults = [&] {
        const TRun load = Run({"register", "load", target.string()});
        const std::size_t n = load.m_sOut.find("  results: ");
        return n == std::string::npos ? -1LL : std::stoll(load.m_sOut.substr(n + 11));
    };
    Write("moved.tmpReg", Checked(sRegister));
    fs::rename(m_dir / "moved.tmpReg", target);
    const long long nMovedIn = fnResults();
    ASSERT_GT(nMovedIn, 0);
    struct TRow {
        const char* m_szName;
        bool m_bTargetBefore;
        bool m_bRegisterMovedIn;
    };
    const TRow aRows[] = {
        {"a problem file over the register", true, false},
        {"a problem file on the free name", false, false},
        {"another register over the register", true, true},
        {"a register on the free name", false, true},
    };
    for (const TRow& row : aRows) {
        fs::remove(target);
        if (row.m_bTargetBefore) Write("r.tmpReg", sRegister);
        const std::string sMovedIn = row.m_bRegisterMovedIn ? Checked(sRegister) : sProblem;
        const TRun run = Run({"solve", "--fen", kLong + " w - - 0 1", "--mate", "6", "--plain", "--register-save", target.string()},
                             {}, [&](pid_t pid, const fs::path& out) {
                                 ASSERT_TRUE(WaitForOutput(out, "problem: #6"));
                                 Write("moved.tmp", sMovedIn);
                                 fs::rename(m_dir / "moved.tmp", target);
                                 ::kill(pid, SIGINT);
                             });
        EXPECT_EQ(run.m_nExit, 1) << row.m_szName << "\n" << run.m_sOut << run.m_sErr;
        EXPECT_NE(run.m_sOut.find("\nstatus: stopped "), std::string::npos) << row.m_szName << "\n" << run.m_sOut;
        if (row.m_bRegisterMovedIn) {
            EXPECT_EQ(run.m_sErr.find("error"), std::string::npos) << row.m_szName << "\n" << run.m_sErr;
            EXPECT_NE(run.m_sErr.find("results written to " + target.string() + "\n"), std::string::npos)
                << row.m_szName << "\n" << run.m_sErr;
            EXPECT_GE(fnResults(), nMovedIn) << row.m_szName;
        } else {
            EXPECT_NE(run.m_sErr.find("error: refused to write the register over " + target.string() +
                                      ": it is not a register file\n"),
                      std::string::npos)
                << row.m_szName << "\n" << run.m_sErr;
            EXPECT_EQ(Contents(target), sMovedIn) << row.m_szName;
        }
        EXPECT_EQ(TemporaryFiles(m_dir), std::vector<std::string>{}) << row.m_szName;
    }
}

// A link to a register writes the register it names, in its own folder; the link stays a link.
TEST_F(CliTest, ALinkToARegisterWritesTheRegisterItNames) {
    const std::string sOlder = Contents(fs::path(TARNWICK_SOURCE_DIR) / "tests/data/registers/cp54.tmpReg");
    fs::create_directory(m_dir / "elsewhere");
    const fs::path real = Write("elsewhere/real.tmpReg", sOlder);
    const fs::path link = m_dir / "link.tmpReg";
    fs::create_symlink("elsewhere/real.tmpReg", link);
    const fs::path from = Write("from.tmpReg", sOlder);
    for (const bool bSolve : {true, false}) {
        const std::vector<std::string> vArgs =
            bSolve ? std::vector<std::string>{"solve", "--fen", kQuick + " w K - 0 1", "--mate", "2", "--register-save",
                                              link.string(), "--register-cut"}
                   : std::vector<std::string>{"register", "save", link.string(), "--from", from.string()};
        Write("elsewhere/real.tmpReg", sOlder);
        const TRun run = Run(vArgs);
        EXPECT_EQ(run.m_nExit, 0) << vArgs[0] << "\n" << run.m_sErr;
        EXPECT_TRUE(fs::is_symlink(link)) << vArgs[0];
        EXPECT_EQ(fs::read_symlink(link), "elsewhere/real.tmpReg") << vArgs[0];
        const TRun load = Run({"register", "load", real.string()});
        EXPECT_EQ(load.m_nExit, 0) << load.m_sErr;
        // The copy of an unchecked file is unchecked, and so is the solve's register (a #2 that
        // stores nothing), which keeps the file's results beside its own.
        EXPECT_TRUE(HasLine(load.m_sOut, "  check: none (written by an older version)")) << load.m_sOut;
        EXPECT_TRUE(HasLine(load.m_sOut, "  results: 4750 (231 mate, 4521 no mate; under heuristics 0 mate, 0 no mate)"))
            << load.m_sOut;
        EXPECT_EQ(TemporaryFiles(m_dir), std::vector<std::string>{}) << vArgs[0];
    }
}

// About 40 MB of distinct results, no mate in 1 ply each, as an older version wrote them (no
// check): a copy of a second or more.
std::string ManyNoMateRecords() {
    std::string sBig("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0", 12);
    std::mt19937_64 rng(80);
    static constexpr char aMen[] = {'\x44', '\x48', '\x4C', '\x50', '\x84', '\x88', '\x8C', '\x90'};
    while (sBig.size() < (std::size_t{40} << 20)) {
        char aItem[68] = {0, 0, 1, 0};
        char* pBoard = aItem + 4;
        const auto nWhite = rng() % 64;
        pBoard[nWhite] = '\x41';
        const auto nBlack = (nWhite + 1 + rng() % 63) % 64;
        pBoard[nBlack] = '\x81';
        for (int i = 0; i < 4; ++i)
            if (const auto sq = rng() % 64; pBoard[sq] == 0) pBoard[sq] = aMen[rng() % 8];
        sBig.append(aItem, sizeof aItem);
    }
    return sBig;
}

// register save stops as a solve does: on SIGINT or SIGTERM, while it reads its input or writes
// its copy, it says so and exits 1; the target keeps its old contents and no temporary file stays.
// The delays after the handlers are set, shares of a whole copy, reach the read, the parse, the
// storing and the write.
TEST_F(CliTest, AStopSignalEndsARegisterCopy) {
    const fs::path from = Write("big.tmpReg", ManyNoMateRecords());
    const std::string sOld = Contents(fs::path(TARNWICK_SOURCE_DIR) / "tests/data/registers/cp54.tmpReg");
    const fs::path target = Write("target.tmpReg", sOld);
    // The handlers are set (the signal is caught, not fatal) before the signal is sent.
    const auto HandlersSet = [](pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string s; std::getline(in, s);)
            if (s.starts_with("SigCgt:")) return (std::stoull(s.substr(7), nullptr, 16) & (1u << (SIGTERM - 1))) != 0;
        return false;
    };
    // The delays are shares of one whole copy on this machine: fixed ones let a quick machine
    // finish the copy before the later signals.
    // The quicker of two copies: the first reads IN from a cold cache, and a busy machine slows
    // either.
    long long nCopyMs = 0;
    for (int i = 0; i < 2; ++i) {
        const auto tStart = std::chrono::steady_clock::now();
        ASSERT_EQ(Run({"register", "save", target.string(), "--from", from.string()}).m_nExit, 0);
        const long long nMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tStart).count();
        nCopyMs = i == 0 ? nMs : std::min(nCopyMs, nMs);
        Write("target.tmpReg", sOld);
    }
    for (const int nPercent : {0, 2, 10, 25, 45, 70}) {
        const int nDelayMs = int(nCopyMs * nPercent / 100);
        for (const int nSignal : {SIGINT, SIGTERM}) {
            const TRun run = Run({"register", "save", target.string(), "--from", from.string()}, {}, [&](pid_t pid, const fs::path&) {
                const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!HandlersSet(pid) && std::chrono::steady_clock::now() < tEnd)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
                ::kill(pid, nSignal);
            });
            const std::string sWhen = std::to_string(nDelayMs) + " ms of " + std::to_string(nCopyMs) + ", signal " +
                                      std::to_string(nSignal);
            EXPECT_EQ(run.m_nSignal, 0) << sWhen;
            // A later signal may come after a copy that ran quicker than the one timed (the load
            // of the machine moves every share): a whole copy, said as such, is no stop to check.
            // The signal sent at once always finds the copy running.
            if (nPercent > 0 && run.m_nExit == 0 && Contents(target) != sOld) {
                EXPECT_EQ(Run({"register", "load", target.string()}).m_nExit, 0) << sWhen;
                Write("target.tmpReg", sOld);
                continue;
            }
            EXPECT_EQ(run.m_nExit, 1) << sWhen << "\n" << run.m_sOut << run.m_sErr;
            // The stop names what it ended: the read of IN or the write of OUT; IN is never refused for it.
            const std::string sStopped = nSignal == SIGINT ? "stopped (interrupted) while " : "stopped (terminated) while ";
            EXPECT_TRUE(HasLine(run.m_sOut, sStopped + "loading " + from.string()) ||
                        HasLine(run.m_sOut, sStopped + "writing " + target.string()) ||
                        HasLine(run.m_sOut, sStopped + "reading " + target.string() + " back"))
                << sWhen << "\n" << run.m_sOut;
            EXPECT_EQ(run.m_sErr.find("refused"), std::string::npos) << sWhen << "\n" << run.m_sErr;
            // Late, the signal may find the copy written and being read back: the run says so.
            if (run.m_sErr.find("note: " + target.string() + " was written; it was not read back\n") != std::string::npos) {
                EXPECT_EQ(Run({"register", "load", target.string()}).m_nExit, 0) << sWhen;
                Write("target.tmpReg", sOld);
            }
            EXPECT_EQ(Contents(target), sOld) << sWhen;
            EXPECT_EQ(TemporaryFiles(m_dir), std::vector<std::string>{}) << sWhen;
        }
    }
}

// A stop signal while a solve's register is written (the solve done, its key proved) ends the
// write: the status line says the solve was complete and why the command fails all the same, the
// stop line after it names the first signal (one more during the write does not rename it), exit
// 1, the register file keeps its bytes and no temporary file stays. The signal that stops a solve
// comes before the write: what the stopped solve found is written.
// Whether signal nSignal waits, not yet taken, for process pid (or any of its threads).
bool SignalPending(pid_t pid, int nSignal) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string sLine;
    while (std::getline(in, sLine))
        if (sLine.rfind("ShdPnd:", 0) == 0 || sLine.rfind("SigPnd:", 0) == 0) {
            const unsigned long long uMask = std::stoull(sLine.substr(7), nullptr, 16);
            if ((uMask >> (nSignal - 1)) & 1u) return true;
        }
    return false;
}

TEST_F(CliTest, AStopSignalWhileASolvesRegisterIsWrittenEndsTheWrite) {
    const fs::path from = Write("big.tmpReg", ManyNoMateRecords());
    const std::string sOld = Contents(fs::path(TARNWICK_SOURCE_DIR) / "tests/data/registers/cp54.tmpReg");
    const fs::path target = Write("target.tmpReg", sOld);
    const std::string sPart = "." + target.filename().string() + ".tarnwick-part.";
    // The write has begun once its temporary file (made before the solve) holds a byte.
    const auto Writing = [&] {
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            std::error_code ec;
            if (entry.path().filename().string().starts_with(sPart) && fs::file_size(entry.path(), ec) > 0 && !ec)
                return true;
        }
        return false;
    };
    struct TRow {
        int m_nFirst, m_nSecond;
        const char* m_pName;
    };
    for (const TRow& row : {TRow{SIGINT, SIGTERM, "interrupted"}, TRow{SIGTERM, SIGINT, "terminated"},
                            TRow{SIGHUP, 0, "hangup"}}) {
        SCOPED_TRACE(row.m_pName);
        bool bSent = false;
        const TRun run = Run({"solve", "--fen", "k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", "--mate", "5", "--register-load",
                              from.string(), "--register-save", target.string()},
                             {}, [&](pid_t pid, const fs::path&) {
                                 const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                                 while (!Writing() && ::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < tEnd)
                                     std::this_thread::sleep_for(std::chrono::microseconds(500));
                                 if (!Writing()) return;
                                 bSent = ::kill(pid, row.m_nFirst) == 0;
                                 // The second comes once the first has been taken: on a loaded
                                 // machine both could wait together, and the order they are then
                                 // taken in is not the order they were sent in.
                                 for (int i = 0; i < 2000 && SignalPending(pid, row.m_nFirst); ++i)
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                 if (row.m_nSecond != 0) ::kill(pid, row.m_nSecond);
                             });
        ASSERT_TRUE(bSent) << "the write was never seen under way\n" << run.m_sOut << run.m_sErr;
        EXPECT_EQ(run.m_nExit, 1) << run.m_sOut << run.m_sErr;
        EXPECT_TRUE(HasLine(run.m_sOut, "keys: c6c7")) << run.m_sOut;
        EXPECT_NE(run.m_sOut.find("\nstatus: complete "), std::string::npos) << run.m_sOut;
        EXPECT_NE(run.m_sOut.find("(" + target.string() + " was left as it was: its writing was stopped)\n"),
                  std::string::npos)
            << run.m_sOut;
        EXPECT_TRUE(HasLine(run.m_sOut, std::string("stopped (") + row.m_pName + ") while writing " + target.string()))
            << run.m_sOut;
        EXPECT_EQ(run.m_sErr.find("error:"), std::string::npos) << run.m_sErr;
        EXPECT_EQ(Contents(target), sOld);
        EXPECT_EQ(TemporaryFiles(m_dir), std::vector<std::string>{});
    }
    // Stopped while it searches, a solve writes its register all the same.
    fs::remove(target);
    const TRun stopped = Run({"solve", "--fen", kLong + " w - - 0 1", "--mate", "6", "--plain", "--register-save",
                              target.string()},
                             {}, [&](pid_t pid, const fs::path& out) {
                                 ASSERT_TRUE(WaitForOutput(out, "problem: #6"));
                                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                 ::kill(pid, SIGINT);
                             });
    EXPECT_EQ(stopped.m_nExit, 1);
    EXPECT_NE(stopped.m_sOut.find("\nstatus: stopped "), std::string::npos) << stopped.m_sOut;
    EXPECT_EQ(stopped.m_sOut.find("while writing"), std::string::npos) << stopped.m_sOut;
    EXPECT_NE(stopped.m_sErr.find(" results written to " + target.string() + "\n"), std::string::npos) << stopped.m_sErr;
    EXPECT_EQ(Run({"register", "load", target.string()}).m_nExit, 0);
}

// Problems read for a long run hold no engine memory until they are solved.
TEST(CliLeanRead, ProblemsHoldEngineMemoryOnlyWhileSolved) {
    InstallSearchEngine();
    TProblemMap map;
    TProblemReadReport report;
    report.m_bLean = true;
    ReadProblemText("1 #2 { FEN: " + kQuick + " }\n2 #2 { FEN: " + kTwoKeys + " }\n", map, false, &report);
    ASSERT_EQ(map.size(), 2u);
    for (const auto& [nId, p] : map) {
        EXPECT_EQ(p->GetPosition()->m_pSearchData, nullptr) << nId;
        EXPECT_EQ(p->GetTempRegister(), nullptr) << nId;
    }
    TChessProblem& problem = *map.at(2);
    problem.AttachEngineData();
    ASSERT_NE(problem.GetPosition()->m_pSearchData, nullptr);
    ASSERT_NE(problem.GetTempRegister(), nullptr);
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(outcome.m_vKeys.size(), 2u);
    problem.ReleaseEngineData();
    EXPECT_EQ(problem.GetPosition()->m_pSearchData, nullptr);
    EXPECT_EQ(problem.GetTempRegister(), nullptr);
    // Given back, the data serves another run as well as the first.
    problem.AttachEngineData();
    EXPECT_EQ(SolveProblem(problem, TSolveRequest{}).m_vKeys.size(), 2u);
}

}  // namespace
}  // namespace tarnwick
