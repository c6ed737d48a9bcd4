#include "platform/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::platform {
namespace {

constexpr std::uint32_t kGenerousMs = 10'000;  // a bound that only a hung thread reaches

// A gate the test opens; threads wait at it.
class TGate {
public:
    void Open() {
        m_bOpen.store(true);
        m_bOpen.notify_all();
    }
    void Wait() const { m_bOpen.wait(false); }

private:
    std::atomic<bool> m_bOpen{false};
};

int OwnNice() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId())); }

TEST(Threads, StartWithStackAndLoweredPriority) {
    struct TCase {
        std::size_t m_nStackBytes;
        int m_nNiceIncrement;
    };
    const TCase aCases[] = {{0, 0}, {256 * 1024, 5}, {64 * 1024, 19}, {1024, 1}, {2 * 1024 * 1024, 40}};
    const int nBaseNice = OwnNice();
    for (const TCase& c : aCases) {
        SCOPED_TRACE(std::to_string(c.m_nStackBytes) + " bytes, nice +" + std::to_string(c.m_nNiceIncrement));
        std::size_t nStack = 0;
        int nNice = 0;
        std::uint32_t nTid = 0;
        TThread thread(
            [&] {
                pthread_attr_t attr;
                ASSERT_EQ(::pthread_getattr_np(::pthread_self(), &attr), 0);
                ::pthread_attr_getstacksize(&attr, &nStack);
                ::pthread_attr_destroy(&attr);
                nNice = OwnNice();
                nTid = GetCurrentThreadId();
            },
            TThreadOptions{c.m_nStackBytes, c.m_nNiceIncrement, std::nullopt});
        ASSERT_TRUE(thread.Join(kGenerousMs));
        EXPECT_FALSE(thread.Joinable());
        EXPECT_FALSE(thread.Exception());
        EXPECT_EQ(nNice, std::min(nBaseNice + c.m_nNiceIncrement, 19));
        // At least what was asked; the C library may hand out a larger cached stack.
        EXPECT_GE(nStack, c.m_nStackBytes);
        EXPECT_NE(nTid, GetCurrentThreadId());
        EXPECT_EQ(nTid, thread.Id());
    }
    EXPECT_EQ(OwnNice(), nBaseNice) << "the starter's own priority must not change";
}

TEST(Threads, AffinityWithinTheProcessSet) {
    const TCpuSet process = GetProcessAffinity();
    ASSERT_FALSE(process.Empty());
    std::size_t nFirst = 0;
    while (!process.Test(nFirst)) ++nFirst;
    TCpuSet one;
    one.Set(nFirst);
    TCpuSet outside;
    outside.Set(process.Capacity() + 100);  // no such processor: dropped, the thread still runs

    for (const TCpuSet& wanted : {one, outside}) {
        TCpuSet seen;
        TThread thread(
            [&] {
                cpu_set_t set;
                CPU_ZERO(&set);
                ::pthread_getaffinity_np(::pthread_self(), sizeof set, &set);
                for (int i = 0; i < CPU_SETSIZE; ++i)
                    if (CPU_ISSET(i, &set)) seen.Set(static_cast<std::size_t>(i));
            },
            TThreadOptions{0, 0, wanted});
        ASSERT_TRUE(thread.Join(kGenerousMs));
        EXPECT_EQ(seen, wanted == one ? one : process);
    }
}

TEST(Threads, JoinTimesOutThenSucceeds) {
    TGate gate;
    TThread thread([&] { gate.Wait(); });
    EXPECT_FALSE(thread.Join(30));
    EXPECT_TRUE(thread.Joinable());
    EXPECT_FALSE(thread.IsFinished());
    gate.Open();
    EXPECT_TRUE(thread.Join(kGenerousMs));
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_TRUE(thread.Join(0)) << "joining again is harmless";
    EXPECT_TRUE(TThread().Join(0)) << "an empty thread counts as finished";
}

TEST(Threads, AThreadNeverWaitsForItself) {
    auto pSelf = std::make_shared<TThread>();
    auto pJoined = std::make_shared<std::promise<bool>>();
    std::future<bool> joined = pJoined->get_future();
    auto pGate = std::make_shared<TGate>();
    *pSelf = TThread([pSelf, pJoined, pGate]() mutable {
        pGate->Wait();
        pJoined->set_value(pSelf->Join(kInfinite));
        pSelf.reset();  // the last owner: the handle is dropped on its own thread
    });
    pSelf.reset();
    pGate->Open();
    ASSERT_EQ(joined.wait_for(std::chrono::milliseconds(kGenerousMs)), std::future_status::ready);
    EXPECT_FALSE(joined.get());
}

