// The guard list of the figure-unblock heuristic at a node.
#include "engine/search/modes/node_dlfu.h"

#include <gtest/gtest.h>

#include "core/heuristic_hooks.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(NodeDLFU, SetAtTheRootAndMerge) {
    TChessboard b = FromFen("k7/1p6/2n5/8/8/8/8/K7 w - -", 5);
    AttachSearchData(b);
    // Given squares come first and marked ones follow: b7 takes index 0, c6 index 1, and a8 is
    // appended at index 2. The repeated c6 adds nothing, so two plus two gives a count of 3.
    const std::uint8_t aSquares[2] = {std::uint8_t(String2Square("b7")), std::uint8_t(String2Square("c6"))};
    TSquareList marked;
    marked.Add(std::uint8_t(String2Square("c6")));  // already listed: not added twice
    marked.Add(std::uint8_t(String2Square("a8")));
    SetDLFUSquares(b, 2, aSquares, &marked);
    TSearchStatePlain& td = ThreadState(b);
    EXPECT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(td.m_DLFU.m_ucCount, 3);
    EXPECT_EQ(FindDLFUSquareIndex(b, String2Square("a8")), 2);
    EXPECT_EQ(FindDLFUSquareIndex(b, String2Square("h1")), 255);
    // 255 is both the "not listed" answer and the value of an unused entry, so searching for 255
    // itself finds index 3, just past the three filled ones.
    EXPECT_EQ(FindDLFUSquareIndex(b, 255), 3) << "the first free slot";
    EXPECT_EQ(td.m_DLFU.m_bPawns, 1) << "a Black pawn on b7 at the root";
    EXPECT_EQ(td.m_DLFU.m_bRoot, 1);
    EXPECT_EQ(b.HeurParams, ComputeHeurParams(b));
    FreeSearchData(b);
}

TEST(NodeDLFU, FullListAndRootDrivers) {
    TChessboard b = FromFen("k7/8/8/8/8/8/8/K7 w - -", 5);
    AttachSearchData(b);
    std::uint8_t aEight[8];
    // Squares 16 to 23 fill all eight entries, so the marked square 40 finds no room and is
    // dropped without disturbing the count.
    for (int i = 0; i < 8; ++i) aEight[i] = std::uint8_t(16 + i);
    TSquareList marked;
    marked.Add(40);
    SetDLFUSquares(b, 8, aEight, &marked);
    EXPECT_EQ(ThreadState(b).m_DLFU.m_ucCount, 8);
    EXPECT_EQ(FindDLFUSquareIndex(b, 40), 255);
    // A node of a root driver is left alone.
    TChessboard driver = FromFen("k7/8/8/8/8/8/8/K7 w - -", 5);
    // The driver borrows b's search data, so a write that got past the search-type test would show
    // in b's list: its count would fall from 8 to 1.
    driver.m_pSearchData = b.m_pSearchData;
    driver.m_ucSearchType = 2;
    // Copied after both fields are set, so the byte comparison sees only what the call changes.
    const TChessboard before = driver;
    SetDLFUSquares(driver, 1, aEight);
    EXPECT_TRUE(SameBytes(before, driver));
    EXPECT_EQ(ThreadState(b).m_DLFU.m_ucCount, 8);
    // The data belongs to b and is freed once, through b; the borrowed pointer is dropped first.
    driver.m_pSearchData = nullptr;
    FreeSearchData(b);
}

// The knight goes d5-e3-f5, so listing f5 four plies later must record d5 as its origin, found by
// following both moves backwards.
TEST(NodeDLFU, OriginTracedBackAlongTheLine) {
    test::TPlayedLine line("k7/8/8/3n4/8/8/8/K7 b - - 0 1", 4);
    AttachSearchData(line.Node());
    line.Play("d5e3");
    line.Play("a1a2");
    line.Play("e3f5");
    TChessboard& b = line.Play("a2a1");
    const std::uint8_t aSquares[1] = {std::uint8_t(String2Square("f5"))};
    SetDLFUSquares(b, 1, aSquares);
    TSearchStatePlain& td = ThreadState(b);
    EXPECT_EQ(td.m_DLFU.m_aucOrigins[0], String2Square("d5"));
    EXPECT_EQ(td.m_DLFU.m_bRoot, 0);
    FreeSearchData(line.Node());
}

}  // namespace
}  // namespace tarnwick
