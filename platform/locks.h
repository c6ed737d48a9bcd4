// Low-level synchronisation shared by the search, the registers and the user interface:
// a reader-writer spin lock, critical sections with a scoped guard, one-byte spin flags,
// a scoped byte override and thin sequentially consistent atomic helpers.
//
// None of these ever blocks in the kernel except the critical sections: search threads hold
// the spin locks for a few hundred instructions, so a waiter almost always gets through while
// it spins, and only then yields its time slice.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

namespace tarnwick {

// Process-unique id of the calling thread, never 0 (0 marks "no owner").
[[nodiscard]] std::uint32_t CurrentThreadId() noexcept;

// The calling thread's slot among kOwnedThreadSlots: no other living thread has it, so a counter
// of the slot may be changed with a plain load and store. Taken when the thread first asks and
// given back when it ends (the hand-over orders the last owner's stores before the next
// owner's). A thread that finds every slot taken gets kSharedThreadSlot, which threads share.
//
// The slot goes back through a thread-specific key of the system, whose value lives in the
// thread's own record: taking a slot allocates nothing. A thread-local object with a destructor
// would have the C library register that destructor on the first use, with an allocation deep
// in a search, and end the process when the allocation fails.
inline constexpr std::size_t kOwnedThreadSlots = 64;
inline constexpr std::size_t kSharedThreadSlot = kOwnedThreadSlots;
namespace detail {
// The slot + 1, 0 until the thread's first ask.
inline thread_local std::size_t t_nThreadSlotPlusOne = 0;
static_assert(std::is_trivially_destructible_v<decltype(t_nThreadSlotPlusOne)>);
// Takes the calling thread's slot (an owned one, else the shared one) and records it.
[[nodiscard]] std::size_t TakeThreadSlot() noexcept;
}  // namespace detail
[[nodiscard]] inline std::size_t CurrentThreadSlot() noexcept {
    const std::size_t n = detail::t_nThreadSlotPlusOne;
    return n != 0 ? n - 1 : detail::TakeThreadSlot();
}

// Yields the time slice (the Sleep(0) of the waiting loops) and sleeps one millisecond
// (the Sleep(1) readers fall back to after 256 ms).
void SpinYield() noexcept;
void SpinSleep1() noexcept;

// The processor's spin-wait hint (a pause on x86): the waiting core backs off the held line.
inline void SpinPause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// One round of a loop that waits for a spin lock or flag held by another thread: a pause for
// the first rounds, then the time slice is given up. A lock held for longer than a few hundred
// instructions means its holder lost its processor (a busy machine): spinning on would only
// keep it from running again.
inline constexpr int kSpinRoundsBeforeYield = 128;
inline void SpinWaitRound(int& nRound) noexcept {
    if (nRound < kSpinRoundsBeforeYield) {
        ++nRound;
        SpinPause();
    } else {
        SpinYield();
    }
}

// What the idle threads of a pool watch without the pool's lock before they sleep: the length of
// its queue (stored under the lock whenever it changes) and the pool's end.
struct TQueueWatch {
    std::atomic<std::size_t> m_nQueued{0};
    std::atomic<bool> m_bStop{false};
    // A task is queued or the pool ends: the watcher then takes the lock and looks at the queue
    // itself.
    [[nodiscard]] bool Signalled() const noexcept {
        return m_nQueued.load(std::memory_order_relaxed) != 0 || m_bStop.load(std::memory_order_relaxed);
    }
};

// CSpinRWLock: reader-writer lock that spins, then yields. Writers are exclusive and
// re-entrant for the owning thread; readers share it and give way to a writer that is
// waiting when they arrive. The owner of the exclusive lock may also take it shared.
// A thread that holds the lock only shared must never ask for it exclusively (the writer
// would wait for its own reader).
//
// offset  size  field
//      0     4  m_nHeld            0 free, 1 held exclusively (exchange only)
//      4     4  m_nRecursion       further exclusive entries of the owner (owner-only)
//      8     4  m_nWritersWaiting  writers that hold m_nHeld and wait for readers to leave
//     12     4  m_nReaders         shared holders
//     16     4  m_nOwner           CurrentThreadId() of the exclusive holder, 0 when free
// All zero means free: a zero-initialised lock needs no constructor.
class CSpinRWLock {
public:
    static constexpr int kSpinTries = 64'000;
    static constexpr std::uint64_t kReaderYieldMs = 256;

