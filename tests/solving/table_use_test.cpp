// Whether a run's root and a later position's node count as covered by the verified tables in
// use (the precalculated-data bit the engine reads), and the online answer asked only for a root
// no table covers.
#include "solving/table_use.h"

#include "engine/search/main/best_defence.h"
#include "engine/search/main/search_engine.h"
#include "solving/solve_run.h"

#include "core/heuristic_rules.h"
#include "engine/search/stores/table_probe.h"
#include "online/lichess_lookup.h"
#include "platform/system_info.h"
#include "tables/generator.h"
#include "tables/lz4_files.h"
#include "tables/recompression.h"

#include <fstream>
#include <iterator>
#include "tests/online/online_fixture.h"

namespace tarnwick::test {
namespace {

class TableUse : public TOnlineTest {
protected:
    void SetUp() override {
        TOnlineTest::SetUp();
        Options().m_bOnlineTablebase = false;
        Options().m_nMaxMemRatioForPrecalculatedData = 20;
        Options().m_bGlobalRegisterForceDiskAccess = false;  // the small tables are held in memory
        tables::TGlobalRegisterMap map({m_dir, {}});
        ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "Q", {}).m_bOk);
        ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "R", {}).m_bOk);
        ASSERT_EQ(EnableTableProbes({m_dir, {}}), 2u);
    }
    void TearDown() override {
        DropTablesOfRuns();
        DisableTableProbes();
        TOnlineTest::TearDown();
    }
    static bool Bit(const TChessboard& node) { return (node.m_shPositionTraits & TRAIT_PRECALCULATED_DATA) != 0; }
};

constexpr const char* kKQK = "k7/8/1K6/8/8/8/8/6Q1 w - - 0 1";
constexpr const char* kKRK = "k7/8/1K6/8/8/8/8/6R1 w - - 0 1";
constexpr const char* kKBK = "k7/8/1K6/8/8/8/8/6B1 w - - 0 1";
constexpr const char* kKQKR = "k7/8/1K6/8/8/8/7r/6Q1 w - - 0 1";

TEST_F(TableUse, TheRootIsCoveredOnlyByAVerifiedTableInUse) {
    const struct {
        const char* m_szCase;
        const char* m_szFen;
        int m_nPlies;
        bool m_bProbesOn;
        bool m_bExpected;
    } aRows[] = {
        {"a long root of a table's material", kKQK, 15, true, true},
        {"a short root: its table is in memory", kKQK, 5, true, true},
        {"three plies with a queen", kKQK, 3, true, true},
        {"one ply is too few", kKQK, 1, true, false},
        {"a rook's table from five plies", kKRK, 5, true, true},
        {"without a queen three plies are too few", kKRK, 3, true, false},
        {"no table of the material", kKBK, 15, true, false},
        {"no table of four men", kKQKR, 15, true, false},
        {"the tables switched off", kKQK, 15, false, false},
    };
    for (const auto& r : aRows) {
        if (!r.m_bProbesOn) DisableTableProbes();
        TChessboard root = Position(r.m_szFen);
        // A stale bit of an earlier decision never survives.
        root.m_shPositionTraits |= TRAIT_PRECALCULATED_DATA;
        EXPECT_EQ(UpdateRootRegisterUse(root, r.m_nPlies, false), 0) << r.m_szCase;
        EXPECT_EQ(Bit(root), r.m_bExpected) << r.m_szCase;
        // The admission of a later position's node agrees on these roots.
        TChessboard node = Position(r.m_szFen);
        EXPECT_EQ(AdmitPrecalculatedData(node, r.m_nPlies, false), r.m_bExpected) << r.m_szCase;
        EXPECT_EQ(Bit(node), r.m_bExpected) << r.m_szCase;
        EXPECT_EQ(node.m_nMoves, Position(r.m_szFen).m_nMoves) << r.m_szCase << ": plies put back";
        EXPECT_EQ(HasTableForSearch(node), r.m_bProbesOn && (r.m_szFen == kKQK || r.m_szFen == kKRK)) << r.m_szCase;
    }
    // No memory for precalculated data: only a table already in memory counts, and the window
    // switches the probes off altogether then.
    ASSERT_EQ(EnableTableProbes({m_dir, {}}), 2u);
    Options().m_nMaxMemRatioForPrecalculatedData = 0;
    TChessboard root = Position(kKQK);
    (void)UpdateRootRegisterUse(root, 15, false);
    EXPECT_TRUE(Bit(root));
}

