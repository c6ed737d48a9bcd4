// Many threads storing and probing one register at once, with colliding buckets. Run it under
// the tsan preset as well: it must pass without a race report.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "registers/temporary/temporary_register.h"
#include "register_test_support.h"

namespace tarnwick {
namespace {

constexpr int kThreads = 8;

// The truth of one board: a mate within m_nPlies, or no mate within m_nPlies.
struct TTruth {
    bool m_bMate;
    std::uint16_t m_nPlies;
};

std::vector<TTruth> MakeTruths(std::size_t nCount) {
    std::mt19937 rng(77);
    std::vector<TTruth> a(nCount);
    for (auto& t : a) t = {rng() % 2 == 0, static_cast<std::uint16_t>(7 + 2 * (rng() % 6))};
    return a;
}

// An answer is wrong when it claims more than the truth allows.
bool IsConsistent(std::uint8_t nAnswer, const TTruth& truth, std::uint16_t n) {
    switch (nAnswer) {
    case kRegisterMate: return truth.m_bMate && n >= truth.m_nPlies;
    case kRegisterNoMate: return !truth.m_bMate && n <= truth.m_nPlies;
    case kRegisterUnknown: return true;
    default: return false;
    }
}

TEST(RegisterStress, ConcurrentStoresAndProbesLoseNothing) {
    const auto aBoards = test::DistinctBoards(6000, 123);
    const auto aTruths = MakeTruths(aBoards.size());
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(64, true);  // about a hundred boards a bucket: sorted vectors under contention
    std::atomic<int> nWrong{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t) {
        aThreads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<std::uint32_t>(t + 1));
            for (int i = 0; i < 30'000; ++i) {
                const std::size_t k = rng() % aBoards.size();
                const TTruth& truth = aTruths[k];
                const auto nSlack = static_cast<std::uint16_t>(2 * (rng() % 3));
                switch (rng() % 4) {
                case 0:  // a true but weaker result: a longer mate, a shorter no-mate
                    reg.StoreResult(truth.m_bMate ? static_cast<std::uint16_t>(truth.m_nPlies + nSlack)
                                                  : static_cast<std::uint16_t>(truth.m_nPlies - nSlack),
                                    aBoards[k], truth.m_bMate, 0, 0, 1);
                    break;
                case 1:  // a doubtful no-mate under one of four heuristic keys
                    reg.StoreSubRegisterResult(9, aBoards[k], 1 + static_cast<std::uint32_t>(k % 4), 0);
                    break;
                default: {
                    const auto n = static_cast<std::uint16_t>(5 + 2 * (rng() % 8));
                    if (!IsConsistent(reg.FindResult(n, aBoards[k], 0, 0), truth, n)) ++nWrong;
                    const std::uint8_t nSub = reg.FindResult(n, aBoards[k], 1 + static_cast<std::uint32_t>(k % 4), 0);
                    if (nSub != kRegisterDoubtful && !IsConsistent(nSub, truth, n)) ++nWrong;
                    break;
                }
                }
            }
            // Each thread finally stores the exact truth of its share of the boards.
            for (std::size_t k = static_cast<std::size_t>(t); k < aBoards.size(); k += kThreads) {
                reg.StoreResult(aTruths[k].m_nPlies, aBoards[k], aTruths[k].m_bMate, 0, 0, 1);
                reg.StoreSubRegisterResult(9, aBoards[k], 1 + static_cast<std::uint32_t>(k % 4), 0);
            }
        });
    }
    for (auto& th : aThreads) th.join();
    EXPECT_EQ(nWrong.load(), 0);
    EXPECT_EQ(reg.MainElementsIn(), aBoards.size());
    EXPECT_EQ(reg.DoubtfulElementsIn(), aBoards.size());
    EXPECT_EQ(reg.SubRegisterCount(), 4u);
    for (std::size_t k = 0; k < aBoards.size(); ++k) {
        std::uint32_t nCounts = 0;
        ASSERT_TRUE(reg.ReadCounts(aBoards[k].data(), nCounts)) << k;
        EXPECT_EQ(aTruths[k].m_bMate ? MateCount(nCounts) : NoMateCount(nCounts), aTruths[k].m_nPlies) << k;
        EXPECT_EQ(aTruths[k].m_bMate ? NoMateCount(nCounts) : MateCount(nCounts), 0) << k;
        EXPECT_EQ(reg.FindResult(9, aBoards[k], 1 + static_cast<std::uint32_t>(k % 4), 0),
                  aTruths[k].m_bMate ? (aTruths[k].m_nPlies <= 9 ? 1 : 255) : (aTruths[k].m_nPlies >= 9 ? 0 : 255));
    }
}

// The clean-up runs while the other threads store and probe: answers stay true and the count
// stays near the limit (each thread may pass the guard once before the count is seen).
TEST(RegisterStress, CleanupUnderConcurrentLoadGivesNoWrongAnswer) {
    const auto aBoards = test::DistinctBoards(20'000, 321);
    const auto aTruths = MakeTruths(aBoards.size());
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x1000, true);
    reg.SetRegisterSizeLimit(16ull << 30, 1);  // 7,973 results
    const std::uint32_t nMax = reg.MaxElements();
    std::atomic<int> nWrong{0};
    std::atomic<std::uint32_t> nPeak{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t) {
        aThreads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<std::uint32_t>(100 + t));
            for (int i = 0; i < 20'000; ++i) {
                const std::size_t k = rng() % aBoards.size();
                const TTruth& truth = aTruths[k];
                if (rng() % 2 == 0) {
                    if (rng() % 8 == 0) reg.StoreSubRegisterResult(9, aBoards[k], 5, 0);
                    else reg.StoreResultBudgeted(truth.m_nPlies, aBoards[k], truth.m_bMate, 0, 0, 1);
                    std::uint32_t nNow = reg.ElementsIn(), nOld = nPeak.load();
                    while (nNow > nOld && !nPeak.compare_exchange_weak(nOld, nNow)) {}
                } else {
                    const auto n = static_cast<std::uint16_t>(5 + 2 * (rng() % 8));
                    if (!IsConsistent(reg.FindResult(n, aBoards[k], 0, 0), truth, n)) ++nWrong;
                }
            }
        });
    }
    for (auto& th : aThreads) th.join();
    EXPECT_EQ(nWrong.load(), 0);
    EXPECT_LE(nPeak.load(), nMax + kThreads);
    ResetLastRemovedMoveCount();
}

}  // namespace
}  // namespace tarnwick
