#include "platform/locks.h"

#include <bit>
#include <chrono>
#include <thread>

#include "platform/threads.h"

namespace tarnwick {

namespace {

std::atomic<std::uint32_t> g_nNextThreadId{1};
std::atomic<std::uint64_t> g_nReaderSleep1Count{0};

std::uint64_t NowMs() noexcept {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Readers wait by yielding for the first 256 ms of one waiting loop, then by 1 ms sleeps.
void ReaderPause(std::uint64_t& nStartMs, bool& bClockStarted) noexcept {
    if (!bClockStarted) {
        nStartMs = NowMs();
        bClockStarted = true;
    }
    if (NowMs() - nStartMs < CSpinRWLock::kReaderYieldMs) {
        SpinYield();
    } else {
        g_nReaderSleep1Count.fetch_add(1, std::memory_order_relaxed);
        SpinSleep1();
    }
}

}  // namespace

namespace {
static_assert(kOwnedThreadSlots == 64, "one bit of the word per owned slot");
// Bit i: slot i has an owner thread.
std::atomic<std::uint64_t> g_nOwnedThreadSlots{0};

// Gives the owned slot back as its thread ends; later uses on the thread (the end of other
// thread-specific values) share.
void GiveBackThreadSlot(void* pValue) noexcept {
    const std::size_t i = reinterpret_cast<std::uintptr_t>(pValue) - 1;
    detail::t_nThreadSlotPlusOne = kSharedThreadSlot + 1;
    g_nOwnedThreadSlots.fetch_and(~(std::uint64_t{1} << i), std::memory_order_release);
}

}  // namespace

std::size_t detail::TakeThreadSlot() noexcept {
    // Its value is the owned slot + 1.
    static const platform::TThreadEndKey s_key(&GiveBackThreadSlot);
    std::size_t nSlot = kSharedThreadSlot;
    std::uint64_t nOwned = g_nOwnedThreadSlots.load(std::memory_order_relaxed);
    while (nOwned != ~std::uint64_t{0}) {
        const auto i = static_cast<std::size_t>(std::countr_one(nOwned));
        if (g_nOwnedThreadSlots.compare_exchange_weak(nOwned, nOwned | (std::uint64_t{1} << i),
                                                      std::memory_order_acquire, std::memory_order_relaxed)) {
            nSlot = i;
            break;
        }
    }
    // A slot the key cannot hand back (no key, no memory for its value) is not taken: the thread
    // shares.
    if (nSlot != kSharedThreadSlot && !s_key.Set(reinterpret_cast<void*>(static_cast<std::uintptr_t>(nSlot) + 1))) {
        g_nOwnedThreadSlots.fetch_and(~(std::uint64_t{1} << nSlot), std::memory_order_release);
        nSlot = kSharedThreadSlot;
    }
    t_nThreadSlotPlusOne = nSlot + 1;
    return nSlot;
}

std::uint32_t CurrentThreadId() noexcept {
    thread_local const std::uint32_t s_nId = [] {
        std::uint32_t n = g_nNextThreadId.fetch_add(1);
        if (n == 0) n = g_nNextThreadId.fetch_add(1);  // after wrap-around: 0 means "no owner"
        return n;
    }();
    return s_nId;
}

void SpinYield() noexcept { std::this_thread::yield(); }
void SpinSleep1() noexcept { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

std::uint64_t CSpinRWLock::ReaderSleep1Count() noexcept { return g_nReaderSleep1Count.load(); }

namespace {
std::atomic<std::uint64_t> g_nSpinFlagContentions{0};
}  // namespace

std::uint64_t SpinFlagContentions() noexcept { return g_nSpinFlagContentions.load(std::memory_order_relaxed); }
void CountSpinFlagContention() noexcept { g_nSpinFlagContentions.fetch_add(1, std::memory_order_relaxed); }

void CSpinRWLock::LockExclusive() noexcept {
    const std::uint32_t nMe = CurrentThreadId();
    // Take held, or re-enter as its owner: spin first, then yield before every further try.
    for (int nTry = 0;; ++nTry) {
        if (m_nHeld.load() == 0 && m_nHeld.exchange(1) == 0) {
            m_nOwner.store(nMe, std::memory_order_relaxed);
            break;
        }
        if (m_nOwner.load(std::memory_order_relaxed) == nMe) {
            ++m_nRecursion;
            break;
        }
        if (nTry >= 2 * kSpinTries) SpinYield();
    }
    // Wait for the readers already inside; new readers back out because held is set.
    // The owner's own shared holds are not waited for: it passes them through at once,
    // and it must not ask for the lock exclusively while holding it only shared.
    m_nWritersWaiting.fetch_add(1);
    for (int nRead = 0; m_nReaders.load() > 0; ++nRead) {
        if (m_nRecursion > 0) break;  // a re-entry: the first entry already waited
        if (nRead >= kSpinTries) SpinYield();
    }
    m_nWritersWaiting.fetch_sub(1);
}

void CSpinRWLock::UnlockExclusive() noexcept {
    if (m_nRecursion > 0) {
        --m_nRecursion;
        return;
    }
    m_nOwner.store(0, std::memory_order_relaxed);
    m_nHeld.exchange(0);
}

void CSpinRWLock::WaitWhileHeld(std::uint64_t& nStartMs, bool& bClockStarted) noexcept {
    for (int nRead = 0; nRead < kSpinTries && m_nHeld.load() > 0; ++nRead) {}
    while (m_nHeld.load() > 0) ReaderPause(nStartMs, bClockStarted);
}

void CSpinRWLock::LockShared() noexcept {
    const std::uint32_t nMe = CurrentThreadId();
    bool bPass = m_nWritersWaiting.load() + m_nHeld.load() == 0 ||
                 (m_nHeld.load() != 0 && m_nOwner.load(std::memory_order_relaxed) == nMe);
    if (!bPass) {
        std::uint64_t nStartMs = 0;
        bool bClockStarted = false;
        for (int nRead = 0; nRead < kSpinTries && m_nWritersWaiting.load() > 0; ++nRead) {}
        while (m_nWritersWaiting.load() > 0) ReaderPause(nStartMs, bClockStarted);
        bClockStarted = false;
        WaitWhileHeld(nStartMs, bClockStarted);
    }
    for (;;) {
        m_nReaders.fetch_add(1);
        if (m_nHeld.load() == 0 || m_nOwner.load(std::memory_order_relaxed) == nMe) return;
        m_nReaders.fetch_sub(1);
        std::uint64_t nStartMs = 0;
        bool bClockStarted = false;
        WaitWhileHeld(nStartMs, bClockStarted);
    }
}

// ---------------------------------------------------------------------------------------------
// CStripedRWLock

std::int32_t CStripedRWLock::Readers() const noexcept {
    std::int32_t n = 0;
    for (const TStripe& stripe : m_aStripes) n += stripe.m_nReaders.load();
    return n;
}

bool CStripedRWLock::AnyReader() const noexcept {
    for (const TStripe& stripe : m_aStripes)
        if (stripe.m_nReaders.load() != 0) return true;
    return false;
}

void CStripedRWLock::LockExclusive() noexcept {
    const std::uint32_t nMe = CurrentThreadId();
    for (int nTry = 0;; ++nTry) {
        if (m_nHeld.load() == 0 && m_nHeld.exchange(1) == 0) {
            m_nOwner.store(nMe, std::memory_order_relaxed);
            break;
        }
        if (m_nOwner.load(std::memory_order_relaxed) == nMe) {
            ++m_nRecursion;
            return;  // a re-entry: the first entry already waited for the readers
        }
        if (nTry >= 2 * CSpinRWLock::kSpinTries) SpinYield();
    }
    // Held is set before the counters are read and readers count themselves before they read
    // held (both sequentially consistent): a reader either is seen here or sees held and backs out.
    for (int nRead = 0; AnyReader(); ++nRead)
        if (nRead >= CSpinRWLock::kSpinTries) SpinYield();
}

void CStripedRWLock::UnlockExclusive() noexcept {
    if (m_nRecursion > 0) {
        --m_nRecursion;
        return;
    }
    m_nOwner.store(0, std::memory_order_relaxed);
    m_nHeld.exchange(0);
}

void CStripedRWLock::LockShared() noexcept {
    const std::uint32_t nMe = CurrentThreadId();
    std::atomic<std::int32_t>& stripe = Stripe();
    for (;;) {
        stripe.fetch_add(1);
        if (m_nHeld.load() == 0 || m_nOwner.load(std::memory_order_relaxed) == nMe) return;
        stripe.fetch_sub(1);
        std::uint64_t nStartMs = 0;
        bool bClockStarted = false;
        for (int nRead = 0; nRead < CSpinRWLock::kSpinTries && m_nHeld.load() != 0; ++nRead) {}
        while (m_nHeld.load() != 0) ReaderPause(nStartMs, bClockStarted);
    }
}

}  // namespace tarnwick
