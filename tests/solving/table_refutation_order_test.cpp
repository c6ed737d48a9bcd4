// Which refutation the tables name first when several replies escape the mate within the plies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/search/main/solve.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/best_defence.h"
#include "problem/chess_problem.h"
#include "solving/table_defence.h"
#include "solving/user_moves.h"
#include "tables/generator.h"
#include "tables/pos_type.h"

namespace tarnwick {
namespace {

class TableRefutationOrder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InstallSearchEngine();
        s_dir = std::filesystem::temp_directory_path() / ("tarnwick_refutation_order_" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_dir);
        tables::TGlobalRegisterMap map({s_dir, {}});
        tables::TGeneratorOptions options;
        options.m_nThreads = 4;
        ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "R", options).m_bOk);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_dir); }

    // The refutations as the tables name them, and each reply's table value (plies of White's
    // mate after it, 0x7FFF no mate at all) in generation order.
    struct TNamed {
        std::vector<std::string> m_vNamed;
        std::vector<std::pair<std::string, int>> m_vValues;
    };
    static TNamed Named(const char* szFen, int nMoves) {
        TNamed r;
        TChessProblem problem;
        std::string sError;
        EXPECT_TRUE(SetUpDefenceFromFen(problem, szFen, nMoves, sError)) << sError;
        tables::TGlobalRegisterMap map({s_dir, {}});
        const TChessboard& node = *problem.GetPosition();
        const auto d = DefenceFromTables(node, map);
        EXPECT_TRUE(d && d->m_bRefuted) << szFen;
        if (!d) return r;
        for (const TMove& m : d->m_vMoves) r.m_vNamed.push_back(MoveToLongAlgebraic(m));
        for (const TMove& m : GuiLegalMoves(node)) {
            TChessboard child;
            EXPECT_TRUE(MakeGuiMove(node, m, child));
            int nValue = 0x7FFF;
            if (const auto p = map.GetOrLoad(tables::GetPosTypeKey(child))) {
                const tables::TTableValue v = p->IsMateByIndex(child);
                if (v.Kind() == tables::TTableValue::TKind::Mate) nValue = int(v.Plies());
            }
            r.m_vValues.emplace_back(MoveToLongAlgebraic(m), nValue);
        }
        return r;
    }
    static inline std::filesystem::path s_dir;
};

TEST_F(TableRefutationOrder, TheLongestDelayFirstThenTheOthersInOrder) {
    // Rook and king against the king in the middle: every reply is mated, only later than the
    // plies allow. The first named is the first reply after which the mate is longest.
    const TNamed r = Named("8/8/8/3k4/8/8/8/R5K1 b - - 0 1", 3);
    ASSERT_FALSE(r.m_vNamed.empty());
    int nLongest = 0;
    std::string sFirstLongest;
    for (const auto& [s, n] : r.m_vValues) {
        ASSERT_NE(n, 0x7FFF) << s;
        if (n > nLongest) {
            nLongest = n;
            sFirstLongest = s;
        }
    }
    EXPECT_EQ(r.m_vNamed.front(), sFirstLongest);
    // The others keep the order the replies were generated in.
    std::vector<std::string> vOthers;
    for (const auto& [s, n] : r.m_vValues)
        if (s != sFirstLongest) vOthers.push_back(s);
    EXPECT_EQ(std::vector<std::string>(r.m_vNamed.begin() + 1, r.m_vNamed.end()), vOthers);
}

TEST_F(TableRefutationOrder, AnEscapeForGoodComesBeforeADelay) {
    // The king can take the rook (bare kings: no mate at all); that reply is named first, ahead
    // of the king's other steps, generated before it, after which White still mates too late.
    const TNamed r = Named("8/8/8/8/8/2R5/3k4/K7 b - - 0 1", 2);
    ASSERT_FALSE(r.m_vNamed.empty());
    EXPECT_EQ(r.m_vNamed.front(), "d2c3");
    EXPECT_NE(r.m_vValues.front().first, "d2c3") << "not merely the first reply";
    EXPECT_GT(r.m_vNamed.size(), 1u) << "the other refutations follow";
}

}  // namespace
}  // namespace tarnwick
