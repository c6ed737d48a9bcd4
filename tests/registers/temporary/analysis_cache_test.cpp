#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "registers/temporary/analysis_cache.h"
#include "register_test_support.h"

namespace tarnwick {
namespace {

TChessboard NodeOf(const TBoard64& board, std::uint16_t nPlies) {
    TChessboard node;
    std::copy(board.begin(), board.end(), node.m_board);
    node.m_nMoves = nPlies;
    return node;
}

// An island map with an open 3x3 block around c3 (squares b2..d4) and everything else closed.
std::array<std::int8_t, 64> OpenBlockMap() {
    std::array<std::int8_t, 64> a;
    a.fill(0);
    for (int f = 1; f <= 3; ++f)
        for (int r = 1; r <= 3; ++r) a[static_cast<std::size_t>(f + 8 * r)] = 1;
    return a;
}

// A king-path stand-in that counts its calls: every region square reaches the target at once.
struct TCountingFunctions {
    std::atomic<int> m_nPathCalls{0};
    TAnalysisFunctions Functions() {
        TAnalysisFunctions f;
        f.fnFindKingPath = [this](const TChessboard&, std::uint8_t, std::uint8_t, const std::array<std::int8_t, 64>&,
                                  const TAnalysisMap&, std::uint8_t& nReported) -> std::int8_t {
            ++m_nPathCalls;
            nReported = 255;
            return 1;
        };
        return f;
    }
};

constexpr std::uint8_t kB2 = 9, kC3 = 18, kD4 = 27, kH8 = 63, kE6 = 44, kE7 = 52, kF6 = 45;

// The build hands back the route cache and the turn-back square it found; with bNeedTurnBack a
// build that found none is not kept (the next call builds again), one that found one is kept with
// both, and without bNeedTurnBack the island is kept either way.
TEST(AnalysisCache, BuildKeptWithItsRouteCacheAndTurnBack) {
    for (const std::uint8_t ucTurnBack : {std::uint8_t(255), kC3}) {
        int nBuilds = 0;
        TAnalysisFunctions f;
        f.fnBuildIslandMap = [&](const TChessboard&, const TSeaSnakeSquares&, TAnalysisMap& analysis) {
            ++nBuilds;
            TSquareList steps;
            steps.Add(kD4);
            analysis.m_routes[kB2] = steps;
            analysis.m_ucTurnBack = ucTurnBack;
            return OpenBlockMap();
        };
        TSeaSnakeSquares key;
        key.m_aSquare[0] = kE6;
        key.m_aSquare[1] = kE7;
        key.m_aSquare[2] = kD4;
        key.m_nFlag = 0;
        key.m_nPieceCode = 0x88;
        const auto node = NodeOf(test::MakeBoard(kB2, kH8, {{kE6, 0x88}}), 13);
        TAnalysisCache cache(f);
        const TAnalysisEntryPtr p = cache.GetOrCompute(node, kE6, kE7, &key, true);
        if (ucTurnBack == 255) {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(cache.Size(), 0u);
            EXPECT_EQ(cache.GetOrCompute(node, kE6, kE7, &key, true), nullptr);
            EXPECT_EQ(nBuilds, 2);
            ASSERT_NE(cache.GetOrCompute(node, kE6, kE7, &key), nullptr);
            EXPECT_EQ(cache.Size(), 1u);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_analysis.m_ucTurnBack, kC3);
        ASSERT_EQ(p->m_analysis.m_routes.count(kB2), 1u);
        EXPECT_TRUE(p->m_analysis.m_routes.at(kB2).Contains(kD4));
        EXPECT_EQ(cache.GetOrCompute(node, kE6, kE7, &key, true), p);
        EXPECT_EQ(nBuilds, 1);
    }
}

TEST(AnalysisCache, KingSquaresOfOneStructureShareAnEntry) {
    TCountingFunctions counting;
    TAnalysisCache cache(counting.Functions());
    const auto a = test::MakeBoard(kB2, kH8, {{kE6, 0x88}});
    const auto b = test::MakeBoard(kC3, kH8, {{kE6, 0x88}});  // same men, king on c3
    const auto nodeA = NodeOf(a, 13);
    cache.Store(nodeA, OpenBlockMap(), kE6, kE7, kD4, TAnalysisMap{}, nullptr);
    EXPECT_EQ(cache.Size(), 1u);
    const TAnalysisEntryPtr pFirst = cache.Find(nodeA, kE6, kE7, nullptr);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->m_nRegion, 9);  // the open block, entered from b2
    EXPECT_EQ(pFirst->m_aTargets[kB2], kD4);
    // King on c3, inside the stored region: the same entry, nothing recomputed.
    const int nCalls = counting.m_nPathCalls;
    EXPECT_EQ(cache.Find(NodeOf(b, 13), kE6, kE7, nullptr), pFirst);
    EXPECT_EQ(counting.m_nPathCalls, nCalls);
    // The rook removed from the key: a rook elsewhere is the same structure.
    const auto moved = test::MakeBoard(kB2, kH8, {{kE7, 0x88}});
    EXPECT_NE(cache.Find(NodeOf(moved, 13), kE7, kE6, nullptr), nullptr);
}

TEST(AnalysisCache, KingOutsideTheRegionGetsAnUpdatedCopy) {
    TCountingFunctions counting;
    TAnalysisCache cache(counting.Functions());
    auto island = OpenBlockMap();
    island[kF6] = 1;  // an open square away from the block
    const auto a = test::MakeBoard(kB2, kH8, {{kE6, 0x88}});
    cache.Store(NodeOf(a, 13), island, kE6, kE7, kD4, TAnalysisMap{}, nullptr);
    const TAnalysisEntryPtr pOld = cache.Find(NodeOf(a, 13), kE6, kE7, nullptr);
    ASSERT_NE(pOld, nullptr);
    ASSERT_FALSE(pOld->RegionHolds(kF6));
    const auto far = test::MakeBoard(kF6, kH8, {{kE6, 0x88}});
    const TAnalysisEntryPtr pNew = cache.Find(NodeOf(far, 13), kE6, kE7, nullptr);
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, pOld);
    EXPECT_TRUE(pNew->RegionHolds(kF6));
    EXPECT_TRUE(pNew->RegionHolds(kB2));  // merged, not replaced
    // The holder of the old entry still sees it as it was.
    EXPECT_FALSE(pOld->RegionHolds(kF6));
    EXPECT_EQ(pOld->m_nRegion, 9);
}

