// The moves log of a run in one thread and in four: every first move's search is written, one
// file per thread, and what is written matches the golden files (line for line in one thread;
// in four, each first move with the answer written for it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "problem/options.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> v;
    std::ifstream in(path);
    for (std::string s; std::getline(in, s);) v.push_back(s);
    return v;
}

// A fresh temporary working directory (the log goes there) with LogMoves on; both put back after.
class TLogDirectory {
public:
    explicit TLogDirectory(const std::string& sName) : m_old(fs::current_path()) {
        m_dir = fs::temp_directory_path() / ("tarnwick_" + sName + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        fs::current_path(m_dir);
        m_bOldLog = Options().m_bLogMoves;
        Options().m_bLogMoves = true;
    }
    ~TLogDirectory() {
        Options().m_bLogMoves = m_bOldLog;
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    TLogDirectory(const TLogDirectory&) = delete;
    TLogDirectory& operator=(const TLogDirectory&) = delete;
    const fs::path& Dir() const { return m_dir; }

private:
    fs::path m_old, m_dir;
    bool m_bOldLog = false;
};

// The log cut into the searches of the first moves: a block starts at a first move's line (one
// tab, then the move number 1) and holds every deeper line after it.
std::vector<std::string> FirstMoveBlocks(const std::vector<std::string>& aLines) {
    std::vector<std::string> aBlocks;
    for (const std::string& s : aLines) {
        if (s.rfind("\t1.", 0) == 0) aBlocks.emplace_back();
        if (!aBlocks.empty()) aBlocks.back() += s + '\n';
    }
    return aBlocks;
}

void ExpectGolden(const std::vector<std::string>& got, const std::string& sGolden) {
    const fs::path golden = fs::path(TARNWICK_SOURCE_DIR) / "tests/engine/threads/data" / sGolden;
    const std::vector<std::string> want = ReadLines(golden);
    if (want.empty()) {
        std::ofstream out(fs::temp_directory_path() / sGolden);
        for (const std::string& s : got) out << s << '\n';
    }
    ASSERT_FALSE(want.empty()) << "no golden file " << golden;
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) ASSERT_EQ(got[i], want[i]) << sGolden << " line " << i + 1;
    EXPECT_EQ(got.size(), want.size()) << sGolden;
}

TEST(MovesLogThreads, EveryThreadCountWritesTheSearchOfEveryFirstMove) {
    InstallSearchEngine();
    // Every worker starts at once: the head start of short problems would leave one alone.
    const std::uint32_t nSavedHeadStart = ShortRunHeadStartMs.exchange(0);
    struct TRestore {
        std::uint32_t m_n;
        ~TRestore() { ShortRunHeadStartMs.store(m_n); }
    } restore{nSavedHeadStart};
    // A mate in 3 (1.Qe7!) with castling rights in the tree.
    const char* const szFen = "5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1";
    // On a loaded machine the first worker may settle every first move of so small a problem
    // before another gets a processor: such a run is solved again, a few times at most.
    constexpr int kTries = 20;
    for (int nThreads : {1, 4}) {
        for (int nTry = 0; nTry < kTries; ++nTry) {
            TLogDirectory dir("moves_log_threads" + std::to_string(nThreads));
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, szFen, 3, sError)) << sError;
            problem.m_nId = 12;
            TSolveRequest request;
            request.m_bAllSolutions = true;
            request.m_nThreads = nThreads;
            const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
            ASSERT_EQ(outcome.m_vKeys.size(), 1u);

            // One file per thread that searched, named by its number, each opened by the separator.
            std::vector<std::string> aAllLines, aBlocks;
            int nFiles = 0;
            for (int t = 0; t < 64; ++t) {
                const fs::path log = dir.Dir() / ("MovesLogger_problem12_thread" + std::to_string(t) + ".log");
                if (!fs::exists(log)) continue;
                ++nFiles;
                const std::vector<std::string> aLines = ReadLines(log);
                ASSERT_FALSE(aLines.empty()) << log;
                EXPECT_EQ(aLines.front(), "----------------------------------------------------") << log;
                aAllLines.insert(aAllLines.end(), aLines.begin(), aLines.end());
                for (std::string& b : FirstMoveBlocks(aLines)) aBlocks.push_back(std::move(b));
            }
            if (nThreads > 1 && nFiles < 2 && nTry + 1 < kTries) continue;
            std::size_t nEntries = 0;
            for (const auto& e : fs::directory_iterator(dir.Dir())) nEntries += e.is_regular_file() ? 1 : 0;
            EXPECT_EQ(std::size_t(nFiles), nEntries) << "a log file under another name";
            if (nThreads == 1) {
                ASSERT_EQ(nFiles, 1);
                ExpectGolden(aAllLines, "moves_log_mate3_one_thread.golden");
            } else {
                EXPECT_GE(nFiles, 2) << "the work was not shared";
                // Which worker takes which first move changes from run to run, and with it the
                // order in which each worker tries the replies below; the first moves and the answer
                // written for each do not. Each block: its first line and its last, in sorted order.
                std::vector<std::string> aSorted;
                for (const std::string& b : aBlocks) {
                    const std::size_t nFirstEnd = b.find('\n');
                    const std::size_t nLastStart = b.rfind('\n', b.size() - 2) + 1;
                    aSorted.push_back(b.substr(0, nFirstEnd) + "  =>" + b.substr(nLastStart, b.size() - 1 - nLastStart));
                }
                std::sort(aSorted.begin(), aSorted.end());
                ExpectGolden(aSorted, "moves_log_mate3_four_threads.golden");
            }
            break;
        }
    }
}

}  // namespace
}  // namespace tarnwick
