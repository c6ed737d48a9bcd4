/*
 * Checks two separate pieces of engine bookkeeping: choosing one first move from recorded search
 * statistics, and counting the machine's processors. The move tests fill a TMoveStatList bound to
 * a fresh problem, let it choose, and then read the outcome from the problem's own vectors and
 * map. The processor tests put FakeQuery in place of the real query, so that g_machine sets the
 * answer and g_nQueries tells a cached reply from a new one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <optional>

#include "core/types.h"
#include "engine/search/modes/move_stats.h"
#include "engine/threads/processor_counts.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

TMove M(int nFrom, int nTo) { return MakeMove(nFrom, nTo); }

// ---------------------------------------------------------------------------------------------
// Scheduled move choice: one row per case (count, ms, flag per record) and the index chosen.

struct TStatCase {
    const char* m_szName;
    std::vector<TMoveStatRecord> m_vRecords;
    int m_nChosen;  // -1: nothing scheduled
};

TEST(ChooseScheduledMove, ChoosesByNodesOrByTime) {
    // A count of 0 rules a record out. With counts 10, 40, 20 the 40 wins although the third
    // record took 200 ms; with 10, 20, 5 none passes 32, so time decides and the 200 ms record
    // wins. A record with flag 0 goes before those with flag 1: 60 is taken over 100.
    const TStatCase aCases[] = {
        {"only record without nodes", {{M(8, 16), 0, 10, 1}}, -1},
        {"most nodes above 32", {{M(8, 16), 10, 5, 1}, {M(9, 17), 40, 80, 1}, {M(10, 18), 20, 200, 1}}, 1},
        {"few nodes, slowest record", {{M(8, 16), 10, 5, 1}, {M(9, 17), 20, 60, 1}, {M(10, 18), 5, 200, 1}}, 2},
        {"clear flag preferred once", {{M(8, 16), 100, 5, 1}, {M(9, 17), 40, 10, 0}, {M(10, 18), 60, 20, 0}}, 2},
        {"clear flag beats more nodes", {{M(8, 16), 100, 5, 1}, {M(9, 17), 40, 10, 0}, {M(10, 18), 30, 20, 1}}, 1},
    };
    for (const TStatCase& c : aCases) {
        TChessProblem problem;
        TMoveStatList list(problem);
        for (const TMoveStatRecord& r : c.m_vRecords) list.Add(r);
        // A stale entry that must vanish even in the row where nothing is scheduled.
        problem.m_mapFirstMoveStats[12345] = 7;
        list.ChooseScheduledMove();
        EXPECT_TRUE(list.Records().empty()) << c.m_szName;
        EXPECT_EQ(problem.m_mapFirstMoveStats.count(12345), 0u) << c.m_szName << ": the map is rebuilt";
        if (c.m_nChosen < 0) {
            EXPECT_TRUE(problem.m_vFirstMoves.empty()) << c.m_szName;
            continue;
        }
        // Fatal on failure, because the next check indexes element 0.
        ASSERT_EQ(problem.m_vFirstMoves.size(), 1u) << c.m_szName;
        EXPECT_TRUE(IsSameMove(problem.m_vFirstMoves[0], c.m_vRecords[std::size_t(c.m_nChosen)].m_move)) << c.m_szName;
        ASSERT_EQ(problem.m_vFirstMoveMarks.size(), 1u);
        EXPECT_TRUE(problem.m_vFirstMoveMarks[0]) << c.m_szName;
    }
}

TEST(ChooseScheduledMove, AScheduledMoveLeavesListAndMapAlone) {
    TChessProblem problem;
    problem.m_vFirstMoves.push_back(M(1, 2));
    problem.m_vFirstMoveMarks.push_back(false);
    problem.m_mapFirstMoveStats[99] = 5;
    TMoveStatList list(problem);
    // With 100 nodes and a clear flag this record would qualify, so an unchanged size shows that
    // the move already present blocked the choice.
    list.Add({M(8, 16), 100, 5, 0});
    list.ChooseScheduledMove();
    EXPECT_EQ(problem.m_vFirstMoves.size(), 1u);
    EXPECT_EQ(problem.m_mapFirstMoveStats.at(99), 5u);
}

// ---------------------------------------------------------------------------------------------
// Processor counts.

std::atomic<int> g_nQueries{0};
// Logical count first, physical second: {12, 6} yields 12 when the first argument of
// GetProcessorCount is true and 6 when it is false.
detail::TProcessorQueryResult g_machine{};
detail::TProcessorQueryResult FakeQuery() {
    g_nQueries.fetch_add(1);
    return g_machine;
}

TEST(ProcessorCounts, CacheAndFallbacks) {
    detail::SetProcessorQuery(&FakeQuery);
    g_machine = {12, 6};
    g_nQueries.store(0);
    EXPECT_EQ(GetProcessorCount(false, true), 6u);
    EXPECT_EQ(GetProcessorCount(true, true), 12u);
    EXPECT_EQ(g_nQueries.load(), 1) << "the second call comes from the cache";
    // The cache still holds 12 and 6 here; passing false as the second argument forces the new
    // query.
    g_machine = {16, 8};
    EXPECT_EQ(GetProcessorCount(true, false), 16u);
    EXPECT_EQ(GetProcessorCount(false, true), 8u) << "a query refreshes both caches";
    EXPECT_EQ(g_nQueries.load(), 2);
    // The topology cannot be read, or one processor: both counts are the logical count.
    g_machine = {4, 0};
    EXPECT_EQ(GetProcessorCount(false, false), 4u);
    g_machine = {1, 7};
    EXPECT_EQ(GetProcessorCount(false, false), 1u);
    // The installed query outlives the test, so the fake is taken out again.
    detail::SetProcessorQuery(nullptr);
    EXPECT_GE(GetProcessorCount(true, false), GetProcessorCount(false, true));
}

TEST(ProcessorCounts, StartupCoreRule) {
    struct TCase {
        std::uint64_t m_nPhysical, m_nLogical;
        std::optional<std::uint64_t> m_on;
    };
    // The values given fit the square root of the physical count, but at least 4: 36 gives 6, 100
    // gives 10, 8 gives 4. Too few logical processors (7/7) or physical ones (4/32) give no value.
    const TCase aCases[] = {
        {6, 12, 4}, {6, 6, std::nullopt}, {8, 8, 4}, {36, 72, 6}, {100, 100, 10}, {7, 7, std::nullopt}, {4, 32, std::nullopt},
    };
    for (const TCase& c : aCases)
        EXPECT_EQ(StartupCoreRule(c.m_nPhysical, c.m_nLogical), c.m_on) << c.m_nPhysical << "/" << c.m_nLogical;
}

}  // namespace
}  // namespace tarnwick
