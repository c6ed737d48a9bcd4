// F5 with verified endgame tables in the window's folders: a root they cover is answered from
// them (the same keys as a search without them), a later position by the pre-pass without a
// search, and a table whose manifest no longer holds is never read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "core/heuristic_rules.h"
#include "engine/search/stores/table_probe.h"
#include "model_fixture.h"
#include "solving/user_moves.h"
#include "tables/generator.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

class SolvingWithTables : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        m_nRatioBefore = Options().m_nMaxMemRatioForPrecalculatedData;
        m_bForceDiskBefore = Options().m_bGlobalRegisterForceDiskAccess;
        Options().m_bGlobalRegisterForceDiskAccess = false;  // tables in memory within the budget
        tables::TGlobalRegisterMap map({m_dir, {}});
        tables::TGeneratorOptions options;
        options.m_nThreads = 4;
        for (const char* sz : {"Q", "R"}) {
            const auto r = tables::GeneratePrecalculatedData(map, sz, options);
            ASSERT_TRUE(r.m_bOk) << sz << ": " << r.m_sError;
            if (std::string(sz) == "R") m_rookData = r.m_dataFile;
        }
        m_pModel->SetTableFolders({m_dir, {}});
        // Kc6 and Rh1 against Ka8: mate in two (Kb6 Kb8 Rh8), so a third move leaves room.
        Open(ProblemBlock(1, 3, "k7/8/2K5/8/8/8/8/7R"));
    }
    void TearDown() override {
        TModelTest::TearDown();   // the model switches the probes off as it goes
        Options().m_nMaxMemRatioForPrecalculatedData = m_nRatioBefore;
        Options().m_bGlobalRegisterForceDiskAccess = m_bForceDiskBefore;
    }
    bool m_bForceDiskBefore = true;
    // Every key of the start position, sorted, with the run's table verdicts and root bit.
    struct TRun {
        std::vector<std::string> m_vKeys;
        std::uint64_t m_nVerdicts = 0;
        bool m_bRootCovered = false;
    };
    TRun SolveStart(std::uint8_t nRatio) {
        Options().m_nMaxMemRatioForPrecalculatedData = nRatio;
        m_pModel->TakeBackAllMoves();
        TRun run;
        EXPECT_TRUE(m_pModel->StartSolving(true));
        Finish();
        run.m_vKeys = m_pModel->SolutionTexts();
        std::sort(run.m_vKeys.begin(), run.m_vKeys.end());
        run.m_nVerdicts = TableProbeVerdicts();
        run.m_bRootCovered = (CurrentProblem()->GetPosition()->m_shPositionTraits & TRAIT_PRECALCULATED_DATA) != 0;
        return run;
    }
    // F5 after Kb6 Kb8 (Rh8 mates at once); the status line tells where the answer came from.
    std::wstring SolveLater(std::uint8_t nRatio) {
        Options().m_nMaxMemRatioForPrecalculatedData = nRatio;
        m_pModel->TakeBackAllMoves();
        for (const char* sz : {"c6b6", "a8b8"})
            EXPECT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made) << sz;
        EXPECT_TRUE(m_pModel->StartSolving(false));
        Finish();
        // The shortest mate comes first, whichever way it was found.
        EXPECT_FALSE(m_pModel->SolutionTexts().empty());
        if (!m_pModel->SolutionTexts().empty()) {
            EXPECT_NE(m_pModel->SolutionTexts().front().find("h8"), std::string::npos) << m_pModel->SolutionTexts().front();
        }
        return m_pModel->StatusText();
    }
    static bool FromTables(const std::wstring& s) { return s.find(L" (from register)") != std::wstring::npos; }

    std::uint8_t m_nRatioBefore = 20;
    std::filesystem::path m_rookData;
};

