#include "platform/locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

TEST(SpinRWLock, FreeLockSharedAndExclusiveRoundTrip) {
    CSpinRWLock lock;
    lock.LockShared();
    EXPECT_EQ(lock.Readers(), 1);
    lock.UnlockShared();
    EXPECT_EQ(lock.Readers(), 0);

    lock.LockExclusive();
    EXPECT_EQ(lock.Held(), 1);
    EXPECT_EQ(lock.Owner(), CurrentThreadId());
    lock.UnlockExclusive();
    EXPECT_EQ(lock.Held(), 0);
    EXPECT_EQ(lock.Owner(), 0u);
}

TEST(SpinRWLock, OwnerReentersAndTakesSharedWithoutWaiting) {
    CSpinRWLock lock;
    lock.LockExclusive();
    lock.LockExclusive();
    EXPECT_EQ(lock.Recursion(), 1);
    lock.LockShared();  // the owner passes at once
    EXPECT_EQ(lock.Readers(), 1);
    lock.LockExclusive();  // re-entry while the owner also reads: must not wait for itself
    EXPECT_EQ(lock.Recursion(), 2);
    lock.UnlockExclusive();
    lock.UnlockShared();
    EXPECT_EQ(lock.Readers(), 0);
    lock.UnlockExclusive();
    EXPECT_EQ(lock.Recursion(), 0);
    EXPECT_EQ(lock.Held(), 1);  // first release lowers recursion only
    lock.UnlockExclusive();
    EXPECT_EQ(lock.Held(), 0);
    EXPECT_EQ(lock.Owner(), 0u);
}

TEST(SpinRWLock, NullGuardsReleaseNothing) {
    CSpinRWLock lock;
    {
        CExclusiveLockGuard gx;
        CSharedLockGuard gs;
        gx.Release();
        gs.Release();
    }
    EXPECT_EQ(lock.Held(), 0);
    EXPECT_EQ(lock.Readers(), 0);
    {
        CSharedLockGuard gs(lock);
        gs.Release();
        EXPECT_EQ(lock.Readers(), 0);
    }  // nothing released twice
    EXPECT_EQ(lock.Readers(), 0);
}

// A reader that arrives while a writer waits for earlier readers gets in only after the
// writer has had the lock and released it.
TEST(SpinRWLock, LateReaderWaitsForWaitingWriter) {
    CSpinRWLock lock;
    std::atomic<int> nStep{0};
    std::vector<int> aOrder;
    std::mutex orderMutex;
    auto note = [&](int n) { std::lock_guard g(orderMutex); aOrder.push_back(n); };

    lock.LockShared();  // the earlier reader (this thread)
    std::thread writer([&] {
        lock.LockExclusive();
        note(1);
        std::this_thread::sleep_for(20ms);
        note(2);
        lock.UnlockExclusive();
    });
    while (lock.WritersWaiting() == 0) std::this_thread::yield();  // writer holds, waits for us
    std::thread lateReader([&] {
        nStep = 1;
        lock.LockShared();
        note(3);
        lock.UnlockShared();
    });
    while (nStep.load() == 0) std::this_thread::yield();
    std::this_thread::sleep_for(10ms);
    {
        std::lock_guard g(orderMutex);
        EXPECT_TRUE(aOrder.empty());  // neither the writer nor the late reader got through yet
    }
    lock.UnlockShared();
    writer.join();
    lateReader.join();
    EXPECT_EQ(aOrder, (std::vector<int>{1, 2, 3}));
}

TEST(SpinRWLock, ReaderFallsBackToSleepAfter256Ms) {
    CSpinRWLock lock;
    lock.LockExclusive();
    const std::uint64_t nBefore = CSpinRWLock::ReaderSleep1Count();
    std::thread reader([&] {
        lock.LockShared();
        lock.UnlockShared();
    });
    std::this_thread::sleep_for(400ms);
    lock.UnlockExclusive();
    reader.join();
    EXPECT_GT(CSpinRWLock::ReaderSleep1Count(), nBefore);
}

// Writers exclude each other and readers; readers see a consistent pair.
TEST(SpinRWLock, ConcurrentWritersAndReadersKeepInvariant) {
    CSpinRWLock lock;
    long nA = 0, nB = 0;
    std::atomic<bool> bBad{false};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 6; ++t) {
        aThreads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                if ((i + t) % 4 == 0) {
                    CExclusiveLockGuard g(lock);
                    ++nA;
                    CExclusiveLockGuard gAgain(lock);  // re-entrant
                    ++nB;
                } else {
                    CSharedLockGuard g(lock);
                    if (nA != nB) bBad = true;
                }
            }
        });
    }
    for (auto& th : aThreads) th.join();
    EXPECT_FALSE(bBad.load());
    EXPECT_EQ(nA, nB);
    EXPECT_EQ(lock.Held(), 0);
    EXPECT_EQ(lock.Readers(), 0);
}

TEST(StripedRWLock, OwnerReentersAndTakesSharedWithoutWaiting) {
    CStripedRWLock lock;
    {
        CSharedLockGuard g(lock);
        EXPECT_EQ(lock.Readers(), 1);
    }
    EXPECT_EQ(lock.Readers(), 0);
    lock.LockExclusive();
    EXPECT_EQ(lock.Owner(), CurrentThreadId());
    lock.LockShared();  // the owner passes at once
    lock.LockExclusive();  // re-entry while the owner also reads: must not wait for itself
    lock.UnlockExclusive();
    lock.UnlockShared();
    EXPECT_EQ(lock.Held(), 1);  // first release lowers recursion only
    lock.UnlockExclusive();
    EXPECT_EQ(lock.Held(), 0);
    EXPECT_EQ(lock.Owner(), 0u);
}

