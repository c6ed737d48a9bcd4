// The striped count of the register's results: exact once its threads are done, whichever
// threads raised it, shared a stripe, ended, or took away what others counted.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "registers/temporary/striped_count.h"

namespace tarnwick {
namespace {

// Runs nThreads threads at once (each waits until all are started), each adding nEach one by one.
void AddOnThreads(TStripedCount& count, int nThreads, int nEach) {
    std::atomic<int> nReady{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < nThreads; ++t)
        aThreads.emplace_back([&count, &nReady, nThreads, nEach] {
            nReady.fetch_add(1);
            while (nReady.load() < nThreads) std::this_thread::yield();
            for (int i = 0; i < nEach; ++i) count.Add(1);
        });
    for (auto& th : aThreads) th.join();
}

TEST(StripedCount, StaysExactWhenThreadsShareStripesEndAndRemoveWhatOthersAdded) {
    constexpr int kThreads = static_cast<int>(TStripedCount::kOwnedStripes) + 8;  // some share the last stripe
    TStripedCount count;
    std::uint32_t nExpected = 0;
    for (int nRound = 0; nRound < 3; ++nRound) {
        // New threads each round take the stripes the last round's threads gave back.
        AddOnThreads(count, kThreads, 300'000);
        nExpected += kThreads * 300'000;
        ASSERT_EQ(count.Load(), nExpected) << nRound;
        // One thread removes part of what the others counted: its own stripe goes below zero.
        std::thread([&count] { count.Sub(3000); }).join();
        count.Sub(1000);
        nExpected -= 4000;
        ASSERT_EQ(count.Load(), nExpected) << nRound;
    }
    // Removing and adding on many threads at once comes out even.
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t)
        aThreads.emplace_back([&count, t] {
            for (int i = 0; i < 500; ++i) (t % 2 == 0) ? count.Add(3) : count.Sub(1);
        });
    for (auto& th : aThreads) th.join();
    nExpected += (kThreads / 2) * 500 * 3 - (kThreads / 2) * 500;
    EXPECT_EQ(count.Load(), nExpected);
}

TEST(StripedCount, StoreExchangeAndSwapReplaceTheWholeCount) {
    TStripedCount a, b;
    std::thread([&a] { a.Add(7); }).join();
    a.Add(5);
    b.Add(40);
    EXPECT_EQ(a.Exchange(2), 12u);
    EXPECT_EQ(a.Load(), 2u);
    a.Swap(b);
    EXPECT_EQ(a.Load(), 40u);
    EXPECT_EQ(b.Load(), 2u);
    b.Store(0);
    std::thread([&b] { b.Add(1); }).join();
    EXPECT_EQ(b.Load(), 1u);
}

// A read between one thread's removal and the addition it removes (counted on another stripe and
// not yet seen) reads below zero: it answers 0, never a wrapped four billion that reads as a full
// register.
TEST(StripedCount, AReadThatFallsBelowZeroAnswersZero) {
    TStripedCount count;
    std::thread([&count] { count.Add(3); }).join();
    count.Sub(5);
    EXPECT_EQ(count.Load(), 0u);
    count.Add(2);
    EXPECT_EQ(count.Load(), 0u);
    count.Add(1);
    EXPECT_EQ(count.Load(), 1u);
}

}  // namespace
}  // namespace tarnwick