    CSpinRWLock() noexcept = default;
    CSpinRWLock(const CSpinRWLock&) = delete;
    CSpinRWLock& operator=(const CSpinRWLock&) = delete;

    void LockExclusive() noexcept;
    void UnlockExclusive() noexcept;
    void LockShared() noexcept;
    void UnlockShared() noexcept { m_nReaders.fetch_sub(1); }

    // The inline fast path of LockShared: true when the lock was taken shared at once.
    [[nodiscard]] bool TryLockSharedFast() noexcept {
        if (m_nWritersWaiting.load() + m_nHeld.load() != 0) return false;
        m_nReaders.fetch_add(1);
        if (m_nHeld.load() == 0) return true;
        m_nReaders.fetch_sub(1);
        return false;
    }

    // Observers for tests and assertions; a snapshot, not a synchronisation point.
    [[nodiscard]] std::int32_t Held() const noexcept { return m_nHeld.load(); }
    [[nodiscard]] std::int32_t Readers() const noexcept { return m_nReaders.load(); }
    [[nodiscard]] std::int32_t WritersWaiting() const noexcept { return m_nWritersWaiting.load(); }
    [[nodiscard]] std::int32_t Recursion() const noexcept { return m_nRecursion; }
    [[nodiscard]] std::uint32_t Owner() const noexcept { return m_nOwner.load(std::memory_order_relaxed); }
    [[nodiscard]] bool IsOwnedByCaller() const noexcept {
        return m_nHeld.load() != 0 && Owner() == CurrentThreadId();
    }

    // How many times readers of this process fell back from yielding to 1 ms sleeps (tests).
    [[nodiscard]] static std::uint64_t ReaderSleep1Count() noexcept;

private:
    void WaitWhileHeld(std::uint64_t& nStartMs, bool& bClockStarted) noexcept;

    std::atomic<std::int32_t> m_nHeld{0};
    std::int32_t m_nRecursion = 0;
    std::atomic<std::int32_t> m_nWritersWaiting{0};
    std::atomic<std::int32_t> m_nReaders{0};
    std::atomic<std::uint32_t> m_nOwner{0};
};
static_assert(sizeof(CSpinRWLock) == 20);

// CStripedRWLock: the reader-writer lock of data that many threads read at once and that is
// rarely written. Readers count themselves in the counter of their thread's slot
// (CurrentThreadSlot), each on its own cache line, so readers on different processors never
// write one shared line; a writer marks the lock held and then waits until every counter is
// zero. Same rules as CSpinRWLock:
// writers are exclusive and re-entrant for the owner, the owner may also take it shared, readers
// that find it held back out and wait, and a thread holding it only shared must never ask for it
// exclusively. A shared hold is released by the thread that took it.
class CStripedRWLock {
public:
    static constexpr std::size_t kStripes = kOwnedThreadSlots;

    CStripedRWLock() noexcept = default;
    CStripedRWLock(const CStripedRWLock&) = delete;
    CStripedRWLock& operator=(const CStripedRWLock&) = delete;

    void LockExclusive() noexcept;
    void UnlockExclusive() noexcept;
    void LockShared() noexcept;
    // A thread of its own stripe leaves with a plain store: no locked instruction that waits for
    // the stores of the section (a new register item that missed the cache) to reach the cache.
    void UnlockShared() noexcept {
        const std::size_t i = CurrentThreadSlot();
        std::atomic<std::int32_t>& stripe = m_aStripes[i].m_nReaders;
        if (i == kSharedThreadSlot) [[unlikely]] stripe.fetch_sub(1);
        else stripe.store(stripe.load(std::memory_order_relaxed) - 1, std::memory_order_release);
    }