// A writer waits for a reader of another thread, and a reader arriving while it is held waits
// for the writer to leave.
TEST(StripedRWLock, WriterWaitsForReadersAndReadersForWriter) {
    CStripedRWLock lock;
    std::atomic<int> nStep{0};
    lock.LockShared();
    std::thread writer([&] {
        CExclusiveLockGuard g(lock);
        nStep = 1;
        std::this_thread::sleep_for(30ms);
        nStep = 2;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(nStep.load(), 0);  // still waiting for this reader
    lock.UnlockShared();
    while (nStep.load() == 0) std::this_thread::yield();
    {
        CSharedLockGuard g(lock);
        EXPECT_EQ(nStep.load(), 2);
    }
    writer.join();
    EXPECT_EQ(lock.Readers(), 0);
}

// Writers exclude each other and readers; readers see a consistent pair, also with more threads
// than the lock has stripes (threads then share a stripe).
TEST(StripedRWLock, ConcurrentWritersAndReadersKeepInvariant) {
    CStripedRWLock lock;
    long nA = 0, nB = 0;
    std::atomic<bool> bBad{false};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < static_cast<int>(CStripedRWLock::kStripes) + 6; ++t) {
        aThreads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                if ((i + t) % 8 == 0) {
                    CExclusiveLockGuard g(lock);
                    ++nA;
                    CExclusiveLockGuard gAgain(lock);  // re-entrant
                    ++nB;
                } else {
                    CSharedLockGuard g(lock);
                    if (nA != nB) bBad = true;
                }
            }
        });
    }
    for (auto& th : aThreads) th.join();
    EXPECT_FALSE(bBad.load());
    EXPECT_EQ(nA, nB);
    EXPECT_EQ(lock.Held(), 0);
    EXPECT_EQ(lock.Readers(), 0);
}

// Readers of their own slot leave with a plain store; those past the owned slots share one
// counter and must still leave it exact when they come and go at once.
TEST(StripedRWLock, ReadersBeyondTheOwnedSlotsLeaveNoCountBehind) {
    CStripedRWLock lock;
    constexpr int kThreads = static_cast<int>(kOwnedThreadSlots) + 8;
    std::atomic<int> nReady{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t) {
        aThreads.emplace_back([&] {
            nReady.fetch_add(1);
            while (nReady.load() < kThreads) std::this_thread::yield();
            for (int i = 0; i < 500'000; ++i) {
                CSharedLockGuard g(lock);
            }
        });
    }
    for (auto& th : aThreads) th.join();
    ASSERT_EQ(lock.Readers(), 0);  // else a writer would wait for ever
    CExclusiveLockGuard g(lock);
    EXPECT_EQ(lock.Held(), 1);
}

TEST(CriticalSectionLock, EarlyUnlockAndUnlockedGuardLeaveNothing) {
    CCriticalSection section(4000);
    {
        CCriticalSectionLock g(section, false);
        EXPECT_EQ(g.Locked(), 0);
    }
    {
        CCriticalSectionLock g(section, true);
        EXPECT_EQ(g.Locked(), 1);
        g.Unlock();
        EXPECT_EQ(g.Locked(), 0);
    }
    // The section must be free now: another thread can enter it.
    bool bEntered = false;
    std::thread other([&] {
        bEntered = section.TryEnter();
        if (bEntered) section.Leave();
    });
    other.join();
    EXPECT_TRUE(bEntered);
}

TEST(SpinFlag, SecondTakerWaitsUntilRelease) {
    TSpinFlag flag{0};
    SpinFlagRelease(flag);  // releasing a free flag leaves it free
    EXPECT_EQ(flag.load(), 0);
    SpinFlagTake(flag);
    std::atomic<bool> bTaken{false};
    std::thread other([&] {
        SpinFlagTake(flag);
        bTaken = true;
        SpinFlagRelease(flag);
    });
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(bTaken.load());
    SpinFlagRelease(flag);
    other.join();
    EXPECT_TRUE(bTaken.load());
}

TEST(ScopedByteValue, RestoresTheSavedByte) {
    std::uint8_t nDone = 7;
    {
        CScopedByteValue guard(nDone, std::uint8_t{0});
        EXPECT_EQ(nDone, 0);
    }
    EXPECT_EQ(nDone, 7);
}

TEST(AtomicHelpers, LoadStoreAndDecrement) {
    std::uint16_t n16 = 0;
    AtomicStore16(n16, 513);
    EXPECT_EQ(AtomicLoad16(n16), 513);
    std::uint8_t nByte = 1;
    EXPECT_EQ(AtomicDecrementByte(nByte), 0);
    AtomicStoreByte(nByte, 9);
    EXPECT_EQ(nByte, 9);
    int nValue = 3;
    int* p = nullptr;
    AtomicStorePointer(p, &nValue);
    EXPECT_EQ(p, &nValue);
    float f = 0;
    AtomicStoreFloat(f, 1.5f);
    EXPECT_EQ(f, 1.5f);
}

}  // namespace
}  // namespace tarnwick
