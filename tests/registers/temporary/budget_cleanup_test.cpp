#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/threads.h"
#include "registers/temporary/temporary_register.h"
#include "registers/temporary/item_pools.h"
#include "registers/temporary/tmpreg_file.h"
#include "register_test_support.h"

namespace tarnwick {
namespace {

constexpr std::uint64_t kSixteenGiB = 16ull << 30;

struct TFakeOwner : IRegisterOwner {
    bool m_bStop = false;
    [[nodiscard]] bool IsSafeMode() const noexcept override { return false; }
    [[nodiscard]] bool IsStopOfAllThreadsRequested() const noexcept override { return m_bStop; }
};

// Turns "registerInfo.log" on for the test and reads it back.
class TRegisterLog {
public:
    TRegisterLog() : m_dir("reglog") {
        SetRegisterInfoLogPath(m_dir.Path() / "registerInfo.log");
        RegisterSettings().m_bRegisterInfoLog = true;
    }
    ~TRegisterLog() {
        RegisterSettings().m_bRegisterInfoLog = false;
        SetRegisterInfoLogPath("registerInfo.log");
    }
    [[nodiscard]] std::string Text() const {
        std::ifstream in(m_dir.Path() / "registerInfo.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Reset() const { std::filesystem::remove(m_dir.Path() / "registerInfo.log"); }

private:
    test::TTempDir m_dir;
};

TEST(RegisterBudget, SixteenGiBMachine) {
    EXPECT_EQ(ComputeTempRegMemoryLimitMB(kSixteenGiB, 20), 3276u);
    const TRegisterBudget budget = ComputeRegisterBudget(kSixteenGiB, 3276);
    EXPECT_EQ(budget.m_nMemoryBudget, 3'435'134'976ull);
    EXPECT_EQ(budget.m_nUsableMemory, 2'507'648'532ull);
    EXPECT_EQ(budget.m_nMaxElements, 26'121'338u);
    // The limit never exceeds the machine.
    EXPECT_EQ(ComputeRegisterBudget(1ull << 30, 4096).m_nMemoryBudget, 1ull << 30);

    // A register built on such a machine takes the same figures.
    auto& settings = RegisterSettings();
    const std::uint32_t nOldLimit = settings.m_nTempRegMemoryLimitMB;
    settings.m_nPhysicalMemoryOverride = kSixteenGiB;
    EXPECT_TRUE(ApplyMaxMemRatioForTempReg(20) || settings.m_nTempRegMemoryLimitMB == 3276u);
    EXPECT_FALSE(ApplyMaxMemRatioForTempReg(20));
    TAggregatedTemporaryChessboardRegister reg;
    EXPECT_EQ(reg.MaxElements(), 26'121'338u);
    EXPECT_EQ(reg.MemoryBudget(), 3'435'134'976ull);
    settings.m_nPhysicalMemoryOverride = 0;
    settings.m_nTempRegMemoryLimitMB = nOldLimit;
}

TEST(RegisterCleanup, TinyBudgetStaysWithinItsLimitAndLogs) {
    TRegisterLog log;
    ResetLastRemovedMoveCount();
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x4000, true);
    reg.SetRegisterSizeLimit(kSixteenGiB, 1);  // 1 MiB: 7,973 results
    const std::uint32_t nMax = reg.MaxElements();
    ASSERT_EQ(nMax, 7973u);
    const auto aBoards = test::DistinctBoards(30'000, 21);
    std::size_t nDropped = 0;
    for (std::size_t i = 0; i < aBoards.size(); ++i) {
        const auto n = static_cast<std::uint16_t>(5 + 2 * (i % 6));  // 5 .. 15 plies
        if (!reg.StoreResultBudgeted(n, aBoards[i], (i % 3) == 0, 0, 0, 1)) ++nDropped;
        ASSERT_LE(reg.ElementsIn(), nMax) << "after store " << i;
        // The storage stays within its limit but for the one store let in last.
        ASSERT_LE(reg.StorageBytes(), StorageByteLimit(reg.UsableMemory()) + kStorageBytesOfBlock) << "after store " << i;
        if (i % 4000 == 3999) std::this_thread::sleep_for(std::chrono::milliseconds(70));
    }
    EXPECT_GT(nDropped, 0u);
    EXPECT_GT(reg.ElementsIn(), 0u);
    // Nearly every board took a bucket (and a block) of its own: the bytes, not the 96 bytes
    // reckoned per result, were the limit.
    EXPECT_LT(reg.ElementsIn(), nMax / 2);
    EXPECT_GE(LastRemovedMoveCount(), 5);
    const std::string sLog = log.Text();
    EXPECT_NE(sLog.find("EmptySomeDataWhenRegisterFull started, msg params: 0, 0\n"), std::string::npos);
    EXPECT_NE(sLog.find("EmptySomeDataWhenRegisterFull complete, msg params: 0, 0\n"), std::string::npos);
    EXPECT_NE(sLog.find("TAggregatedTemporaryChessboardRegister::RemoveNMovers start., msg params: 5, 0\n"),
              std::string::npos);
    EXPECT_NE(sLog.find("TTemporaryChessboardRegister::RemoveNMovers complete., msg params: 4, 0\n"),
              std::string::npos);
    EXPECT_NE(sLog.find("\t\t\tElementsIn= "), std::string::npos);
}

TEST(RegisterCleanup, NextCleanupResumesTwoBelowTheLastCount) {
    TRegisterLog log;
    ResetLastRemovedMoveCount();
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x4000, true);
    reg.SetRegisterSizeLimit(kSixteenGiB, 1);
    // Only long results: the first clean-up must walk up to them.
    const auto aBoards = test::DistinctBoards(reg.MaxElements(), 33);
    for (const auto& board : aBoards) reg.StoreResult(13, board, false, 0, 0, 1);
    ASSERT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
    const std::uint16_t nLast = LastRemovedMoveCount();
    ASSERT_EQ(nLast, 13);
    EXPECT_EQ(reg.ElementsIn(), 0u);
    EXPECT_FALSE(reg.StoresShortResults());  // the 3-ply pass freed less than a third
    log.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    for (std::size_t i = 0; i < 10; ++i) reg.StoreResult(21, aBoards[i], false, 0, 0, 1);
    ASSERT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
    const std::string sLog = log.Text();
    const auto nFirst = sLog.find("TAggregatedTemporaryChessboardRegister::RemoveNMovers start., msg params: ");
    ASSERT_NE(nFirst, std::string::npos);
    const std::string sExpected = "TAggregatedTemporaryChessboardRegister::RemoveNMovers start., msg params: 11, 0\n";
    EXPECT_EQ(sLog.substr(nFirst, sExpected.size()), sExpected);
    // A call within 64 ms only renews the stamp.
    log.Reset();
    EXPECT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
    EXPECT_EQ(log.Text().find("complete"), std::string::npos);
    ResetLastRemovedMoveCount();
}

TEST(RegisterCleanup, ForcedCleanupWithRoomLeftDoesNothing) {
    TRegisterLog log;
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x400, true);
    reg.SetRegisterSizeLimit(kSixteenGiB, 1);
    reg.StoreResult(5, test::MakeBoard(0, 63), true, 0, 0, 1);
    EXPECT_TRUE(reg.EmptySomeDataWhenRegisterFull(true));
    EXPECT_EQ(reg.ElementsIn(), 1u);
    EXPECT_EQ(log.Text().find("complete"), std::string::npos);
}

TEST(RegisterCleanup, StopOfAllThreadsEndsTheLoopWithoutFailureLine) {
    TRegisterLog log;
    TFakeOwner owner;
    owner.m_bStop = true;
    TAggregatedTemporaryChessboardRegister reg(&owner);
    reg.SetHashSize(0x400, true);
    reg.SetRegisterSizeLimit(kSixteenGiB, 1);
    for (const auto& board : test::DistinctBoards(100, 3)) reg.StoreResult(301, board, false, 0, 0, 1);
    EXPECT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
    const std::string sLog = log.Text();
    EXPECT_EQ(sLog.find("failed"), std::string::npos);
    EXPECT_NE(sLog.find("EmptySomeDataWhenRegisterFull complete"), std::string::npos);
    // Without the stop, results longer than 255 plies cannot be removed: the failure is logged.
    owner.m_bStop = false;
    log.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    EXPECT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
    EXPECT_NE(log.Text().find("!!!! EmptySomeDataWhenRegisterFull failed."), std::string::npos);
    ResetLastRemovedMoveCount();
}

TEST(RegisterCleanup, RemoveNMoversOnASubRegisterSparesLongerNoMates) {
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x400, true);
    const auto a = test::MakeBoard(0, 63), b = test::MakeBoard(1, 62), c = test::MakeBoard(2, 61);
    reg.StoreSubRegisterResult(5, a, 1, 0, false);
    reg.StoreSubRegisterResult(3, a, 1, 0, true);
    reg.StoreSubRegisterResult(5, b, 1, 0, false);
    reg.StoreSubRegisterResult(4, b, 1, 0, true);
    reg.StoreSubRegisterResult(3, c, 1, 0, false);
    reg.StoreSubRegisterResult(4, c, 1, 0, true);
    ASSERT_EQ(reg.DoubtfulElementsIn(), 3u);
    EXPECT_EQ(reg.RemoveNMovers(5), 1u);
    EXPECT_EQ(reg.DoubtfulElementsIn(), 2u);
    EXPECT_EQ(reg.FindResult(3, a, 1, 0), 254);
    EXPECT_EQ(reg.FindResult(4, b, 1, 0), 255);
    EXPECT_EQ(reg.FindResult(4, c, 1, 0), 255);
}

// The walk over the results under heuristics takes their tables a slice at a time: every slice
// of a table larger than one is reached, in every sub-register, also while another thread
// replaces one of them (a worker's RemoveDoubtful) and keeps another (KeepSubRegister).
TEST(RegisterCleanup, RemoveNMoversWalksEverySliceOfEverySubRegister) {
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x10000, true);
    const auto aBoards = test::DistinctBoards(12000, 11);
    const std::vector<TBoard64> aShort(aBoards.begin(), aBoards.begin() + 6000), aLong(aBoards.begin() + 6000, aBoards.end());
    for (const std::uint32_t nHeur : {1u, 2u, 3u}) {
        for (const auto& board : aShort) reg.StoreSubRegisterResult(5, board, nHeur, 0);
        for (const auto& board : aLong) reg.StoreSubRegisterResult(11, board, nHeur, 0);
    }
    ASSERT_EQ(reg.DoubtfulElementsIn(), 36000u);
    EXPECT_EQ(reg.RemoveNMovers(7), 18000u);
    EXPECT_EQ(reg.DoubtfulElementsIn(), 18000u);
    for (const std::uint32_t nHeur : {1u, 2u, 3u})
        for (std::size_t i = 0; i < aShort.size(); i += 97) {
            EXPECT_EQ(reg.FindResult(5, aShort[i], nHeur, 0), 254) << nHeur << " " << i;
            EXPECT_EQ(reg.FindResult(11, aLong[i], nHeur, 0), 255) << nHeur << " " << i;
        }

    for (const auto& board : aShort) reg.StoreSubRegisterResult(5, board, 1, 0);
    std::atomic<bool> bDone{false};
    std::thread writer([&] {
        while (!bDone.load()) {
            reg.KeepSubRegister(3, 0);
            (void)reg.RemoveDoubtful(2, 0);
            reg.StoreSubRegisterResult(5, aShort[0], 2, 0);
        }
    });
    const std::uint32_t nRemoved = reg.RemoveNMovers(7);
    bDone = true;
    writer.join();
    EXPECT_GE(nRemoved, 6000u);
    for (std::size_t i = 0; i < aShort.size(); i += 97) EXPECT_EQ(reg.FindResult(5, aShort[i], 1, 0), 254) << i;
    EXPECT_EQ(reg.FindResult(11, aLong[0], 3, 0), 255);
}

TEST(RegisterCleanup, UnkeptDoubtfulResultsGoFirst) {
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x400, true);
    const auto aBoards = test::DistinctBoards(50, 8);
    for (const auto& board : aBoards) {
        reg.StoreSubRegisterResult(9, board, 1, 0);
        reg.StoreSubRegisterResult(9, board, 2, 0);
    }
    reg.KeepSubRegister(2, 0);
    EXPECT_EQ(reg.RemoveDoubtful(), 50u);  // key 1 is kept by nobody, key 2 is kept
    EXPECT_EQ(reg.DoubtfulElementsIn(), 50u);
    EXPECT_EQ(reg.FindResult(9, aBoards[0], 2, 0), 255);
    EXPECT_EQ(reg.FindResult(9, aBoards[0], 1, 0), 254);
}

// Searches under heuristics store far faster than the exhaustive pass beside them, and their
// results are kept while they run: they must not crowd out the main store. Past their share they
// make room among themselves, the shortest first, and the main store keeps every result.
TEST(RegisterCleanup, ResultsUnderHeuristicsKeepToTheirShare) {
    ResetLastRemovedMoveCount();
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x400, true);
    reg.SetRegisterSizeLimit(kSixteenGiB, 4);  // 31,894 results, 2,755,656 bytes
    const std::uint32_t nMax = reg.MaxElements();
    const std::uint64_t nByteLimit = StorageByteLimit(reg.UsableMemory());
    const auto aBoards = test::DistinctBoards(90'000, 77);
    const std::size_t nMain = 8'000, nLong = 100;
    for (std::size_t i = 0; i < nMain; ++i) ASSERT_TRUE(reg.StoreResultBudgeted(5, aBoards[i], false, 0, 0, 1));
    reg.KeepSubRegister(1, 0);  // its search runs: RemoveDoubtful spares it
    for (std::size_t i = nMain; i < nMain + nLong; ++i) reg.StoreResultBudgeted(11, aBoards[i], false, 1, 0, 1);
    std::uint32_t nMostDoubtful = 0;
    for (std::size_t i = nMain + nLong; i < aBoards.size(); ++i) {
        reg.StoreResultBudgeted(5, aBoards[i], false, 1, 0, 1);
        nMostDoubtful = std::max(nMostDoubtful, reg.DoubtfulElementsIn());
        if (i % 10'000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(70));
    }
    EXPECT_EQ(reg.MainElementsIn(), nMain);
    EXPECT_LE(nMostDoubtful, DoubtfulShare(nMax));
    EXPECT_LE(reg.DoubtfulStorageBytes(), DoubtfulShare(nByteLimit) + kStorageBytesOfBlock);
    EXPECT_GT(reg.DoubtfulElementsIn(), nLong);  // the cut leaves room, it does not empty them
    // The longer results under heuristics outlived the shorter ones.
    for (std::size_t i = nMain; i < nMain + nLong; ++i) ASSERT_EQ(reg.FindResult(11, aBoards[i], 1, 0), 255);
    // The rest of the budget is still the main store's.
    for (std::size_t i = 0; i < nMain; ++i) ASSERT_TRUE(reg.StoreResultBudgeted(7, aBoards[i + nMain + nLong], true, 0, 0, 1));
    EXPECT_EQ(reg.MainElementsIn(), 2 * nMain);
    EXPECT_EQ(reg.FindResult(5, aBoards[0], 0, 0), 0);
    ResetLastRemovedMoveCount();
}

// The searches call the clean-up at every store while the register is full. Were each such call
// to renew the stamp, a clean-up that ended with the register full again (the other threads store
// on meanwhile) would be followed by none: every later call comes within 64 ms of the last.
TEST(RegisterCleanup, CallsWhileFullDoNotPutTheNextCleanupOff) {
    ResetLastRemovedMoveCount();
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x4000, true);
    reg.SetRegisterSizeLimit(kSixteenGiB, 1);
    const std::uint32_t nMax = reg.MaxElements();
    const auto aBoards = test::DistinctBoards(nMax, 34);
    for (const auto& board : aBoards) reg.StoreResult(9, board, false, 0, 0, 1);
    ASSERT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
    ASSERT_EQ(reg.ElementsIn(), 0u);
    for (const auto& board : aBoards) reg.StoreResult(9, board, false, 0, 0, 1);
    ASSERT_EQ(reg.ElementsIn(), nMax);
    for (int i = 0; i < 50 && reg.ElementsIn() == nMax; ++i) {
        EXPECT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LT(reg.ElementsIn(), nMax);
    ResetLastRemovedMoveCount();
}

// The clean-up writes the periodic autosave when the problem is being solved and its stamp is
// older than AutoSaveMinutes; the shell's steps follow through the owner. A stop of the run ends
// the write: nothing is written, the owner hears of a failed save.
TEST(RegisterCleanup, AutoSaveWhenDue) {
    struct TSolvingOwner : IRegisterOwner {
        std::filesystem::path m_pending;
        std::uint64_t m_nStamp = 0;
        int m_nCompleted = 0;
        bool m_bWritten = false;
        bool m_bStop = false;
        [[nodiscard]] bool IsSafeMode() const noexcept override { return false; }
        [[nodiscard]] bool IsStopOfAllThreadsRequested() const noexcept override { return m_bStop; }
        [[nodiscard]] bool IsSolving() const noexcept override { return true; }
        [[nodiscard]] std::uint64_t StampTick() const noexcept override { return m_nStamp; }
        [[nodiscard]] std::uint16_t ProblemPlies() const noexcept override { return 9; }
        [[nodiscard]] std::filesystem::path AutoSavePendingPath() const override { return m_pending; }
        void CompleteAutoSave(bool bWritten) override {
            ++m_nCompleted;
            m_bWritten = bWritten;
            m_nStamp = platform::GetTickCount64();
        }
    };
    test::TTempDir dir("autosave");
    TSolvingOwner owner;
    owner.m_pending = dir.Path() / "AutoSavePending.tmp";
    const std::uint64_t nNow = platform::GetTickCount64();
    owner.m_nStamp = nNow > 61'000 ? nNow - 61'000 : 0;
    RegisterSettings().m_nAutoSaveMinutes = 1;
    TAggregatedTemporaryChessboardRegister reg(&owner);
    reg.SetHashSize(0x400, true);
    reg.SetRegisterSizeLimit(kSixteenGiB, 1);
    const auto aBoards = test::DistinctBoards(20, 4);
    for (const auto& board : aBoards) reg.StoreResult(9, board, true, 0, 0, 1);
    if (nNow > 61'000) {
        EXPECT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
        EXPECT_EQ(owner.m_nCompleted, 1);
        EXPECT_TRUE(owner.m_bWritten);
        TAggregatedTemporaryChessboardRegister loaded;
        EXPECT_TRUE(LoadTempRegisterFromFile(loaded, owner.m_pending, 0x400, nullptr, true));
        EXPECT_EQ(loaded.ElementsIn(), 20u);
        // The stamp is new now: the next clean-up does not save again.
        std::this_thread::sleep_for(std::chrono::milliseconds(70));
        EXPECT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
        EXPECT_EQ(owner.m_nCompleted, 1);
        // Due again while the run stops: the write ends before the file is made.
        std::filesystem::remove(owner.m_pending);
        owner.m_nStamp = nNow - 61'000;
        owner.m_bStop = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(70));
        (void)reg.EmptySomeDataWhenRegisterFull(false);
        EXPECT_EQ(owner.m_nCompleted, 2);
        EXPECT_FALSE(owner.m_bWritten);
        EXPECT_FALSE(std::filesystem::exists(owner.m_pending));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 0);
    }
    RegisterSettings().m_nAutoSaveMinutes = 240;
    ResetLastRemovedMoveCount();
}

// A register full by its bytes, its results in vectors of some thirty-four: removing the shortest
// quarter frees the room their vectors no longer need, so the clean-up stops there and keeps the
// longer searches. Vectors kept until they were a quarter full freed nothing until three quarters
// of the results were gone (L30 of the long bench at ratio 50: 78.9 M results cut to 5.8 M).
// Last of the file: the vectors it leaves in the pools, reused with their room, would count
// against the byte shares of the tests above when they run in one process.
TEST(RegisterCleanup, ACleanUpBoundedByBytesKeepsTheLongerSearches) {
    ResetLastRemovedMoveCount();
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashSize(0x400, true);
    reg.SetRegisterSizeLimit(kSixteenGiB, 4);  // 31,894 results, 2,755,656 bytes
    const auto aBoards = test::DistinctBoards(34'816, 57);
    for (std::size_t i = 0; i < aBoards.size(); ++i)
        reg.StoreResult(static_cast<std::uint16_t>(5 + 2 * (i % 4)), aBoards[i], false, 0, 0, 1);  // 5 .. 11 plies
    ASSERT_TRUE(reg.IsFull());
    ASSERT_GT(reg.StorageBytes(), StorageByteLimit(reg.UsableMemory()));
    ASSERT_TRUE(reg.EmptySomeDataWhenRegisterFull(false));
    EXPECT_FALSE(reg.IsFull());
    EXPECT_EQ(LastRemovedMoveCount(), 5) << "removed up to " << LastRemovedMoveCount() << " plies";
    std::size_t nLonger = 0;
    for (std::size_t i = 0; i < aBoards.size(); ++i)
        if (i % 4 != 0 && reg.FindResult(static_cast<std::uint16_t>(5 + 2 * (i % 4)), aBoards[i], 0, 0) == kRegisterNoMate)
            ++nLonger;
    EXPECT_EQ(nLonger, 26'112u) << "every result of 7 to 11 plies is kept";
    ResetLastRemovedMoveCount();
}

}  // namespace
}  // namespace tarnwick
