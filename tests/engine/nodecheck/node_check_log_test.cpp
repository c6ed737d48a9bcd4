// The moves log of a Black node the node check made doubtful: the logging search asks the
// recording form through the reply scorer, and the "doubtful" line names the reason, a heuristic
// by its name and a material rule by its code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/types.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

// The log goes to the working directory: a fresh temporary one for the test.
class TLogDirectory {
public:
    TLogDirectory() : m_old(std::filesystem::current_path()) {
        m_dir = std::filesystem::temp_directory_path() / ("tarnwick_node_check_log_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
    }
    ~TLogDirectory() {
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }
    TLogDirectory(const TLogDirectory&) = delete;
    TLogDirectory& operator=(const TLogDirectory&) = delete;

private:
    std::filesystem::path m_old, m_dir;
};

std::vector<std::string> ReadLines(const std::string& sPath) {
    std::vector<std::string> v;
    std::ifstream in(sPath);
    for (std::string s; std::getline(in, s);) v.push_back(s);
    return v;
}

TEST(NodeCheckMovesLog, DoubtfulLineNamesTheReason) {
    InstallSearchEngine();
    InstallReplyScorers();
    // The node check is reached through the reply scorers, which are off by default.
    struct TScorersOn {
        TScorersOn() { SetBlackReplyScorersEnabled(true); }
        ~TScorersOn() { SetBlackReplyScorersEnabled(kBlackReplyScorersDefault); }
    } scorersOn;

    struct TRow {
        const char* szWhat;
        const char* szFen;
        int nFrom, nTo;  // White's move to the Black node
        std::uint32_t uHeur;
        const char* szLast;  // the node's last log line (its result, at the depth of White's move)
    } const kRows[] = {
        {"every reply leaves a rook against a far lone king", "8/8/8/4k3/8/8/8/K6R w - - 0 1", 7, 15,
         SH_FINDFORCEDMATE, "\t1.doubtful/impossible (-2)"},
        {"the Black rook runs down the key file", "3r2k1/8/8/8/7P/8/8/KQ6 w - - 0 1", 31, 39, SH_KEYLINE,
         "\t1.doubtful (SH_KEYLINE)"},
    };
    for (const TRow& row : kRows) {
        TLogDirectory dir;
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.szFen, 3, sError)) << sError;
        problem.m_nId = 23;
        problem.m_nKeyLineFile = 3;  // the d-file
        TChessboard& root = *problem.GetPosition();
        TSearchThreadData& data = *root.m_pSearchData;
        data.m_State.Reset(true);
        TSearchStatePlain& td = data.m_State.m_Plain;
        td.m_pRootNode = &root;
        td.m_nThreadNumber = 1;
        TChessboard& black = PrepareChild(root);
        TMove m = MakeMove(row.nFrom, row.nTo);
        ASSERT_TRUE(MakeWhiteMove(black, m)) << row.szWhat;
        black.m_ucSearchType = 1;
        black.Heur = row.uHeur;
        black.HeurParams = ComputeHeurParams(black);
        td.m_nDoubtfulReason = 0;
        OpenMovesLogger(data);
        const TSearchResult r = FindMateBlackReplies<true, 0>(black);
        CloseMovesLogger(data);
        EXPECT_EQ(r, RESULT_DOUBTFUL) << row.szWhat << ": doubtful, never no mate";
        EXPECT_EQ(td.m_nSpecialHeuristicsCheckNesting, 0) << row.szWhat;
        const std::vector<std::string> lines = ReadLines(MovesLogFileName(problem.m_nId, td.m_nThreadNumber));
        ASSERT_FALSE(lines.empty()) << row.szWhat;
        EXPECT_EQ(lines.back(), row.szLast) << row.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
