#include "engine/threads/thread_setup.h"

#include <atomic>
#include <limits>

namespace tarnwick {

namespace {
std::atomic<std::uint64_t> g_nLevelIdsHandedOut{0};
}  // namespace

std::int32_t AcquireLevelThreadNumbers(int nCount) noexcept {
    const std::uint64_t n = nCount < 1 ? 1u : std::uint64_t(nCount);
    // The numbers run through [kLevelIdBase, INT32_MAX - 256) and start again at the base; a
    // block never straddles the end.
    constexpr std::uint64_t kSpan = std::uint64_t(std::numeric_limits<std::int32_t>::max()) - 256 - kLevelIdBase;
    std::uint64_t nOffset = g_nLevelIdsHandedOut.fetch_add(n, std::memory_order_relaxed) % kSpan;
    if (nOffset + n > kSpan) nOffset = 0;
    return std::int32_t(kLevelIdBase + std::int64_t(nOffset));
}

}  // namespace tarnwick