TEST_F(SolvingWithTables, ACoveredRootIsAnsweredFromTheVerifiedTables) {
    // Without precalculated data the search alone decides, and the probes are off.
    const TRun plain = SolveStart(0);
    ASSERT_FALSE(plain.m_vKeys.empty());
    EXPECT_FALSE(TableProbesEnabled());
    EXPECT_EQ(plain.m_nVerdicts, 0u);
    EXPECT_FALSE(plain.m_bRootCovered);
    // With it the tables decide the lines below the root: the same keys.
    const TRun tables = SolveStart(20);
    EXPECT_TRUE(TableProbesEnabled());
    EXPECT_EQ(tables.m_vKeys, plain.m_vKeys);
    EXPECT_GT(tables.m_nVerdicts, 0u);
    EXPECT_TRUE(tables.m_bRootCovered) << "the engine keeps the root's decision";
    // A later position of the material: the pre-pass answers without a search.
    EXPECT_TRUE(FromTables(SolveLater(20))) << platform::WideToUtf8(m_pModel->StatusText());
    EXPECT_FALSE(FromTables(SolveLater(0))) << platform::WideToUtf8(m_pModel->StatusText());
    // The problem's own refusal wins over the options.
    CurrentProblem()->m_nOptions |= OPT_NOGLOBREG;
    const TRun refused = SolveStart(20);
    EXPECT_FALSE(TableProbesEnabled());
    EXPECT_EQ(refused.m_vKeys, plain.m_vKeys);
    EXPECT_FALSE(refused.m_bRootCovered);
}

// A later position with no mate within its plies: the pre-pass names the tables' longer mates,
// counted from the problem's start (1.Rh2 Kb7 in a #3 leaves two moves; the shortest mate there,
// 2.Rc2, takes four: a #5 from the start).
TEST_F(SolvingWithTables, ALaterPositionNamesTheMatesBeyondItsPlies) {
    Options().m_nMaxMemRatioForPrecalculatedData = 20;
    Open(ProblemBlock(2, 3, "8/k7/8/1K6/8/8/8/7R"));
    for (const char* sz : {"h1h2", "a7b7"})
        ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made) << sz;
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish();
    const std::wstring s = m_pModel->StatusText();
    EXPECT_TRUE(m_pModel->SolutionTexts().empty());
    EXPECT_EQ(s.rfind(Text(TText::NoSolution) + L" >> #5 Rh2-c2", 0), 0u) << platform::WideToUtf8(s);
    EXPECT_TRUE(FromTables(s)) << platform::WideToUtf8(s);
    EXPECT_EQ(m_pModel->Line().Line().size(), 2u) << "nothing to play";
}

// With keys found, the tables' longer mates still follow them: after Kb6 Kb8 (two moves left in
// the #3) Rh8 mates at once, the moves that mate only later are named after " >> #".
TEST_F(SolvingWithTables, TheMatesBeyondThePliesFollowTheKeys) {
    const std::string s = platform::WideToUtf8(SolveLater(20));
    ASSERT_TRUE(FromTables(platform::Utf8ToWide(s))) << s;
    const std::size_t nLong = s.find(" >> #");
    ASSERT_NE(nLong, std::string::npos) << s;
    EXPECT_EQ(s.rfind("Rh1-h8x", 0), 0u) << s;
    // The keys come first, each mate beyond the plies is counted from the problem's start.
    EXPECT_LT(s.find("Rh1-h8x"), nLong) << s;
    EXPECT_EQ(s.find(" >> #1 "), std::string::npos) << s;
    EXPECT_EQ(s.find(" >> #2 "), std::string::npos) << s;
    EXPECT_EQ(s.find(" >> #3 "), std::string::npos) << s;
}