// A table kept only as its run-length image (the plain file gone, its manifest kept) is still
// one of the search's tables: listed, loaded when first asked, and its mates read.
TEST_F(TableUse, ATableKeptAsItsImageServesTheSearch) {
    DisableTableProbes();
    const auto plain = m_dir / "Precalc" / "R.precalc";
    std::ifstream in(plain, std::ios::binary);
    const std::vector<std::uint8_t> aValues{std::istreambuf_iterator<char>(in), {}};
    in.close();
    const auto oImage = tables::BuildSimpleRandomAccessImage(aValues);
    ASSERT_TRUE(oImage);
    ASSERT_TRUE(tables::PackToLZ4eFile(*oImage, m_dir / "Precalc" / "R.precalc.packed.lz4"));
    std::filesystem::remove(plain);
    ASSERT_EQ(EnableTableProbes({m_dir, {}}), 2u);
    TChessboard root = Position(kKRK);
    EXPECT_TRUE(HasTableForSearch(root));
    EXPECT_EQ(ProbeTablesForWhite(root, 31), 1);
    EXPECT_GT(ReadTableMateLength(root), 0);
}

TEST_F(TableUse, OnlyARootNoTableCoversAsksOnline) {
    TLoopbackTablebaseServer server;
    Use(server);
    Options().m_bOnlineTablebase = true;
    const std::string sCovered = kKQK, sOpen = kKBK;
    server.SetCanned(sOpen, TCannedPage{200, R"({"category":"draw","dtm":null,"moves":[]})", 0});
    TChessboard covered = Position(sCovered);
    EXPECT_EQ(UpdateRootRegisterUse(covered, 15, true), 0);
    EXPECT_TRUE(Bit(covered));
    EXPECT_EQ(server.RequestCount(), 0);
    TChessboard open = Position(sOpen);
    (void)UpdateRootRegisterUse(open, 15, true);
    EXPECT_FALSE(Bit(open));
    EXPECT_EQ(server.RequestCount(), 1);
    // A short root asks nobody, covered or not.
    TChessboard shortRoot = Position(sOpen);
    (void)UpdateRootRegisterUse(shortRoot, 13, true);
    EXPECT_EQ(server.RequestCount(), 1);
}

// A best defence searched by the engine has its node admitted to the tables first, as the window's
// runs decide it; with the tables switched off the bit stays clear.
TEST_F(TableUse, TheBestDefenceSearchIsAdmittedBeforeItRuns) {
    InstallSearchEngine();
    for (const bool bProbesOn : {true, false}) {
        if (!bProbesOn) DisableTableProbes();
        TChessProblem shown, source;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(source, "k7/8/1K6/8/8/8/8/6Q1 b - - 0 1", 3, sError)) << sError;
        // A stale decision on the board's node never carries into the run.
        source.GetPosition()->m_shPositionTraits |= TRAIT_PRECALCULATED_DATA;
        std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(*source.GetPosition(), 6, sError);
        ASSERT_TRUE(pWork) << sError;
        TSolveRun run;
        ASSERT_TRUE(run.StartPosition(shown, std::move(pWork), TRunKind::BestDefence, TSolveRequest{true, 1}, nullptr));
        run.Join();
        ASSERT_EQ(run.Outcome().m_eCompletion, TSearchCompletion::Complete) << run.Outcome().m_sError;
        EXPECT_EQ(run.DefenceResult(), RESULT_MATE);
        ASSERT_NE(run.SearchedPosition(), nullptr);
        EXPECT_EQ(Bit(*run.SearchedPosition()), bProbesOn);
    }
}

