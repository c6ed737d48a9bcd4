// The best defence read from verified tables equals the one the engine finds by search.
#include "solving/table_defence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "engine/search/best_defence.h"
#include "engine/search/search_engine.h"
#include "engine/search/solve.h"
#include "problem/chess_problem.h"
#include "solving/longest_defence.h"
#include "tables/generator.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

std::vector<std::string> Sorted(const std::vector<TMove>& v) {
    std::vector<std::string> s;
    for (const TMove& m : v) s.push_back(MoveToLongAlgebraic(m));
    std::sort(s.begin(), s.end());
    return s;
}

TEST(TableDefence, EqualsTheSearchOnThreeMenPositions) {
    InstallSearchEngine();
    const auto dir = std::filesystem::temp_directory_path() / ("tarnwick_tabledef_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tables::TGlobalRegisterMap map({dir, {}});
    tables::TGeneratorOptions options;
    options.m_nThreads = 4;
    for (const char* p : {"R", "Q"}) ASSERT_TRUE(tables::GeneratePrecalculatedData(map, p, options).m_bOk) << p;
    const struct {
        const char* m_szFen;
        int m_nMoves;
    } rows[] = {
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 2},   // one reply, mate in one after it
        {"8/8/8/3k4/8/8/8/R5K1 b - - 0 1", 3},  // not lost within three: refuted
        {"8/8/8/8/8/1k6/8/KR6 b - - 0 1", 2},   // the rook can be taken: bare kings refute
        {"7k/8/6K1/8/8/8/8/Q7 b - - 0 1", 2},
        {"8/8/8/8/8/2k5/8/K1Q5 b - - 0 1", 3},
        {"2k5/8/2K5/8/8/8/8/7R b - - 0 1", 3},
    };
    int nLost = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.m_szFen);
        TChessProblem problem;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(problem, r.m_szFen, r.m_nMoves, sError)) << sError;
        const TChessboard& node = *problem.GetPosition();
        const auto oTables = DefenceFromTables(node, map);
        ASSERT_TRUE(oTables.has_value());
        const TLongestDefence searched = FindLongestDefence(node);
        ASSERT_TRUE(searched.m_bComplete);
        if (searched.m_nMateMoves == 0) {
            EXPECT_TRUE(oTables->m_bRefuted);
            // The search names the first refutation it meets; the tables name every one.
            ASSERT_FALSE(searched.m_vBest.empty());
            const auto v = Sorted(oTables->m_vMoves);
            EXPECT_TRUE(std::binary_search(v.begin(), v.end(), MoveToLongAlgebraic(searched.m_vBest.front())));
        } else {
            ++nLost;
            EXPECT_FALSE(oTables->m_bRefuted);
            EXPECT_EQ(oTables->m_nMateMoves, searched.m_nMateMoves);
            EXPECT_EQ(Sorted(oTables->m_vMoves), Sorted(searched.m_vBest));
        }
    }
    EXPECT_GE(nLost, 2);
    // A castling right the board still allows: the tables do not know it, so they decide nothing.
    {
        TChessProblem problem;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(problem, "8/8/8/3k4/8/8/8/R3K3 b Q - 0 1", 3, sError)) << sError;
        EXPECT_FALSE(DefenceFromTables(*problem.GetPosition(), map).has_value());
    }
    // Without a table for the material the tables decide nothing.
    TChessProblem problem;
    std::string sError;
    ASSERT_TRUE(SetUpDefenceFromFen(problem, "7k/8/6K1/8/8/8/8/B6B b - - 0 1", 2, sError)) << sError;
    EXPECT_FALSE(DefenceFromTables(*problem.GetPosition(), map).has_value());
    // The keys of White-to-move positions equal the reference's, shortest mates first.
    const struct {
        const char* m_szFen;
        int m_nMoves;
    } keyRows[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 2},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 2},
        {"8/8/8/8/8/2k5/8/K2Q4 w - - 0 1", 3},
        {"7k/8/5K2/8/8/8/8/1R6 w - - 0 1", 3},
    };
    for (const auto& r : keyRows) {
        SCOPED_TRACE(r.m_szFen);
        TFenRoot root(r.m_szFen, r.m_nMoves);
        const auto oKeys = KeysFromTables(*root.m_pNode, map);
        ASSERT_TRUE(oKeys.has_value());
        EXPECT_EQ(Sorted(oKeys->m_vKeys), Sorted(test::ReferenceMatingKeys(*root.m_pNode, r.m_nMoves)));
        EXPECT_TRUE(std::is_sorted(oKeys->m_vMoves.begin(), oKeys->m_vMoves.end()));
        // The mate length of the first key is the shortest mate of the position.
        if (!oKeys->m_vKeys.empty()) {
            int nShortest = 0;
            for (int k = 1; k <= r.m_nMoves && nShortest == 0; ++k)
                if (!test::ReferenceMatingKeys(*root.m_pNode, k).empty()) nShortest = k;
            EXPECT_EQ(oKeys->m_vMoves.front(), nShortest);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace tarnwick
