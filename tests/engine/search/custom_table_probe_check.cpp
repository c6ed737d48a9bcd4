// The search reading a custom table (fixed men on given squares): positions of the type get the
// table's mates, and with them the reference solver's keys; a 0 in the table, a shorter
// length, a board with another man or a fixed man moved, and the one-colour mode get no verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/perft.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "engine/search/stores/table_probe.h"
#include "problem/chess_problem.h"
#include "tables/custom_generator.h"
#include "tables/longest_mate.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

std::string SortedKeys(const std::vector<TMove>& aMoves) {
    std::vector<std::string> a;
    for (const TMove& m : aMoves) a.push_back(MoveToLongAlgebraic(m));
    std::sort(a.begin(), a.end());
    std::string s;
    for (const std::string& k : a) s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "-" : s;
}

class CustomTableInSearch : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pDir = new platform::test::TTempDir;
        TFenPosition position("6k1/8/8/p1p5/P1P5/8/8/2Q4K w - - 0 1", 1);
        std::string sError;
        const auto oType = tables::TCustomType::FromBoard(position.Node().m_board, sError);
        ASSERT_TRUE(oType) << sError;
        tables::TGeneratorOptions options;
        options.m_nThreads = 4;
        const auto result = tables::GenerateCustomType({s_pDir->Path(), {}}, *oType, options);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
        auto pTable = tables::LoadCustomTable({s_pDir->Path(), {}}, *oType, sError);
        ASSERT_TRUE(pTable) << sError;
        s_pTable = new std::shared_ptr<const tables::TCustomTable>(std::move(pTable));
    }
    static void TearDownTestSuite() {
        DisableTableProbes();
        delete s_pTable;
        s_pTable = nullptr;
        delete s_pDir;
        s_pDir = nullptr;
    }
    void SetUp() override {
        InstallSearchEngine();
        ASSERT_GT(EnableTableProbes({s_pDir->Path(), {}}), 0u);
    }
    void TearDown() override { DisableTableProbes(); }

    // White-to-move positions of the type with the value v, spread over the table.
    static std::vector<std::string> Draw(std::uint8_t v, std::size_t nCount) {
        const auto& table = **s_pTable;
        std::vector<std::uint64_t> aIndexes;
        for (std::uint64_t i = 0; i < table.m_aValues.size(); ++i)
            if (table.m_aValues[std::size_t(i)] == v) aIndexes.push_back(i);
        std::vector<std::string> a;
        for (std::size_t k = 0; k < std::min(nCount, aIndexes.size()); ++k) {
            tables::TPlacement placement;
            if (!table.m_type.Decode(aIndexes[k * aIndexes.size() / nCount], placement)) continue;
            a.push_back(tables::PlacementToFen(placement, true));
        }
        return a;
    }

    static platform::test::TTempDir* s_pDir;
    static std::shared_ptr<const tables::TCustomTable>* s_pTable;
};
platform::test::TTempDir* CustomTableInSearch::s_pDir = nullptr;
std::shared_ptr<const tables::TCustomTable>* CustomTableInSearch::s_pTable = nullptr;

TEST_F(CustomTableInSearch, MatesOfTheTableAreVerdictsOnlyAtTheirLength) {
    for (std::uint8_t v = 1; v <= 3; ++v) {
        const auto aFens = Draw(v, 6);
        ASSERT_FALSE(aFens.empty()) << int(v);
        for (const std::string& sFen : aFens) {
            TFenPosition position(sFen, v);
            EXPECT_EQ(ProbeTablesForWhite(position.Node(), 2 * v - 1), 1) << sFen;
            EXPECT_EQ(ProbeTablesForWhite(position.Node(), 2 * v + 1), 1) << sFen;
            EXPECT_EQ(ProbeTablesForWhite(position.Node(), 2 * v - 3), -1) << sFen;
        }
    }
    // A 0 proves nothing: White may mate with a move the type forbids.
    for (const std::string& sFen : Draw(0, 6)) {
        TFenPosition position(sFen, 5);
        EXPECT_EQ(ProbeTablesForWhite(position.Node(), 9), -1) << sFen;
    }
}

TEST_F(CustomTableInSearch, OtherBoardsAndRightsGetNoVerdict) {
    const auto aFens = Draw(2, 1);
    ASSERT_EQ(aFens.size(), 1u);
    TFenPosition position(aFens[0], 2);
    ASSERT_EQ(ProbeTablesForWhite(position.Node(), 3), 1);
    // Another man on an empty square: a board of no type of the run.
    TChessboard extra = position.Node();
    const auto it = std::find(extra.m_board + 16, extra.m_board + 48, EMPTY);
    ASSERT_NE(it, extra.m_board + 48);
    *it = WHITE_KNIGHT;
    ++extra.m_nWhiteKnights;
    EXPECT_EQ(ProbeTablesForWhite(extra, 3), -1);
    // A fixed man off its square (the White king from h1 to g1, when g1 is free).
    TChessboard moved = position.Node();
    if (moved.m_board[6] == EMPTY) {
        std::swap(moved.m_board[7], moved.m_board[6]);
        moved.m_cWhiteKingFile = 6;
        EXPECT_EQ(ProbeTablesForWhite(moved, 3), -1);
    }
    // The one-colour mode lets Black pass, which the table never answers.
    TChessboard oneColour = position.Node();
    oneColour.m_ucLineState |= 1;
    EXPECT_EQ(ProbeTablesForWhite(oneColour, 3), -1);
}

// Solving positions of the type with the table read gives the reference solver's keys.
TEST_F(CustomTableInSearch, SolvesGiveTheReferenceKeys) {
    const std::uint64_t nBefore = TableProbeVerdicts();
    for (int v = 2; v <= 3; ++v) {
        for (const std::string& sFen : Draw(std::uint8_t(v), 3)) {
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, sFen, v, sError)) << sError;
            problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
            const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
            TChessboard plain;
            TRootHistory plainHistory;
            ASSERT_TRUE(SetUpRootFromFen(plain, plainHistory, sFen, v, sError)) << sError;
            EXPECT_EQ(SortedKeys(outcome.m_vKeys), SortedKeys(test::ReferenceMatingKeys(plain, v))) << sFen << " #" << v;
        }
    }
    EXPECT_GT(TableProbeVerdicts(), nBefore);
}

}  // namespace
}  // namespace tarnwick
