// The table of White's moves that mated under special heuristics: a hint reads back only for
// its own board, a later hint replaces it, and readers and writers may meet on any slot.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "problem/move_hints.h"

namespace tarnwick {
namespace {

using TBoard = std::array<std::uint8_t, 64>;

TBoard BoardWith(std::initializer_list<std::pair<int, std::uint8_t>> men) {
    TBoard b{};
    for (const auto& [nSquare, c] : men) b[std::size_t(nSquare)] = c;
    return b;
}

TEST(MoveHints, AHintReadsBackForItsOwnBoardOnly) {
    TMoveHintTable table;
    const TBoard a = BoardWith({{4, 6}, {60, 14}, {0, 4}});
    const TBoard b = BoardWith({{4, 6}, {60, 14}, {1, 4}});   // the rook one square on
    const TBoard c = BoardWith({{0, 4}, {4, 6}, {61, 14}});   // the same men, the king elsewhere
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Get(a.data()), 0u) << "nothing before the first hint";

    table.Put(a.data(), 0x01000810u);
    EXPECT_FALSE(table.Empty());
    EXPECT_EQ(table.Get(a.data()), 0x01000810u);
    EXPECT_EQ(table.Get(b.data()), 0u);
    EXPECT_EQ(table.Get(c.data()), 0u);

    table.Put(a.data(), 0x01003830u);
    EXPECT_EQ(table.Get(a.data()), 0x01003830u) << "a later hint replaces the earlier";
    table.Put(b.data(), 0x01000901u);
    EXPECT_EQ(table.Get(a.data()), 0x01003830u);
    EXPECT_EQ(table.Get(b.data()), 0x01000901u);

    table.Clear();
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Get(a.data()), 0u);
    EXPECT_EQ(table.Get(b.data()), 0u);
    table.Put(b.data(), 0x01000901u);
    EXPECT_EQ(table.Get(b.data()), 0x01000901u) << "usable again after a clear";
}

// Threads that write and read hints of many boards at once (the first hint of all among them)
// read either nothing or a hint that was written for that very board: never a torn slot.
TEST(MoveHints, ThreadsReadOnlyHintsOfTheirBoard) {
    TMoveHintTable table;
    constexpr int kThreads = 8, kBoards = 4000;
    std::atomic<int> nWrong{0};
    std::vector<std::thread> vThreads;
    for (int t = 0; t < kThreads; ++t) {
        vThreads.emplace_back([&table, &nWrong, t] {
            for (int i = 0; i < kBoards; ++i) {
                const int k = (i * 7 + t * 131) % kBoards;
                TBoard board{};
                board[std::size_t(k % 64)] = std::uint8_t(1 + k / 64);
                board[std::size_t((k * 5 + 3) % 64)] = 14;
                // Every hint for board k names k in its low bits and a writer in the next.
                table.Put(board.data(), 0x01000000u | std::uint32_t(k) | std::uint32_t(t) << 16);
                const std::uint32_t n = table.Get(board.data());
                if (n != 0 && ((n & 0xFFFF) != std::uint32_t(k) || (n >> 24) != 1)) ++nWrong;
            }
        });
    }
    for (std::thread& th : vThreads) th.join();
    EXPECT_EQ(nWrong.load(), 0);
}

}  // namespace
}  // namespace tarnwick