TEST(Threads, EscapingExceptionIsKeptForTheJoiner) {
    TThread thread([] { throw std::runtime_error("boom"); });
    ASSERT_TRUE(thread.Join(kGenerousMs));
    const std::exception_ptr pError = thread.Exception();
    ASSERT_TRUE(pError);
    try {
        std::rethrow_exception(pError);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
    TThread other([] { throw 42; });  // not even an std::exception
    ASSERT_TRUE(other.Join(kGenerousMs));
    EXPECT_TRUE(other.Exception());
}

TEST(Threads, WaitForAnyAndAll) {
    TGate gate0, gate1, gate2;
    TThread t0([&] { gate0.Wait(); });
    TThread t1([&] { gate1.Wait(); });
    TThread t2([&] { gate2.Wait(); });
    std::vector<TThread*> apThreads{&t0, &t1, &t2};

    EXPECT_EQ(WaitForAny(apThreads, 20), -1);
    EXPECT_FALSE(WaitForAll(apThreads, 20));
    gate1.Open();
    EXPECT_EQ(WaitForAny(apThreads, kGenerousMs), 1);
    EXPECT_TRUE(t1.Join(0));
    EXPECT_EQ(WaitForAny(apThreads, 0), 1) << "a joined thread stays finished";
    EXPECT_FALSE(WaitForAll(apThreads, 20));
    gate0.Open();
    gate2.Open();
    EXPECT_TRUE(WaitForAll(apThreads, kGenerousMs));
    EXPECT_EQ(WaitForAny({}, 0), -1);
    EXPECT_TRUE(WaitForAll({}, 0));
}

TEST(Threads, OwnershipMovesAndTheDestructorWaits) {
    std::atomic<int> nDone{0};
    {
        TThread a([&] {
            SleepMs(30);
            ++nDone;
        });
        TThread b(std::move(a));
        EXPECT_FALSE(a.Joinable());
        EXPECT_TRUE(b.Joinable());
        TThread c;
        c = std::move(b);
        // Assigning onto a running thread waits for it first.
        TGate gate;
        c = TThread([&] {
            gate.Wait();
            ++nDone;
        });
        EXPECT_EQ(nDone.load(), 1);
        gate.Open();
    }
    EXPECT_EQ(nDone.load(), 2);

    // A detached thread runs to its end unobserved; it owns what it uses.
    auto pDone = std::make_shared<std::promise<void>>();
    std::future<void> done = pDone->get_future();
    TThread d([pDone] { pDone->set_value(); });
    d.Detach();
    EXPECT_FALSE(d.Joinable());
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(kGenerousMs)), std::future_status::ready);
}

TEST(Threads, ProcessPriorityAndAffinityReachEveryThread) {
    // In a child process: a lowered priority cannot be raised again without privileges.
    // The child starts a thread, which a fork from a multi-threaded parent does not allow
    // under the thread sanitizer; ctest runs each test alone, so this skips only in
    // whole-binary runs that left a detached thread ending.
    if (std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}) != 1)
        GTEST_SKIP() << "other threads still running";
    const pid_t nChild = ::fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        int nCode = 0;
        const int nBase = ::getpriority(PRIO_PROCESS, 0);
        TGate gate;
        int nHelperNice = 0;
        TThread helper([&] {
            gate.Wait();
            nHelperNice = OwnNice();
        });
        if (!LowerProcessPriority(2)) nCode |= 1;
        if (OwnNice() != std::min(nBase + 2, 19)) nCode |= 2;
        gate.Open();
        helper.Join();
        if (nHelperNice != std::min(nBase + 2, 19)) nCode |= 4;

        const TCpuSet process = GetProcessAffinity();
        std::size_t nFirst = 0;
        while (!process.Test(nFirst)) ++nFirst;
        TCpuSet one;
        one.Set(nFirst);
        if (!SetProcessAffinity(one) || !(GetProcessAffinity() == one)) nCode |= 8;
        if (SetProcessAffinity(TCpuSet())) nCode |= 16;  // nothing left to run on
        ::_exit(nCode);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(nChild, &nStatus, 0), nChild);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

// The priority classes move every thread by the same distance; the class read back is the one
// set, a class in between reads as the next higher one, and raising fails without privileges
// (the nice value then stays where it was).
TEST(Threads, PriorityClassesMoveEveryThread) {
    if (std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}) != 1)
        GTEST_SKIP() << "other threads still running";
    const pid_t nChild = ::fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        if (OwnNice() > 10) ::_exit(0);   // started lower than the class tried: nothing to move up to
        const int nBase = OwnNice();
        const bool bPrivileged = ::setpriority(PRIO_PROCESS, 0, nBase - 1) == 0;
        (void)::setpriority(PRIO_PROCESS, 0, nBase);
        int nCode = 0;
        TGate gate;
        int nHelperNice = 0;
        TThread helper([&] {
            gate.Wait();
            nHelperNice = OwnNice();
        });
        if (!SetProcessPriorityClass(TPriorityClass::BelowNormal)) nCode |= 1;
        if (OwnNice() != 10 || GetProcessPriorityClass() != TPriorityClass::BelowNormal) nCode |= 2;
        gate.Open();
        helper.Join();
        if (nHelperNice != 10) nCode |= 4;
        (void)::setpriority(PRIO_PROCESS, 0, 12);
        if (GetProcessPriorityClass() != TPriorityClass::BelowNormal) nCode |= 8;
        if (!SetProcessPriorityClass(TPriorityClass::Low) || OwnNice() != 19) nCode |= 16;
        if (!bPrivileged && (SetProcessPriorityClass(TPriorityClass::Normal) || OwnNice() != 19)) nCode |= 32;
        ::_exit(nCode);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(nChild, &nStatus, 0), nChild);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

