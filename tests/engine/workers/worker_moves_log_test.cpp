// The moves log of the worker loops: a three-mover's log checked line for line against its
// golden file, with the twin without the log answering alike and writing nothing; the doubtful
// records of a worker node below the root (empty list, exhausted list) and their silence at the
// root; and no line at all from the queen-capture try of the high pass levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/state/heur_params.h"
#include "engine/search/run/moves_logger.h"
#include "engine/threads/level_threads.h"
#include "engine/workers/worker_loop.h"
#include "problem/options.h"
#include "tests/support/fen_root.h"
#include "tests/support/moves_log_directory.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using TLogDirectory = test::TMovesLogDirectory;

[[nodiscard]] TWorkerLoopFn WorkerInstance(const TWorkerTuple& t) {
    for (const TWorkerLoopRow& row : WorkerLoopInstances())
        if (row.m_tuple == t) return row.m_fn;
    return nullptr;
}

[[nodiscard]] TMove Uci(const std::string& s) {
    return MakeMove((s[0] - 'a') + 8 * (s[1] - '1'), (s[2] - 'a') + 8 * (s[3] - '1'));
}

// A root set up for a forced-mate pass of the given level.
struct TPassRoot : TFenRoot {
    TPassRoot(const std::string& sFen, int nMoves, std::uint8_t ucPass) : TFenRoot(sFen, nMoves) {
        StartSearch(1);
        Td().FFMPassLevel = ucPass;
        m_pNode->Heur = SH_FINDFORCEDMATE;
        m_pNode->HeurParams = ComputeHeurParams(*m_pNode);
    }
    TSearchStatePlain& Td() { return ThreadState(*m_pNode); }
    TSearchResult Run(TChessboard& node, TWorkerLoopFn fn, const TMove& first) {
        Td().m_FFMFirstMove = first;
        Td().m_ucMoveHandOverMode = 0;
        return fn(node, 32767);
    }
};

[[nodiscard]] std::vector<std::string> ReadGolden(const char* szName) {
    std::vector<std::string> v;
    std::ifstream in(fs::path(TARNWICK_SOURCE_DIR) / "tests/engine/workers/data" / szName);
    for (std::string s; std::getline(in, s);) v.push_back(s);
    return v;
}

// King, bishop and pawn against king, mate in three: a first move that fails (its replies and
// the level searches' lines under them, and no doubtful line at the root) and the key (its
// reply, the level search's mate under it and the loop's own mate line).
TEST(WorkerMovesLog, ThreeMoverMatchesItsGoldenFileAndTheTwinAnswersAlike) {
    RegisterFindMateLevelInstances();
    const std::vector<std::string> want = ReadGolden("worker_moves_log_3.txt");
    TSearchResult aResults[2][2] = {};
    std::vector<std::string> aLines[2];
    for (std::uint8_t l : {std::uint8_t(1), std::uint8_t(0)}) {
        TLogDirectory dir("worker_log");
        {
            TPassRoot root("k7/2K5/4P3/8/2B5/8/8/8 w - - 0 1", 3, 9);
            const TWorkerLoopFn fn = WorkerInstance(TWorkerTuple{9, -1, l, 11});
            ASSERT_NE(fn, nullptr);
            aResults[l][0] = root.Run(*root.m_pNode, fn, Uci("c4d5"));
            aResults[l][1] = root.Run(*root.m_pNode, fn, Uci("c7b6"));
            EXPECT_EQ(root.m_pNode->Heur, SH_FINDFORCEDMATE);
            CloseMovesLogger(*root.m_pNode->m_pSearchData);
        }
        aLines[l] = dir.Lines();
    }
    EXPECT_EQ(aResults[1][0], RESULT_NO_MATE);
    EXPECT_EQ(aResults[1][1], RESULT_MATE);
    EXPECT_EQ(aResults[0][0], aResults[1][0]);
    EXPECT_EQ(aResults[0][1], aResults[1][1]);
    EXPECT_TRUE(aLines[0].empty()) << aLines[0].size() << " lines without the log";
    if (want.empty()) {
        std::ofstream out(fs::temp_directory_path() / "worker_moves_log_3.txt");
        for (const std::string& s : aLines[1]) out << s << '\n';
    }
    ASSERT_FALSE(want.empty()) << "no golden file";
    for (std::size_t i = 0; i < std::min(aLines[1].size(), want.size()); ++i) ASSERT_EQ(aLines[1][i], want[i]) << "line " << i + 1;
    EXPECT_EQ(aLines[1].size(), want.size());
}

// A first move that mates at once: its line and the loop's mate line, nothing between.
TEST(WorkerMovesLog, ImmediateMateWritesTheMoveAndTheMateLine) {
    ClearFindMateLevelInstances();
    std::vector<std::string> v;
    {
        TLogDirectory dir("worker_log");
        {
            TPassRoot root("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 2, 0);
            EXPECT_EQ(root.Run(*root.m_pNode, WorkerInstance(TWorkerTuple{0, -1, 1, 9}), Uci("c1c8")), RESULT_MATE);
            CloseMovesLogger(*root.m_pNode->m_pSearchData);
        }
        v = dir.Lines();
    }
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].rfind("\t1.Qc1-c8 ", 0), 0u) << v[1];
    EXPECT_NE(v[1].find(" Pass 1a Heur=512 "), std::string::npos) << v[1];
    EXPECT_EQ(v[2], "\t1.mate");
}