TEST(AnalysisCache, OnlyEntriesMadeNearTheLeavesAreReplaced) {
    TCountingFunctions counting;
    TAnalysisCache cache(counting.Functions());
    const auto a = test::MakeBoard(kB2, kH8, {{kE6, 0x88}});
    auto open = OpenBlockMap();
    auto closed = open;
    closed[kD4] = 0;
    cache.Store(NodeOf(a, 7), open, kE6, kE7, kD4, TAnalysisMap{}, nullptr);  // near the leaves
    cache.Store(NodeOf(a, 13), closed, kE6, kE7, kD4, TAnalysisMap{}, nullptr);
    EXPECT_EQ(cache.Find(NodeOf(a, 13), kE6, kE7, nullptr)->m_aIsland[kD4], 0);
    cache.Store(NodeOf(a, 13), open, kE6, kE7, kD4, TAnalysisMap{}, nullptr);  // kept now
    EXPECT_EQ(cache.Find(NodeOf(a, 13), kE6, kE7, nullptr)->m_aIsland[kD4], 0);
    cache.StoreUnchecked(NodeOf(a, 13), open, kE6, kE7, kD4, TAnalysisMap{}, nullptr);
    EXPECT_EQ(cache.Find(NodeOf(a, 13), kE6, kE7, nullptr)->m_aIsland[kD4], 1);
}

TEST(AnalysisCache, KeyRemovesTheKingAndOneBlackMan) {
    const TAnalysisFunctions none;
    const auto board = test::MakeBoard(kB2, kH8, {{kE6, 0x82}, {kE7, 0x8C}});
    TBoard64 key;
    // A Black pawn on s1 stays; the man on s2 goes.
    EXPECT_TRUE(NormalizeForAnalysisCache(key, kE6, kE7, NodeOf(board, 9), nullptr, none));
    EXPECT_EQ(key[kB2], 0);
    EXPECT_EQ(key[kE6], 0x82);
    EXPECT_EQ(key[kE7], 0);
    // Nothing Black on either square and no guard beside them: nothing more removed.
    EXPECT_FALSE(NormalizeForAnalysisCache(key, kD4, kC3, NodeOf(board, 9), nullptr, none));
    // A Black bishop diagonally next to s1 on the rank of s2.
    const auto guarded = test::MakeBoard(kB2, kH8, {{kF6 + 1, 0x84}});  // g6
    const std::uint8_t kF5 = 37, kA6 = 40;
    EXPECT_TRUE(NormalizeForAnalysisCache(key, kF5, kA6, NodeOf(guarded, 9), nullptr, none));
    EXPECT_EQ(key[kF6 + 1], 0);
    // With a sea-snake record, the man on its first square of the recorded code.
    TSeaSnakeSquares seaSnake;
    seaSnake.m_aSquare[0] = kE7;
    seaSnake.m_nPieceCode = 0x8C;
    EXPECT_TRUE(NormalizeForAnalysisCache(key, kE6, kE6, NodeOf(board, 9), &seaSnake, none));
    EXPECT_EQ(key[kE7], 0);
    EXPECT_EQ(key[kE6], 0x82);
}

TEST(AnalysisCache, ConcurrentFindsAndStoresHandOutWholeEntries) {
    TCountingFunctions counting;
    TAnalysisCache cache(counting.Functions());
    auto island = OpenBlockMap();
    island[kF6] = 1;
    const auto a = test::MakeBoard(kB2, kH8, {{kE6, 0x88}});
    const auto far = test::MakeBoard(kF6, kH8, {{kE6, 0x88}});
    cache.Store(NodeOf(a, 13), island, kE6, kE7, kD4, TAnalysisMap{}, nullptr);
    std::atomic<int> nBad{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 4; ++t) {
        aThreads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const auto node = NodeOf((i + t) % 2 ? a : far, 13);
                if (i % 50 == 0) cache.StoreUnchecked(node, island, kE6, kE7, kD4, TAnalysisMap{}, nullptr);
                const TAnalysisEntryPtr p = cache.Find(node, kE6, kE7, nullptr);
                if (p == nullptr || p->m_nRegion == 0 || p->m_nRegion > 64) ++nBad;
            }
        });
    }
    for (auto& th : aThreads) th.join();
    EXPECT_EQ(nBad.load(), 0);
    EXPECT_EQ(cache.Size(), 1u);
}

}  // namespace
}  // namespace tarnwick