// A refuted position answered from the tables names one refutation, as a search does, and every
// F5 on Black to move after 1.Qg1-g5 (KQK, mate in four more): the tables and the search name the
// same defences in the same order and play the same one.
TEST_F(SolvingWithTables, ADefenceIsNamedAndPlayedAlikeWithAndWithoutTheTables) {
    Open(ProblemBlock(2, 5, "8/8/3k4/1K6/8/8/8/6Q1"));
    std::vector<std::wstring> vNamed;
    std::vector<TMove> vPlayed;
    for (const std::uint8_t nRatio : {std::uint8_t(20), std::uint8_t(0)}) {
        Options().m_nMaxMemRatioForPrecalculatedData = nRatio;
        m_pModel->TakeBackAllMoves();
        ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq("g1"), Sq("g5"))), TUserMoveResult::Made);
        ASSERT_TRUE(m_pModel->StartSolving(false));
        Finish();
        const std::wstring s = m_pModel->StatusText();
        // The names up to the run's time, which differs.
        vNamed.push_back(s.substr(0, s.find(L" (")));
        ASSERT_EQ(m_pModel->Line().Line().size(), 2u) << platform::WideToUtf8(s);
        vPlayed.push_back(m_pModel->Line().Line().back());
    }
    EXPECT_EQ(vNamed[0], vNamed[1]) << platform::WideToUtf8(vNamed[0]) << "\n" << platform::WideToUtf8(vNamed[1]);
    EXPECT_NE(vNamed[0].find(L"Equivalent moves: "), std::wstring::npos) << platform::WideToUtf8(vNamed[0]);
    EXPECT_TRUE(IsSameMove(vPlayed[0], vPlayed[1]));
}

// A long defence whose replies keep no castling right by the line, though a reply brings the
// rook into its corner (Ra5-a8) or White's rook has just come back to h1: every reply is read
// from the tables, at once, and the window names and plays what the command line names (a
// search of it would run for minutes).
TEST_F(SolvingWithTables, ALongDefenceIsReadFromTheTablesWhereTheBoardAloneWouldShowARight) {
    {
        tables::TGlobalRegisterMap map({m_dir, {}});
        tables::TGeneratorOptions options;
        options.m_nThreads = 4;
        const auto r = tables::GeneratePrecalculatedData(map, "Qr", options);
        ASSERT_TRUE(r.m_bOk) << r.m_sError;
    }
    Options().m_nMaxMemRatioForPrecalculatedData = 20;
    const struct {
        const char* m_szFen;
        int m_nMoves;
        const char* m_szKey;
        const char* m_szNamed;   // as tarnwick-cli solve --defence names the defences
    } rows[] = {
        {"4k3/7K/8/r7/8/8/8/1Q6", 31, "b1b2", "Ra5-d5"},
        {"8/8/8/8/8/3k4/8/4K1R1", 21, "g1h1", "Kd3-c4\nEquivalent moves: Kd3-e4"},
    };
    int nId = 10;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.m_szFen);
        Open(ProblemBlock(++nId, r.m_nMoves, r.m_szFen));
        ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(r.m_szKey), Sq(r.m_szKey + 2))), TUserMoveResult::Made);
        const auto tStart = std::chrono::steady_clock::now();
        ASSERT_TRUE(m_pModel->StartSolving(false));
        Finish();
        EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(30));
        const std::string s = platform::WideToUtf8(m_pModel->StatusText());
        const std::string sNamed = platform::WideToUtf8(Text(TText::MatesWhateverBlackDoes)) + r.m_szNamed;
        EXPECT_EQ(s.rfind(sNamed, 0), 0u) << s;
        EXPECT_EQ(s.find(sNamed + ","), std::string::npos) << s;
        ASSERT_EQ(m_pModel->Line().Line().size(), 2u) << s;
        EXPECT_EQ(BoardMoveText(m_pModel->Line().Node(1), m_pModel->Line().Line().back()),
                  std::string(r.m_szNamed).substr(0, 6));
    }
}

