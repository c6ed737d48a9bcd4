// White's scorer with the verified tables in use: a node the tables cover is marked for the
// searches below it and asks no online tablebase, and the root's proving probe is left out there.
// The no-move probe reads its king-and-pawn table through the register reader, which takes a
// file under the table's own name, packed or plain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/ordering/white_scorer/capture_knight_probe.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/ordering/white_scorer/score_white_moves_no_move.h"
#include "engine/ordering/white_scorer/score_white_moves_online.h"
#include "engine/ordering/white_scorer/white_scorer_entry.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_coverage.h"
#include "engine/search/stores/table_probe.h"
#include "problem/options.h"
#include "tables/generator.h"
#include "tables/global_register.h"
#include "tables/lz4_files.h"
#include "tables/no_move_table.h"
#include "tables/pos_type.h"
#include "tables/table_files.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// The working folder changed for a test's length.
struct TWorkingFolder {
    fs::path m_old = fs::current_path();
    explicit TWorkingFolder(const fs::path& dir) { fs::current_path(dir); }
    ~TWorkingFolder() { fs::current_path(m_old); }
};

TChessboard& PlayLine(TChessboard& root, const std::vector<std::string>& aLine) {
    TChessboard* pNode = &root;
    for (const std::string& s : aLine) {
        TMove aList[kMoveListCapacity + 8];
        const int n = pNode->WhiteToMove() ? GenerateAllWhiteMoves(*pNode, aList) : GenerateAllBlackReplies(*pNode, aList);
        const TMove* pMove = std::find_if(aList, aList + n, [&](const TMove& m) { return MoveToLongAlgebraic(m) == s; });
        if (pMove == aList + n) throw std::runtime_error("no move " + s);
        TChessboard& child = PrepareChild(*pNode);
        TMove m = *pMove;
        const bool bMade = pNode->WhiteToMove() ? MakeWhiteMove(child, m) != 0 : MakeBlackMove(child, m, 0) != 0;
        if (!bMade) throw std::runtime_error("refused " + s);
        pNode = &child;
    }
    return *pNode;
}

// The ordinary table of the first position's material, read as the no-move table is.
std::unique_ptr<TNoMoveTable> ReadOrdinaryTable(const std::string&, const TChessboard& position);

class WhiteScorerTables : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = fs::temp_directory_path() / ("tarnwick_white_scorer_tables_" + std::to_string(::getpid()));
        fs::remove_all(s_dir);
        fs::create_directories(s_dir);
        tables::TGlobalRegisterMap map({s_dir, {}});
        for (const char* sz : {"Q", "R", "P"}) ASSERT_TRUE(tables::GeneratePrecalculatedData(map, sz, {}).m_bOk) << sz;
        // A rook against a knight: a verified table of unknown values only (making the real one
        // takes minutes), enough to cover the material and never to decide a position.
        tables::TGlobalRegister rn(*tables::KeyFromPosType("Rn"));
        std::vector<std::uint8_t> aValues(rn.GetIndexCount(), tables::kUnknownValue);
        aValues[0] = std::uint8_t(tables::kFlagPawn48 | (rn.Layout().UsesCombinationMapping() ? tables::kFlagCombination : 0));
        const fs::path rnFile = tables::NewDataFilePath({s_dir, {}}, "Rn", tables::TPacking::Plain);
        WriteBytes(rnFile, aValues);
        const auto oManifest = tables::ManifestOfFile(rnFile, "Rn", aValues.size(), 1, aValues[0]);
        ASSERT_TRUE(oManifest);
        std::string sError;
        ASSERT_TRUE(tables::WriteManifest(rnFile, *oManifest, sError)) << sError;
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }
    void SetUp() override {
        m_nRatio = Options().m_nMaxMemRatioForPrecalculatedData;
        Options().m_nMaxMemRatioForPrecalculatedData = 20;
        // The rows speak of tables held in memory (a table read from disk covers long searches only).
        m_bForceDisk = Options().m_bGlobalRegisterForceDiskAccess;
        Options().m_bGlobalRegisterForceDiskAccess = false;
        ASSERT_GE(EnableTableProbes({s_dir, {}}, 4), 4u);
    }
    void TearDown() override {
        DisableTableProbes();
        Options().m_nMaxMemRatioForPrecalculatedData = m_nRatio;
        Options().m_bGlobalRegisterForceDiskAccess = m_bForceDisk;
    }
    bool m_bForceDisk = false;
    static bool Bit(const TChessboard& node) { return (node.m_shPositionTraits & TRAIT_PRECALCULATED_DATA) != 0; }
    static fs::path PlainFile(const char* szType) { return tables::NewDataFilePath({s_dir, {}}, szType, tables::TPacking::Plain); }
    static std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& a) {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
    }

    static bool PackTo(const std::vector<std::uint8_t>& a, const fs::path& path) {
        fs::create_directories(path.parent_path());
        return tables::PackToLZ4eFile(a, path);
    }

    static inline fs::path s_dir;
    std::uint8_t m_nRatio = 0;
};