    // The inline fast path of LockShared: true when the lock was taken shared at once.
    [[nodiscard]] bool TryLockSharedFast() noexcept {
        if (m_nHeld.load() != 0) return false;
        std::atomic<std::int32_t>& stripe = Stripe();
        stripe.fetch_add(1);
        if (m_nHeld.load() == 0) return true;
        stripe.fetch_sub(1);
        return false;
    }

    // Observers for tests and assertions; a snapshot, not a synchronisation point.
    [[nodiscard]] std::int32_t Held() const noexcept { return m_nHeld.load(); }
    [[nodiscard]] std::int32_t Readers() const noexcept;
    [[nodiscard]] std::uint32_t Owner() const noexcept { return m_nOwner.load(std::memory_order_relaxed); }

private:
    struct alignas(64) TStripe {
        std::atomic<std::int32_t> m_nReaders{0};
    };
    [[nodiscard]] std::atomic<std::int32_t>& Stripe() noexcept { return m_aStripes[CurrentThreadSlot()].m_nReaders; }
    [[nodiscard]] bool AnyReader() const noexcept;

    alignas(64) std::atomic<std::int32_t> m_nHeld{0};
    std::int32_t m_nRecursion = 0;
    std::atomic<std::uint32_t> m_nOwner{0};
    TStripe m_aStripes[kStripes + 1];  // the owned slots' stripes, then the shared one
};

// Guards of a CSpinRWLock. A guard holding no lock releases nothing; Release() lets a caller
// leave early, the destructor releases what is still held (also on an exception).
class CExclusiveLockGuard {
public:
    CExclusiveLockGuard() noexcept = default;
    explicit CExclusiveLockGuard(CSpinRWLock& lock) noexcept : m_pLock(&lock) { lock.LockExclusive(); }
    explicit CExclusiveLockGuard(CStripedRWLock& lock) noexcept : m_pStriped(&lock) { lock.LockExclusive(); }
    CExclusiveLockGuard(const CExclusiveLockGuard&) = delete;
    CExclusiveLockGuard& operator=(const CExclusiveLockGuard&) = delete;
    ~CExclusiveLockGuard() { Release(); }
    void Release() noexcept {
        if (m_pLock != nullptr) { m_pLock->UnlockExclusive(); m_pLock = nullptr; }
        if (m_pStriped != nullptr) { m_pStriped->UnlockExclusive(); m_pStriped = nullptr; }
    }

private:
    CSpinRWLock* m_pLock = nullptr;
    CStripedRWLock* m_pStriped = nullptr;
};

class CSharedLockGuard {
public:
    CSharedLockGuard() noexcept = default;
    explicit CSharedLockGuard(CSpinRWLock& lock) noexcept : m_pLock(&lock) {
        if (!lock.TryLockSharedFast()) lock.LockShared();
    }
    explicit CSharedLockGuard(CStripedRWLock& lock) noexcept : m_pStriped(&lock) {
        if (!lock.TryLockSharedFast()) lock.LockShared();
    }
    CSharedLockGuard(const CSharedLockGuard&) = delete;
    CSharedLockGuard& operator=(const CSharedLockGuard&) = delete;
    ~CSharedLockGuard() { Release(); }
    void Release() noexcept {
        if (m_pLock != nullptr) { m_pLock->UnlockShared(); m_pLock = nullptr; }
        if (m_pStriped != nullptr) { m_pStriped->UnlockShared(); m_pStriped = nullptr; }
    }

private:
    CSpinRWLock* m_pLock = nullptr;
    CStripedRWLock* m_pStriped = nullptr;
};

// CCriticalSection: a re-entrant mutual-exclusion section that spins a little before it
// blocks (the spin count of its owner). Owners create it; CCriticalSectionLock guards it.
class CCriticalSection {
public:
    explicit CCriticalSection(int nSpinCount = 0) noexcept : m_nSpinCount(nSpinCount) {}
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() {
        for (int i = 0; i < m_nSpinCount; ++i)
            if (m_mutex.try_lock()) return;
        m_mutex.lock();
    }
    [[nodiscard]] bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
    int m_nSpinCount;
};

// Scoped guard over a critical section, with an early Unlock.
class CCriticalSectionLock {
public:
    CCriticalSectionLock(CCriticalSection& section, bool bLock) : m_pSection(&section) {
        if (bLock) { section.Enter(); m_nLocked = 1; }
    }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;
    ~CCriticalSectionLock() {
        if (m_nLocked > 0) { --m_nLocked; m_pSection->Leave(); }
    }
    // Only while the guard holds the section.
    void Unlock() { --m_nLocked; m_pSection->Leave(); }
    [[nodiscard]] int Locked() const noexcept { return m_nLocked; }

private:
    int m_nLocked = 0;
    CCriticalSection* m_pSection;
};

// One-byte spin flag: 0 free, 1 taken. Taken by repeating an exchange with 1 until the old
// value was 0, waiting in between with SpinWaitRound; released by an exchange with 0. Never held across a call
// that can wait.
using TSpinFlag = std::atomic<std::uint8_t>;

// Takes of a spin flag over the process that found it taken (statistics, counted once a take).
[[nodiscard]] std::uint64_t SpinFlagContentions() noexcept;
void CountSpinFlagContention() noexcept;

inline void SpinFlagTake(TSpinFlag& flag) noexcept {
    if (flag.exchange(1, std::memory_order_acquire) == 0) return;
    CountSpinFlagContention();
    int nRound = 0;
    do {
        while (flag.load(std::memory_order_relaxed) != 0) SpinWaitRound(nRound);
    } while (flag.exchange(1, std::memory_order_acquire) != 0);
}
[[nodiscard]] inline bool SpinFlagTryTake(TSpinFlag& flag) noexcept {
    return flag.exchange(1, std::memory_order_acquire) == 0;
}
inline void SpinFlagRelease(TSpinFlag& flag) noexcept { flag.exchange(0, std::memory_order_release); }

class CSpinFlagGuard {
public:
    explicit CSpinFlagGuard(TSpinFlag& flag) noexcept : m_pFlag(&flag) { SpinFlagTake(flag); }
    CSpinFlagGuard(const CSpinFlagGuard&) = delete;
    CSpinFlagGuard& operator=(const CSpinFlagGuard&) = delete;
    ~CSpinFlagGuard() { Release(); }
    void Release() noexcept {
        if (m_pFlag != nullptr) { SpinFlagRelease(*m_pFlag); m_pFlag = nullptr; }
    }

private:
    TSpinFlag* m_pFlag;
};

// Overrides one byte for the length of a scope and writes the saved value back.
template <typename TByte>
class CScopedByteValue {
    static_assert(sizeof(TByte) == 1);

public:
    CScopedByteValue(TByte& rByte, TByte nNew) noexcept : m_nSaved(rByte), m_pByte(&rByte) { rByte = nNew; }
    CScopedByteValue(const CScopedByteValue&) = delete;
    CScopedByteValue& operator=(const CScopedByteValue&) = delete;
    ~CScopedByteValue() { *m_pByte = m_nSaved; }

private:
    TByte m_nSaved;
    TByte* m_pByte;
};

// Thin sequentially consistent atomics over plain fields that other threads may touch.
inline std::uint16_t AtomicLoad16(const std::uint16_t& r) noexcept {
    return std::atomic_ref<const std::uint16_t>(r).load();
}
inline void AtomicStore16(std::uint16_t& r, std::uint16_t n) noexcept { std::atomic_ref<std::uint16_t>(r).store(n); }
template <typename T>
inline void AtomicStorePointer(T*& r, T* p) noexcept { std::atomic_ref<T*>(r).store(p); }
inline void AtomicStoreByte(std::uint8_t& r, std::uint8_t n) noexcept { std::atomic_ref<std::uint8_t>(r).store(n); }
inline std::uint8_t AtomicDecrementByte(std::uint8_t& r) noexcept {
    return static_cast<std::uint8_t>(std::atomic_ref<std::uint8_t>(r).fetch_sub(1) - 1);
}
inline void AtomicStoreFloat(float& r, float f) noexcept { std::atomic_ref<float>(r).store(f); }

}  // namespace tarnwick