// The doubtful records stand under the move that led to the worker node: none at the root
// (the empty list still leaves its reason), one line two tabs deep two plies below it. The empty
// list names the forced-mate heuristic; the exhausted list names whatever reason came last.
TEST(WorkerMovesLog, DoubtfulRecordsBelowTheRootOnlyWithTheirReasons) {
    ClearFindMateLevelInstances();
    // Pass level 0 lists checks only: White has none with king and pawn, and a pawn step
    // threatens no mate, so the list is empty. At level 4 a king step is outside the rook's list.
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        std::uint8_t m_ucPass;
        const char* m_szAtRoot;       // the first move tried at the root
        const char* m_aszLine[3];     // White's move and Black's reply to the node below, its first move
        std::int32_t m_nReasonBefore;
        const char* m_szBelowRoot;    // the line of the node two plies down
        std::int32_t m_nReasonAfter;
    };
    const TCase aCases[] = {
        {"empty list", "7k/8/8/8/8/8/P7/K7 w - - 0 1", 0, "a2a3", {"a2a3", "h8g8", "a3a4"}, 7,
         "\t\t1 ...doubtful (SH_FINDFORCEDMATE)", std::int32_t(SH_FINDFORCEDMATE)},
        {"exhausted list", "7k/8/8/8/8/8/8/KR6 w - - 0 1", 4, "a1a2", {"a1a2", "h8g8", "a2a3"}, -1,
         "\t\t1 ...doubtful (-1 (temp.reg.))", -1},
    };
    for (const TCase& c : aCases) {
        const TWorkerLoopFn fn = WorkerInstance(TWorkerTuple{c.m_ucPass, -1, 1, 9});
        ASSERT_NE(fn, nullptr);
        // At the root: nothing written.
        {
            TLogDirectory dir("worker_log");
            {
                TPassRoot root(c.m_szFen, 4, c.m_ucPass);
                OpenMovesLogger(*root.m_pNode->m_pSearchData);
                root.Td().m_nDoubtfulReason = c.m_nReasonBefore;
                EXPECT_EQ(root.Run(*root.m_pNode, fn, Uci(c.m_szAtRoot)), RESULT_NO_MATE) << c.m_szName;
                EXPECT_EQ(root.Td().m_nDoubtfulReason, c.m_nReasonAfter) << c.m_szName;
                CloseMovesLogger(*root.m_pNode->m_pSearchData);
            }
            const std::vector<std::string> v = dir.Lines();
            EXPECT_EQ(v, std::vector<std::string>{std::string(52, '-')}) << c.m_szName;
        }
        // Two plies below the root.
        {
            TLogDirectory dir("worker_log");
            {
                TPassRoot root(c.m_szFen, 4, c.m_ucPass);
                TChessboard& node = *root.m_pNode;
                TChessboard& child = PrepareChild(node);
                TMove w = Uci(c.m_aszLine[0]);
                ASSERT_TRUE(MakeWhiteMove(child, w));
                TChessboard& grand = PrepareChild(child);
                TMove b = Uci(c.m_aszLine[1]);
                ASSERT_EQ(MakeBlackMove(grand, b, 0), MAKE_DONE);
                OpenMovesLogger(*node.m_pSearchData);
                root.Td().m_nDoubtfulReason = c.m_nReasonBefore;
                EXPECT_EQ(root.Run(grand, fn, Uci(c.m_aszLine[2])), RESULT_NO_MATE) << c.m_szName;
                EXPECT_EQ(root.Td().m_nDoubtfulReason, c.m_nReasonAfter) << c.m_szName;
                CloseMovesLogger(*node.m_pSearchData);
            }
            const std::vector<std::string> v = dir.Lines();
            EXPECT_EQ(v, (std::vector<std::string>{std::string(52, '-'), c.m_szBelowRoot})) << c.m_szName;
        }
    }
}

// A stopped thread leaves the loop before its trial: no line at all, not even the doubtful one.
TEST(WorkerMovesLog, StoppedCallWritesNoLine) {
    ClearFindMateLevelInstances();
    std::vector<std::string> v;
    {
        TLogDirectory dir("worker_log");
        {
            TPassRoot root("7k/8/8/8/8/8/8/KR6 w - - 0 1", 4, 4);
            TChessboard& node = *root.m_pNode;
            TChessboard& child = PrepareChild(node);
            TMove w = Uci("a1a2");
            ASSERT_TRUE(MakeWhiteMove(child, w));
            TChessboard& grand = PrepareChild(child);
            TMove b = Uci("h8g8");
            ASSERT_EQ(MakeBlackMove(grand, b, 0), MAKE_DONE);
            OpenMovesLogger(*node.m_pSearchData);
            node.m_pSearchData->m_State.m_ucStopFlag.store(2);
            EXPECT_EQ(root.Run(grand, WorkerInstance(TWorkerTuple{4, -1, 1, 9}), Uci("b1b8")), RESULT_NO_MATE);
            EXPECT_TRUE(root.Td().m_bSearchInterrupted);
            node.m_pSearchData->m_State.m_ucStopFlag.store(0);
            CloseMovesLogger(*node.m_pSearchData);
        }
        v = dir.Lines();
    }
    EXPECT_EQ(v, std::vector<std::string>{std::string(52, '-')});
}

}  // namespace
}  // namespace tarnwick
