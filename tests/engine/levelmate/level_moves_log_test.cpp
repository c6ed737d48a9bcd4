// The moves log of a level search with the log on (a three-mover, checked line for line against
// its golden file) and of its twin with the log off (the same answer, no file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/state/heur_params.h"
#include "engine/search/run/moves_logger.h"
#include "engine/threads/level_tuples.h"
#include "problem/options.h"
#include "tests/support/fen_root.h"
#include "tests/support/moves_log_directory.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using TLogDirectory = test::TMovesLogDirectory;

TEST(LevelMovesLog, LoggedSearchMatchesItsGoldenFileAndItsTwinWritesNothing) {
    RegisterFindMateLevelInstances();
    const fs::path golden = fs::path(TARNWICK_SOURCE_DIR) / "tests/engine/levelmate/data/level_moves_log_3.txt";
    std::vector<std::string> want;
    {
        std::ifstream in(golden);
        for (std::string s; std::getline(in, s);) want.push_back(s);
    }
    TSearchResult aResults[2] = {};
    std::vector<std::string> aLines[2];
    for (std::uint8_t l : {std::uint8_t(1), std::uint8_t(0)}) {
        TLogDirectory dir("level_log");
        {
            // King, bishop and pawn against king: 1.Kb6 and mate on the long diagonal or the 8th rank.
            TFenRoot root("k7/2K5/4P3/8/2B5/8/8/8 w - - 0 1", 3);
            root.StartSearch(1);
            TChessboard& node = *root.m_pNode;
            ThreadState(node).FFMPassLevel = 9;
            node.Heur = SH_FINDFORCEDMATE;
            node.HeurParams = ComputeHeurParams(node);
            const TLevelTuple t{9, -1, l, 1, 0, 9};
            aResults[l] = FindMateLevelInstance(std::size_t(LevelTupleIndex(t)))(node, 3);
            CloseMovesLogger(*node.m_pSearchData);
        }
        aLines[l] = dir.Lines();
    }
    EXPECT_EQ(aResults[1], RESULT_MATE);
    EXPECT_EQ(aResults[0], aResults[1]);
    EXPECT_TRUE(aLines[0].empty()) << aLines[0].size() << " lines without the log";
    if (want.empty()) {
        std::ofstream out(fs::temp_directory_path() / "level_moves_log_3.txt");
        for (const std::string& s : aLines[1]) out << s << '\n';
    }
    ASSERT_FALSE(want.empty()) << "no golden file " << golden;
    for (std::size_t i = 0; i < std::min(aLines[1].size(), want.size()); ++i) ASSERT_EQ(aLines[1][i], want[i]) << "line " << i + 1;
    EXPECT_EQ(aLines[1].size(), want.size());
}

}  // namespace
}  // namespace tarnwick
