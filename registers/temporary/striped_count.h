// TStripedCount: a count of results that every search thread raises at once.
//
// One shared counter costs a locked add per insert on a line every other thread's insert has
// just written, and the lock also waits for the insert's own stores to the new item to reach
// the cache: with 32 threads that one instruction was nine tenths of the main store's own time.
// Here each thread owns one of kOwnedStripes counters (its CurrentThreadSlot), each on a line of
// its own, and raises it with a plain load and store (no other thread writes it); a thread that
// finds every stripe owned shares the last one, with locked adds. A read sums the stripes.
//
// A stripe may go below zero (a clean-up on one thread removes what others counted), so the
// stripes are signed and the sum is what counts. Exact whenever no change runs; while changes
// run, a read is off by at most the changes in flight and never leaves 0 .. UINT32_MAX.
// Store and Exchange are for times when nothing else changes the count.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/locks.h"

namespace tarnwick {

class TStripedCount {
public:
    static constexpr std::size_t kOwnedStripes = kOwnedThreadSlots;

    TStripedCount() noexcept = default;
    TStripedCount(const TStripedCount&) = delete;
    TStripedCount& operator=(const TStripedCount&) = delete;

    void Add(std::uint32_t n) noexcept { Change(static_cast<std::int64_t>(n)); }
    void Sub(std::uint32_t n) noexcept { Change(-static_cast<std::int64_t>(n)); }

    [[nodiscard]] std::uint32_t Load() const noexcept {
        std::int64_t nSum = 0;
        for (const TStripe& stripe : m_aStripes) nSum += stripe.m_n.load(std::memory_order_relaxed);
        return static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(nSum, 0, std::numeric_limits<std::uint32_t>::max()));
    }
    void Store(std::uint32_t n) noexcept {
        for (TStripe& stripe : m_aStripes) stripe.m_n.store(0, std::memory_order_relaxed);
        m_aStripes[0].m_n.store(n, std::memory_order_relaxed);
    }
    std::uint32_t Exchange(std::uint32_t n) noexcept {
        const std::uint32_t nOld = Load();
        Store(n);
        return nOld;
    }
    void Swap(TStripedCount& other) noexcept { Store(other.Exchange(Load())); }

private:
    struct alignas(64) TStripe {
        std::atomic<std::int64_t> m_n{0};
    };
    void Change(std::int64_t n) noexcept {
        const std::size_t i = CurrentThreadSlot();
        std::atomic<std::int64_t>& stripe = m_aStripes[i].m_n;
        if (i == kSharedThreadSlot) [[unlikely]] stripe.fetch_add(n, std::memory_order_relaxed);
        else stripe.store(stripe.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }

    TStripe m_aStripes[kOwnedStripes + 1];
};

}  // namespace tarnwick
