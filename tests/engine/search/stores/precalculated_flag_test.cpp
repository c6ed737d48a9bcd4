// The make-moves' precalculated-data bit after a capture: set exactly when the enabled tables cover
// the new material for the search below, with a table read from disk worth it only on long
// searches outside a quicker-mate probe.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_coverage.h"
#include "engine/search/stores/table_probe.h"
#include "problem/options.h"
#include "tables/generator.h"
#include "tables/global_register.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

class PrecalculatedFlag : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = fs::temp_directory_path() / ("tarnwick_precalculated_flag_" + std::to_string(::getpid()));
        fs::remove_all(s_dir);
        fs::create_directories(s_dir);
        tables::TGlobalRegisterMap map({s_dir, {}});
        ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "Q", {}).m_bOk);
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }
    void SetUp() override {
        m_nRatio = Options().m_nMaxMemRatioForPrecalculatedData;
        m_bForceDisk = Options().m_bGlobalRegisterForceDiskAccess;
        Options().m_nMaxMemRatioForPrecalculatedData = 20;
        Options().m_bGlobalRegisterForceDiskAccess = false;
        InstallSearchEngine();
    }
    void TearDown() override {
        DisableTableProbes();
        Options().m_nMaxMemRatioForPrecalculatedData = m_nRatio;
        Options().m_bGlobalRegisterForceDiskAccess = m_bForceDisk;
    }
    // White's capture szMove from the FEN's root with nRootPlies plies, in or outside a probe:
    // the bit of the child.
    static bool BitAfter(const char* szFen, const char* szMove, int nRootMoves, bool bInProbe) {
        TFenRoot root(szFen, nRootMoves);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        node.m_shPositionTraits &= std::uint16_t(~TRAIT_PRECALCULATED_DATA);
        ThreadState(node).m_nQuickerMateNesting = bInProbe ? 1 : 0;
        TChessboard& child = PrepareChild(node);
        TMove move = MakeMove(MoveTextSquare(szMove), MoveTextSquare(szMove + 2), 0);
        EXPECT_TRUE(MakeWhiteMove(child, move)) << szMove;
        ThreadState(node).m_nQuickerMateNesting = 0;
        return (child.m_shPositionTraits & TRAIT_PRECALCULATED_DATA) != 0;
    }

    static inline fs::path s_dir;
    std::uint8_t m_nRatio = 0;
    bool m_bForceDisk = false;
};

// Qg1xa7 leaves king and queen against the king; Kb1xa2 leaves the two kings alone.
constexpr const char* kQueenTakes = "k7/r7/8/8/8/8/1K6/6Q1 w - - 0 1";
constexpr const char* kKingTakes = "k7/8/8/8/8/8/r7/1K6 w - - 0 1";

TEST_F(PrecalculatedFlag, CaptureIntoCoveredMaterial) {
    const struct {
        const char* m_szCase;
        const char* m_szFen;
        const char* m_szMove;
        int m_nRootMoves;      // the child has 2n - 2 plies
        bool m_bOnDisk;        // the tables read from disk (a budget of one byte)
        bool m_bInProbe;
        bool m_bSet;
    } aRows[] = {
        {"a table in memory covers a long search", kQueenTakes, "g1a7", 8, false, false, true},
        {"and a short one", kQueenTakes, "g1a7", 3, false, false, true},
        {"too few plies for any table", kQueenTakes, "g1a7", 1, false, false, false},
        {"a table on disk, 12 plies left: not worth its reads", kQueenTakes, "g1a7", 7, true, false, false},
        {"a table on disk, 14 plies left", kQueenTakes, "g1a7", 8, true, false, true},
        {"the same inside a quicker-mate probe", kQueenTakes, "g1a7", 7, true, true, true},
        {"the kings alone", kKingTakes, "b1a2", 8, false, false, false},
        {"the kings alone inside a probe", kKingTakes, "b1a2", 8, false, true, false},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.m_szCase);
        DisableTableProbes();
        if (r.m_bOnDisk) {
            // A budget of one byte: the table, loaded up front, is read from disk.
            ASSERT_GE(EnableTableProbes({s_dir, {}}, 0, 1), 1u);
            TFenRoot material("k7/8/8/8/8/8/1K6/6Q1 w - - 0 1", 2);
            ASSERT_EQ(TableHoldingOf(*material.m_pNode, TTableLoad::Always), TTableHolding::OnDisk);
        } else
            ASSERT_GE(EnableTableProbes({s_dir, {}}, 4), 1u);
        EXPECT_EQ(BitAfter(r.m_szFen, r.m_szMove, r.m_nRootMoves, r.m_bInProbe), r.m_bSet);
    }
}

// GlobalRegisterForceDiskAccess: a table that fits the budget is read from disk all the same,
// loaded up front or by a search; one a quicker-mate probe loads first is held in memory.
TEST_F(PrecalculatedFlag, ForceDiskAccessReadsTablesFromDisk) {
    constexpr const char* kMaterial = "k7/8/8/8/8/8/1K6/6Q1 w - - 0 1";
    const struct {
        const char* m_szCase;
        bool m_bForceDisk;
        std::size_t m_nPreloadedMen;
        bool m_bInProbe;
        TTableHolding m_eHolding;
    } aRows[] = {
        {"loaded up front", true, 4, false, TTableHolding::OnDisk},
        {"loaded up front, the option off", false, 4, false, TTableHolding::InMemory},
        {"loaded when first asked for", true, 0, false, TTableHolding::OnDisk},
        {"first asked for inside a quicker-mate probe", true, 0, true, TTableHolding::InMemory},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.m_szCase);
        Options().m_bGlobalRegisterForceDiskAccess = r.m_bForceDisk;
        ASSERT_GE(EnableTableProbes({s_dir, {}}, r.m_nPreloadedMen), 1u);
        TFenRoot material(kMaterial, 8);
        material.StartSearch(1);
        ThreadState(*material.m_pNode).m_nQuickerMateNesting = r.m_bInProbe ? 1 : 0;
        EXPECT_EQ(TableHoldingOf(*material.m_pNode, TTableLoad::Always), r.m_eHolding);
        ThreadState(*material.m_pNode).m_nQuickerMateNesting = 0;
        DisableTableProbes();
    }
}

TEST_F(PrecalculatedFlag, NoTablesOrNoMemoryShare) {
    ASSERT_GE(EnableTableProbes({s_dir, {}}, 4), 1u);
    Options().m_nMaxMemRatioForPrecalculatedData = 0;
    // Without a share of memory only a table already held in memory counts, as a last resort.
    EXPECT_TRUE(BitAfter(kQueenTakes, "g1a7", 8, false));
    DisableTableProbes();
    EXPECT_FALSE(BitAfter(kQueenTakes, "g1a7", 8, false));
}

}  // namespace
}  // namespace tarnwick
