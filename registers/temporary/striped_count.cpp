#include "registers/temporary/striped_count.h"

#include <bit>

namespace tarnwick {

namespace {
static_assert(TStripedCount::kOwnedStripes == 64, "one bit of the word per owned stripe");
// Bit i: stripe i has an owner thread.
std::atomic<std::uint64_t> g_nOwnedStripes{0};
}  // namespace

TStripedCount::TOwner::TOwner() noexcept : m_nStripe(kSharedStripe) {
    std::uint64_t nOwned = g_nOwnedStripes.load(std::memory_order_relaxed);
    while (nOwned != ~std::uint64_t{0}) {
        const auto i = static_cast<std::size_t>(std::countr_one(nOwned));
        if (g_nOwnedStripes.compare_exchange_weak(nOwned, nOwned | (std::uint64_t{1} << i), std::memory_order_acquire,
                                                  std::memory_order_relaxed)) {
            m_nStripe = i;
            return;
        }
    }
}

TStripedCount::TOwner::~TOwner() {
    if (m_nStripe == kSharedStripe) return;
    const std::size_t i = m_nStripe;
    // A count changed later on this thread (by another thread-local's destructor) shares.
    m_nStripe = kSharedStripe;
    g_nOwnedStripes.fetch_and(~(std::uint64_t{1} << i), std::memory_order_release);
}

}  // namespace tarnwick