struct TOrdinaryTable final : TNoMoveTable {
    std::shared_ptr<tables::TGlobalRegister> m_p;
    std::optional<std::int16_t> MateValue(const TChessboard& position) const override {
        const tables::TTableValue v = m_p->IsMateByIndex(position);
        return std::int16_t(v.Kind() == tables::TTableValue::TKind::Mate ? v.Plies() : v.IsKnown() ? 0 : -1);
    }
};

std::unique_ptr<TNoMoveTable> ReadOrdinaryTable(const std::string&, const TChessboard& position) {
    auto p = std::make_unique<TOrdinaryTable>();
    p->m_p = std::make_shared<tables::TGlobalRegister>(tables::GetPosTypeKey(position));
    std::string sError;
    if (!p->m_p->LoadFile(tables::NewDataFilePath({fs::current_path().parent_path(), {}}, "P", tables::TPacking::Plain), {}, sError))
        return nullptr;
    return p;
}

constexpr const char* kKQK = "k7/8/1K6/8/8/8/8/6Q1 w - - 0 1";
constexpr const char* kKRK = "7k/8/6K1/8/8/8/8/R7 w - - 0 1";

TEST_F(WhiteScorerTables, CoverageOfTheNode) {
    const struct {
        const char* m_szCase;
        const char* m_szFen;
        int m_nMoves;
        bool m_bProbesOn;
        bool m_bCovered;
    } aRows[] = {
        {"a long search of a table's material", kKQK, 8, true, true},
        {"a short one: the table is in memory", kKQK, 3, true, true},
        {"one ply is too few", kKQK, 1, true, false},
        {"without a queen three plies are too few", kKRK, 2, true, false},
        {"a rook's table from five plies", kKRK, 3, true, true},
        {"no table of the material", "k7/8/1K6/8/8/8/8/5NN1 w - - 0 1", 8, true, false},
        {"the tables switched off", kKQK, 8, false, false},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.m_szCase);
        if (!r.m_bProbesOn) DisableTableProbes();
        TFenRoot root(r.m_szFen, r.m_nMoves);
        TChessboard& node = *root.m_pNode;
        const std::uint16_t nPlies = node.m_nMoves;
        // A stale mark of an earlier decision never survives.
        node.m_shPositionTraits |= TRAIT_PRECALCULATED_DATA;
        EXPECT_EQ(TestPrecalculatedCoverage(node), r.m_bCovered);
        EXPECT_EQ(Bit(node), r.m_bCovered);
        EXPECT_EQ(node.m_nMoves, nPlies);
        // The run's own decision for the same node agrees.
        EXPECT_EQ(DecidePrecalculatedDataUse(node, nPlies, false), r.m_bCovered);
    }
}

int g_nClientCalls = 0;
std::shared_ptr<const TablebaseAnswer> CountingClient(const TChessboard&) {
    ++g_nClientCalls;
    return nullptr;
}