// The tables' memory for a run: the problem's refusal first, then its own limit in MiB, then
// the options' share of physical memory; the run's tables are set up under that budget.
TEST_F(TableUse, ARunsTableBudgetIsTheProblemsLimitOrTheOptionsShare) {
    constexpr std::uint64_t k16GiB = std::uint64_t(16) << 30;
    constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
    const struct {
        const char* m_szCase;
        bool m_bRefused;
        std::int32_t m_nLimitMB;
        std::uint8_t m_nRatio;
        std::uint64_t m_nBudget;   // of 16 GiB of physical memory
        bool m_bWanted;
    } aRows[] = {
        {"no limit of its own: the options' share", false, -1, 20, k16GiB / 5, true},
        {"no limit, all of the memory", false, -1, 100, k16GiB, true},
        {"its limit wins over the share", false, 64, 20, 64 * kMiB, true},
        {"the smallest limit", false, 1, 20, kMiB, true},
        {"a limit above the share counts as well", false, 32768, 20, 32768 * kMiB, true},
        {"a limit of 0 refuses the tables", false, 0, 20, 0, false},
        {"another negative limit means none", false, -7, 20, k16GiB / 5, true},
        {"the refusal wins over a limit", true, 64, 20, 0, false},
        {"no share in the options: a limit, but no tables", false, 64, 0, 64 * kMiB, false},
        {"no share and no limit", false, -1, 0, 0, false},
    };
    const std::uint8_t nRatioBefore = Options().m_nMaxMemRatioForPrecalculatedData;
    const std::uint64_t nPhysical = platform::GetMemoryStatus().m_nTotalPhys;
    for (const auto& r : aRows) {
        TChessProblem problem;
        if (r.m_bRefused) problem.m_nOptions |= OPT_NOGLOBREG;
        problem.m_nGlobalRegisterMB = r.m_nLimitMB;
        EXPECT_EQ(PrecalculatedDataBudget(problem, r.m_nRatio, k16GiB), r.m_nBudget) << r.m_szCase;
        Options().m_nMaxMemRatioForPrecalculatedData = r.m_nRatio;
        EXPECT_EQ(TablesWantedFor(problem), r.m_bWanted) << r.m_szCase;
        // The set-up before the run: the tables of the folder under the budget, or none.
        EXPECT_EQ(UseTablesForRun(problem, {m_dir, {}}), r.m_bWanted ? 2u : 0u) << r.m_szCase;
        EXPECT_EQ(TableProbesEnabled(), r.m_bWanted) << r.m_szCase;
        EXPECT_EQ(TableMemoryBudget(), r.m_bWanted ? PrecalculatedDataBudget(problem, r.m_nRatio, nPhysical) : 0u)
            << r.m_szCase;
    }
    // The same budget again keeps the set read; a set enabled elsewhere meanwhile is replaced.
    Options().m_nMaxMemRatioForPrecalculatedData = 20;
    TChessProblem problem;
    ASSERT_EQ(UseTablesForRun(problem, {m_dir, {}}), 2u);
    const std::uint64_t nId = TableProbeSetId();
    EXPECT_EQ(UseTablesForRun(problem, {m_dir, {}}), 2u);
    EXPECT_EQ(TableProbeSetId(), nId);
    ASSERT_EQ(EnableTableProbes({m_dir, {}}, 0, 1), 2u);
    EXPECT_EQ(UseTablesForRun(problem, {m_dir, {}}), 2u);
    EXPECT_NE(TableProbeSetId(), nId);
    EXPECT_EQ(TableMemoryBudget(), PrecalculatedDataBudget(problem, 20, nPhysical));
    // A run without a problem (a position from the command line) takes the options' share, and
    // none at a share of 0.
    EXPECT_EQ(UseTablesForRun({m_dir, {}}), 2u);
    Options().m_nMaxMemRatioForPrecalculatedData = 0;
    EXPECT_EQ(UseTablesForRun({m_dir, {}}), 0u);
    EXPECT_FALSE(TableProbesEnabled());
    Options().m_nMaxMemRatioForPrecalculatedData = nRatioBefore;
}

TEST(TablesWanted, TheProblemAndTheOptionsDecide) {
    const TOptions saved = Options();
    Options().m_nMaxMemRatioForPrecalculatedData = 20;
    TChessProblem problem;
    EXPECT_TRUE(TablesWantedFor(problem));
    problem.m_nOptions |= OPT_NOGLOBREG;
    EXPECT_FALSE(TablesWantedFor(problem));
    problem.m_nOptions &= ~std::uint32_t(OPT_NOGLOBREG);
    problem.m_nGlobalRegisterMB = 0;
    EXPECT_FALSE(TablesWantedFor(problem));
    problem.m_nGlobalRegisterMB = 64;
    EXPECT_TRUE(TablesWantedFor(problem));
    Options().m_nMaxMemRatioForPrecalculatedData = 0;
    EXPECT_FALSE(TablesWantedFor(problem));
    Options() = saved;
}

}  // namespace
}  // namespace tarnwick::test