TEST(Threads, CpuSetBasics) {
    TCpuSet cpus = TCpuSet::FromMask(0b1011);
    EXPECT_EQ(cpus.Count(), 3u);
    EXPECT_TRUE(cpus.Test(3));
    EXPECT_FALSE(cpus.Test(2));
    cpus.Set(130);
    EXPECT_EQ(cpus.Count(), 4u);
    EXPECT_EQ(cpus.Intersect(TCpuSet::FromMask(0b1110)), TCpuSet::FromMask(0b1010));
    cpus.Reset(130);
    EXPECT_EQ(cpus, TCpuSet::FromMask(0b1011)) << "equal despite a wider buffer";
    EXPECT_TRUE(TCpuSet::FromMask(0).Empty());
}

TEST(Clock, TicksAdvanceWithSleeps) {
    const std::uint64_t nStart = GetTickCount64();
    SleepMs(20);
    SleepMs(0);
    const std::uint64_t nEnd = GetTickCount64();
    EXPECT_GE(nEnd - nStart, 19u);
    EXPECT_LT(static_cast<std::uint32_t>(GetTickCount() - static_cast<std::uint32_t>(nEnd)), 1000u);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<std::uint32_t>(::getpid()));
}

TEST(Clock, ThreadCpuTimeCountsWorkNotSleepNorOtherThreads) {
    // Work on this thread advances its clock (bounded by wall time on a busy machine).
    const std::uint64_t nStart = ThreadCpuMicroseconds();
    const std::uint64_t nWallStart = GetTickCount64();
    volatile std::uint64_t nSink = 0;
    while (ThreadCpuMicroseconds() - nStart < 10'000 && GetTickCount64() - nWallStart < 10'000) nSink = nSink + 1;
    EXPECT_GE(ThreadCpuMicroseconds() - nStart, 10'000u);
    // Sleeping, and another thread's work meanwhile, do not.
    const std::uint64_t nBeforeSleep = ThreadCpuMicroseconds();
    std::thread other([] {
        const std::uint64_t n0 = ThreadCpuMicroseconds();
        const std::uint64_t nWall0 = GetTickCount64();
        volatile std::uint64_t nOtherSink = 0;
        while (ThreadCpuMicroseconds() - n0 < 40'000 && GetTickCount64() - nWall0 < 10'000) nOtherSink = nOtherSink + 1;
    });
    SleepMs(50);
    other.join();
    EXPECT_LT(ThreadCpuMicroseconds() - nBeforeSleep, 30'000u);
}

// Another thread's clock, read from here, follows that thread's work and not this one's: the
// head start of a run's first worker is measured so.
TEST(Clock, AnotherThreadsClockCountsItsWorkOnly) {
    EXPECT_EQ(ThreadCpuMicroseconds(0), 0u);  // no clock
    std::atomic<std::uint64_t> nClock{0};
    std::atomic<bool> bWork{false}, bDone{false}, bLeave{false};
    std::thread other([&] {
        nClock.store(CurrentThreadCpuClock());
        while (!bWork.load()) SleepMs(1);
        const std::uint64_t n0 = ThreadCpuMicroseconds();
        const std::uint64_t nWall0 = GetTickCount64();
        volatile std::uint64_t nSink = 0;
        while (ThreadCpuMicroseconds() - n0 < 30'000 && GetTickCount64() - nWall0 < 10'000) nSink = nSink + 1;
        bDone.store(true);
        while (!bLeave.load()) SleepMs(1);
    });
    while (nClock.load() == 0) SleepMs(1);
    // While it sleeps, its clock stands nearly still, however long this thread works.
    const std::uint64_t nIdle = ThreadCpuMicroseconds(nClock.load());
    const std::uint64_t nMine = ThreadCpuMicroseconds(), nWall = GetTickCount64();
    volatile std::uint64_t nSink = 0;
    while (ThreadCpuMicroseconds() - nMine < 30'000 && GetTickCount64() - nWall < 10'000) nSink = nSink + 1;
    EXPECT_LT(ThreadCpuMicroseconds(nClock.load()) - nIdle, 15'000u);
    bWork.store(true);
    while (!bDone.load()) SleepMs(1);
    EXPECT_GE(ThreadCpuMicroseconds(nClock.load()) - nIdle, 30'000u);
    bLeave.store(true);
    other.join();
}

}  // namespace
}  // namespace tarnwick::platform