// one when all are asked for (the one named alone first).
TEST_F(SolvingWithTables, ARefutedPositionNamesOneRefutationUnlessAllAreAsked) {
    Options().m_nMaxMemRatioForPrecalculatedData = 20;
    Open(ProblemBlock(2, 2, "8/8/8/8/8/2R5/8/K2k4"));
    std::vector<std::string> vRuns;
    for (const bool bAll : {false, true}) {
        m_pModel->TakeBackAllMoves();
        ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq("c3"), Sq("c8"))), TUserMoveResult::Made);
        ASSERT_TRUE(m_pModel->StartSolving(bAll));
        Finish();
        vRuns.push_back(platform::WideToUtf8(m_pModel->StatusText()));
        // The word of the stored defences is not the tables'.
        EXPECT_FALSE(FromTables(m_pModel->StatusText())) << vRuns.back();
    }
    // Kd1-d2, Kd1-e2 and Kd1-e1 all escape a mate in two after 1.Rc8.
    const std::string sRefuted = platform::WideToUtf8(Text(TText::RefutationsFound));
    ASSERT_EQ(vRuns[0].rfind(sRefuted, 0), 0u) << vRuns[0];
    ASSERT_EQ(vRuns[1].rfind(sRefuted, 0), 0u) << vRuns[1];
    const std::string sOne = vRuns[0].substr(sRefuted.size(), 6);
    EXPECT_EQ(vRuns[0].find(", "), std::string::npos) << vRuns[0];
    EXPECT_EQ(vRuns[1].rfind(sRefuted + sOne + ", ", 0), 0u) << vRuns[1];
    for (const char* sz : {"Kd1-d2", "Kd1-e2", "Kd1-e1"}) EXPECT_NE(vRuns[1].find(sz), std::string::npos) << sz;
}

TEST_F(SolvingWithTables, ATableWhoseManifestFailsIsNeverRead) {
    const TRun plain = SolveStart(0);
    // One value changed: the file no longer matches its manifest.
    std::vector<char> a;
    {
        std::ifstream in(m_rookData, std::ios::binary);
        a.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(a.size(), 1000u);
    for (std::size_t i = 1; i < a.size(); ++i)
        if (a[i] > 1) {
            a[i] = 0;   // a mate stored as none
            break;
        }
    std::ofstream(m_rookData, std::ios::binary | std::ios::trunc).write(a.data(), std::streamsize(a.size()));
    const TRun run = SolveStart(20);
    EXPECT_EQ(run.m_vKeys, plain.m_vKeys);
    EXPECT_EQ(run.m_nVerdicts, 0u);
    EXPECT_FALSE(run.m_bRootCovered);
    EXPECT_FALSE(FromTables(SolveLater(20))) << platform::WideToUtf8(m_pModel->StatusText());
}

// A problem's own memory limit for the tables holds for its runs: at 1 MiB the table of queen
// and rook against the king (2.6 MB) is read from disk, and the keys stay those the table gives
// when it is held in memory under the options' share.
TEST_F(SolvingWithTables, AProblemsMemoryLimitReadsALargeTableFromDisk) {
    {
        tables::TGlobalRegisterMap map({m_dir, {}});
        tables::TGeneratorOptions options;
        options.m_nThreads = 4;
        const auto r = tables::GeneratePrecalculatedData(map, "QR", options);
        ASSERT_TRUE(r.m_bOk) << r.m_sError;
    }
    // Fifteen plies: the root's decision loads the table, and the search reads it below the root.
    Open(ProblemBlock(3, 8, "8/8/8/4k3/8/8/8/K2Q3R"));
    const auto solve = [&](std::int32_t nLimitMB) {
        CurrentProblem()->m_nGlobalRegisterMB = nLimitMB;
        const TRun run = SolveStart(20);
        return std::pair(run, TableHoldingOf(*CurrentProblem()->GetPosition(), TTableLoad::Never));
    };
    const auto [onDisk, eDisk] = solve(1);
    EXPECT_EQ(TableMemoryBudget(), std::uint64_t(1) << 20);
    EXPECT_EQ(eDisk, TTableHolding::OnDisk);
    EXPECT_GT(onDisk.m_nVerdicts, 0u);
    EXPECT_TRUE(onDisk.m_bRootCovered) << "a long search pays for the reads from disk";
    const auto [inMemory, eMemory] = solve(-1);
    EXPECT_GT(TableMemoryBudget(), std::uint64_t(3) << 20);
    EXPECT_EQ(eMemory, TTableHolding::InMemory);
    EXPECT_GT(inMemory.m_nVerdicts, 0u);
    ASSERT_FALSE(inMemory.m_vKeys.empty());
    EXPECT_EQ(onDisk.m_vKeys, inMemory.m_vKeys);
}

}  // namespace
}  // namespace tarnwick::ui::test
