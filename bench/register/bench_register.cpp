// Stores and lookups per second on one shared temporary register, with 1 and 32 threads.
// Usage: bench_register [boards (default 1,000,000)] [operations per thread (default 2,000,000)]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "registers/temporary/temporary_register.h"
#include "bench/common/usage.h"

namespace {

using tarnwick::TAggregatedTemporaryChessboardRegister;
using tarnwick::TBoard64;

std::vector<TBoard64> RandomBoards(std::size_t nCount) {
    static constexpr std::uint8_t aCodes[] = {0x44, 0x48, 0x4C, 0x50, 0x84, 0x88, 0x8C, 0x90};
    std::mt19937_64 rng(12345);
    std::vector<TBoard64> a(nCount);
    for (auto& board : a) {
        board.fill(0);
        board[rng() % 64] = 0x41;
        for (;;) {
            const auto sq = rng() % 64;
            if (board[sq] == 0) { board[sq] = 0x81; break; }
        }
        for (int i = 0; i < 4; ++i) {
            const auto sq = rng() % 64;
            if (board[sq] == 0) board[sq] = aCodes[rng() % 8];
        }
    }
    return a;
}

template <typename TFn>
double Run(int nThreads, std::size_t nOpsPerThread, TFn fn) {
    std::vector<std::thread> aThreads;
    std::atomic<int> nReady{0};
    std::atomic<bool> bGo{false};
    for (int t = 0; t < nThreads; ++t)
        aThreads.emplace_back([&, t] {
            ++nReady;
            while (!bGo.load()) std::this_thread::yield();
            fn(t, nOpsPerThread);
        });
    while (nReady.load() < nThreads) std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    bGo = true;
    for (auto& th : aThreads) th.join();
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(nOpsPerThread) * nThreads / dSeconds;
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    const std::size_t nBoards = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    const std::size_t nOps = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2'000'000;
    const auto aBoards = RandomBoards(nBoards);
    std::printf("register bench: %zu boards, %zu operations per thread, %u hardware threads\n", nBoards, nOps,
                std::thread::hardware_concurrency());
    for (const int nThreads : {1, 32}) {
        TAggregatedTemporaryChessboardRegister reg;
        reg.SetRegisterSizeLimit(1ull << 34, 0);  // no element limit: the bench measures the map
        reg.SetHashSize(0x400000, true);
        const double dStores = Run(nThreads, nOps, [&](int t, std::size_t n) {
            std::mt19937_64 rng(static_cast<std::uint64_t>(t) + 1);
            for (std::size_t i = 0; i < n; ++i) {
                const auto& board = aBoards[rng() % aBoards.size()];
                reg.StoreResult(static_cast<std::uint16_t>(5 + 2 * (i % 5)), board, (i & 1) != 0, 0, 0, 1);
            }
        });
        std::atomic<std::uint64_t> nHits{0};
        const double dLookups = Run(nThreads, nOps, [&](int t, std::size_t n) {
            std::mt19937_64 rng(static_cast<std::uint64_t>(t) + 1000);
            std::uint64_t nLocalHits = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const auto& board = aBoards[rng() % aBoards.size()];
                nLocalHits += reg.FindResult(static_cast<std::uint16_t>(7 + 2 * (i % 3)), board, 0, 0) != 254;
            }
            nHits += nLocalHits;
        });
        std::printf("threads %2d: stores %12.0f /s, lookups %12.0f /s (%.1f %% answered), %u results held\n", nThreads,
                    dStores, dLookups, 100.0 * static_cast<double>(nHits.load()) / (static_cast<double>(nOps) * nThreads),
                    reg.ElementsIn());
    }
    return 0;
}