// A root the tables cover is marked and asks no online tablebase; with the tables off the same
// root asks once.
TEST_F(WhiteScorerTables, CoveredNodeAsksNoOnlineTablebase) {
    InstallWhiteMoveScorer();
    SetWhiteScorerOnlineClient(&CountingClient);
    // The general scorer asks the online answer; the trial-based route, which takes this
    // ending, stays off.
    SetCandidateScorerEnabled(false);
    struct TBack {
        ~TBack() {
            SetWhiteScorerOnlineClient(nullptr);
            SetCandidateScorerEnabled(kCandidateScorerDefault);
        }
    } back;
    for (const bool bProbesOn : {true, false}) {
        SCOPED_TRACE(bProbesOn);
        if (!bProbesOn) DisableTableProbes();
        TFenRoot root(kKRK, 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TMove aList[kMoveListCapacity + 8];
        const int n = GenerateAllWhiteMoves(node, aList);
        g_nClientCalls = 0;
        (void)ScoreWhiteMoves(node, n, aList);
        EXPECT_EQ(g_nClientCalls, bProbesOn ? 0 : 1);
        EXPECT_EQ(Bit(node), bProbesOn);
    }
}

// The root's proving probe runs only where the tables do not cover the root: with them no log is
// written, without them the proof's first move goes to the log.
TEST_F(WhiteScorerTables, RootProbeOnlyWhereTheTablesDoNotCover) {
    InstallWhiteMoveScorer();
    const fs::path dir = s_dir / "probe";
    fs::create_directories(dir);
    const TWorkingFolder folder(dir);
    for (const bool bProbesOn : {true, false}) {
        SCOPED_TRACE(bProbesOn);
        if (!bProbesOn) DisableTableProbes();
        TFenRoot root("7k/8/2n3K1/8/8/8/8/2R5 w - - 0 1", 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        node.Heur |= SH_CAPTUREKNIGHT;
        const fs::path log = dir / CaptureKnightProbeLogName(root.m_problem.GetProblemId());
        fs::remove(log);
        TMove aList[kMoveListCapacity + 8];
        const int n = GenerateAllWhiteMoves(node, aList);
        ASSERT_GT(ScoreWhiteMoves(node, n, aList), 0);
        EXPECT_EQ(fs::exists(log), !bProbesOn);
        EXPECT_EQ(Bit(node), bProbesOn);
    }
}

// The no-move table under its name, packed or plain, reads the values of the king-and-pawn table
// it was made from; another material finds nothing, a missing file gives no table.
TEST_F(WhiteScorerTables, NoMoveRegisterReader) {
    const std::vector<std::uint8_t> aPlain = ReadBytes(PlainFile("P"));
    ASSERT_FALSE(aPlain.empty());
    tables::TGlobalRegister ordinary(*tables::KeyFromPosType("P"));
    std::string sError;
    ASSERT_TRUE(ordinary.LoadFile(PlainFile("P"), {}, sError)) << sError;

    const fs::path dir = s_dir / "nomove";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const TWorkingFolder folder(dir);
    const char* aszFens[] = {"8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", "4k3/8/3KP3/8/8/8/8/8 w - - 0 1",
                             "k7/2K5/8/1P6/8/8/8/8 w - - 0 1", "8/P7/8/8/8/8/6k1/K7 w - - 0 1"};
    const auto CheckValues = [&](const TNoMoveTable& table) {
        int nMates = 0;
        for (const char* sz : aszFens) {
            TFenRoot root(sz, 5);
            const tables::TTableValue v = ordinary.IsMateByIndex(*root.m_pNode);
            const std::optional<std::int16_t> o = table.MateValue(*root.m_pNode);
            ASSERT_TRUE(o.has_value()) << sz;
            const int nExpected = v.Kind() == tables::TTableValue::TKind::Mate ? v.Plies() : v.IsKnown() ? 0 : -1;
            EXPECT_EQ(*o, nExpected) << sz;
            nMates += nExpected > 0;
        }
        EXPECT_GT(nMates, 0);
        TFenRoot other(kKQK, 5);
        EXPECT_FALSE(table.MateValue(*other.m_pNode).has_value());
    };
    TFenRoot first("8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", 5);
    EXPECT_EQ(ReadNoMoveRegister(kNoMoveTableFile, *first.m_pNode), nullptr);  // no file yet

    // The packed copy under the name.
    ASSERT_TRUE(PackTo(aPlain, dir / kNoMoveTableFile));
    {
        const std::unique_ptr<TNoMoveTable> p = ReadNoMoveRegister(kNoMoveTableFile, *first.m_pNode);
        ASSERT_NE(p, nullptr);
        CheckValues(*p);
    }
    // The plain values under the same name serve as well.
    WriteBytes(dir / kNoMoveTableFile, aPlain);
    {
        const std::unique_ptr<TNoMoveTable> p = ReadNoMoveRegister(kNoMoveTableFile, *first.m_pNode);
        ASSERT_NE(p, nullptr);
        CheckValues(*p);
    }
    // The first position probed fixes the material: a bare board's has no layout, the load fails
    // and is not tried again.
    TFenRoot bare("8/8/8/3k4/8/8/8/4K3 w - - 0 1", 5);
    TNoMoveTableSlot slot(&ReadNoMoveRegister);
    EXPECT_EQ(slot.Get(*bare.m_pNode), nullptr);
    EXPECT_EQ(slot.Get(*first.m_pNode), nullptr);
    EXPECT_EQ(slot.LoadAttempts(), 1);
}

// The table the tables command writes (from the verified P table) is the one the reader finds.
TEST_F(WhiteScorerTables, WrittenNoMoveTableIsRead) {
    tables::TGlobalRegisterMap map({s_dir, {}});
    std::string sError;
    ASSERT_TRUE(tables::WriteNoMoveTable(map, sError)) << sError;
    const TWorkingFolder folder(s_dir);
    TFenRoot first("8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", 5);
    const std::unique_ptr<TNoMoveTable> p = ReadNoMoveRegister(kNoMoveTableFile, *first.m_pNode);
    ASSERT_NE(p, nullptr);
    tables::TGlobalRegister ordinary(*tables::KeyFromPosType("P"));
    ASSERT_TRUE(ordinary.LoadFile(PlainFile("P"), {}, sError)) << sError;
    for (const char* sz : {"8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", "4k3/8/3KP3/8/8/8/8/8 w - - 0 1"}) {
        TFenRoot root(sz, 5);
        const tables::TTableValue v = ordinary.IsMateByIndex(*root.m_pNode);
        const int nExpected = v.Kind() == tables::TTableValue::TKind::Mate ? v.Plies() : v.IsKnown() ? 0 : -1;
        EXPECT_EQ(p->MateValue(*root.m_pNode), std::optional<std::int16_t>(std::int16_t(nExpected))) << sz;
    }
    fs::remove(s_dir / kNoMoveTableFile);
}

// The probe on the real table: a reply without the ordinary table of its material ends it with 0;
// with it, the result is the longest mate over the replies, as the table has them.
TEST_F(WhiteScorerTables, NoMoveProbeOnTheRegister) {
    const fs::path dir = s_dir / "probe_nomove";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(PackTo(ReadBytes(PlainFile("P")), dir / kNoMoveTableFile));
    const TWorkingFolder folder(dir);
    // After Kd6-e6 the stripped board is the won king-and-pawn ending with Black to move: both
    // king steps (d8, f8) lose.
    TFenRoot root("4k3/8/3K4/4P3/p7/8/8/R7 w - - 0 1", 15);
    root.StartSearch(2);
    TChessboard& child = PlayLine(*root.m_pNode, {"d6e6"});
    const auto HasTable = [](const TChessboard& b) {
        return IsTableFound(TableHoldingOf(b, TTableLoad::Always));
    };
    const auto NoTable = [](const TChessboard&) { return false; };
    {
        TNoMoveTableSlot slot(&ReadNoMoveRegister, NoTable);
        EXPECT_EQ(FindMateByNoMoveRegister(child, slot), 0);
        EXPECT_EQ(slot.LoadAttempts(), 0);  // stopped before the no-move table is needed
    }
    TNoMoveTableSlot slot(&ReadNoMoveRegister, HasTable);
    const TChessboard before = child;
    const std::uint16_t v = FindMateByNoMoveRegister(child, slot);
    EXPECT_EQ(std::memcmp(&before, &child, sizeof(TChessboard)), 0);
    EXPECT_EQ(slot.LoadAttempts(), 1);
    // The same probe on the ordinary table of the material: the file read under the no-move name
    // gives the same answer.
    TNoMoveTableSlot ordinarySlot(&ReadOrdinaryTable, HasTable);
    EXPECT_EQ(FindMateByNoMoveRegister(child, ordinarySlot), v);
    EXPECT_GT(v, 1) << "every reply of this child is a proved table mate";
    EXPECT_LE(v, child.m_nMoves + 2);
}

}  // namespace
}  // namespace tarnwick
