// The root's online answer before a run: which roots ask (switch, plies, men, a covering table)
// and that a qualifying root's answer is in the cache when the search starts.
#include "solving/online_prefetch.h"

#include "online/lichess_lookup.h"
#include "tables/generator.h"
#include "tests/online/online_fixture.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::test {
namespace {

class OnlinePrefetch : public TOnlineTest {};

TEST_F(OnlinePrefetch, OnlyLongFewMenRootsWithoutATableAsk) {
    TChessboard kqk = Position("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1");
    TChessboard eight = Position("k7/ppp5/1K6/8/8/8/PP6/6Q1 w - - 0 1");   // 8 men
    platform::test::TTempDir dir;
    const tables::TTableFolders empty{dir.Path(), {}};
    const struct {
        const char* m_szCase;
        TChessboard* m_pNode;
        int m_nPlies;
        bool m_bSwitch;
        bool m_bExpected;
    } aRows[] = {
        {"long, few men", &kqk, 15, true, true},
        {"14 plies", &kqk, 13, true, false},
        {"switch off", &kqk, 15, false, false},
        {"8 men", &eight, 15, true, false},
    };
    for (const auto& r : aRows) {
        r.m_pNode->m_nMoves = std::uint16_t(r.m_nPlies);
        Options().m_bOnlineTablebase = r.m_bSwitch;
        EXPECT_EQ(ShouldPrefetchRootOnlineAnswer(*r.m_pNode, std::nullopt), r.m_bExpected) << r.m_szCase;
        EXPECT_EQ(ShouldPrefetchRootOnlineAnswer(*r.m_pNode, empty), r.m_bExpected) << r.m_szCase << " (no tables)";
    }
    // A verified table of the root's material: the search reads the table, nobody is asked.
    Options().m_bOnlineTablebase = true;
    kqk.m_nMoves = 15;
    tables::TGlobalRegisterMap map(empty);
    ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "Q", {}).m_bOk);
    EXPECT_FALSE(ShouldPrefetchRootOnlineAnswer(kqk, empty));
}

TEST_F(OnlinePrefetch, AQualifyingRootIsAnsweredBeforeTheSearch) {
    TLoopbackTablebaseServer server;
    Use(server);
    const std::string sFen = "k7/8/1K6/8/8/8/8/6R1 w - - 0 1";
    server.SetCanned(sFen, TCannedPage{200, R"({"category":"win","dtm":1,"moves":[{"uci":"g1g8","category":"loss","dtm":0}]})", 0});
    TChessboard root = Position(sFen);
    root.m_nMoves = 13;
    EXPECT_EQ(PrefetchRootOnlineAnswer(root, std::nullopt), 0);
    EXPECT_EQ(server.RequestCount(), 0);
    root.m_nMoves = 15;
    const int nWaited = PrefetchRootOnlineAnswer(root, std::nullopt);
    EXPECT_LE(nWaited, kOnlineWaitMs + 500);
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_NE(FindCachedLiChessAnswer(root), nullptr);
}

}  // namespace
}  // namespace tarnwick::test
