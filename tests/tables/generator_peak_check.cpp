// A generation under a memory budget smaller than its table: the data file it writes in pieces
// equals the one a generation in memory writes, and the bytes it allocates at its peak stay
// well below one byte an index (what holding the finished values alone would take).
//
// Its own executable: it counts every allocation through a replaced operator new.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>

#include "tables/generator.h"
#include "tables/pos_type.h"
#include "tests/platform/temp_dir.h"

namespace {

std::atomic<std::int64_t> g_nLive{0};
std::atomic<std::int64_t> g_nPeak{0};

void* Allocate(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    const std::int64_t nLive = g_nLive += std::int64_t(::malloc_usable_size(p));
    std::int64_t nPeak = g_nPeak.load(std::memory_order_relaxed);
    while (nLive > nPeak && !g_nPeak.compare_exchange_weak(nPeak, nLive)) {
    }
    return p;
}

void Free(void* p) noexcept {
    if (!p) return;
    g_nLive -= std::int64_t(::malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct TRun {
    TGeneratorResult m_result;
    std::int64_t m_nPeak = 0;  // bytes allocated at the peak, beyond those live before the run
    std::vector<std::uint8_t> m_aData;
    bool m_bReadFromDisk = false;
};

TRun Generate(const std::string& sType, std::uint64_t nBudget, const TGeneratorRunControl& control = {}) {
    TTempDir dir;
    TRun run;
    {
        TGlobalRegisterMap map({dir.Path(), {}});
        map.SetMemoryBudget(nBudget);
        TGeneratorOptions options;
        options.m_nThreads = 4;
        const std::int64_t nBase = g_nLive.load();
        g_nPeak = nBase;
        run.m_result = GeneratePrecalculatedData(map, sType, options, control);
        run.m_nPeak = g_nPeak.load() - nBase;
        if (const auto p = map.GetOrLoad(*KeyFromPosType(sType))) run.m_bReadFromDisk = p->IsReadFromDisk();
    }
    run.m_aData = ReadAll(run.m_result.m_dataFile);
    return run;
}

// A material of millions of indexes with a few short mates (quick to make): the disk run
// writes the same bytes, in pieces of 65,536 values, and its peak holds two bits of legal
// marks and two of state an index, with buffers.
TEST(GeneratorPeak, DiskModeWritesTheSameTableWithinItsBudget) {
    const std::string sType = "Nn";
    const TRun inMemory = Generate(sType, 0);
    ASSERT_TRUE(inMemory.m_result.m_bOk) << inMemory.m_result.m_sError;
    const std::uint64_t nCount = inMemory.m_result.m_nIndexes;
    ASSERT_GT(nCount, 1000000u);
    ASSERT_GT(inMemory.m_result.m_nLongestMateMoves, 0);
    // The budget holds the successors' tables but not one byte an index of this one.
    const TRun onDisk = Generate(sType, nCount / 2);
    ASSERT_TRUE(onDisk.m_result.m_bOk) << onDisk.m_result.m_sError;
    EXPECT_EQ(onDisk.m_aData, inMemory.m_aData);
    EXPECT_TRUE(onDisk.m_bReadFromDisk);
    EXPECT_FALSE(inMemory.m_bReadFromDisk);
    // The in-memory run holds its entry bytes, one an index.
    EXPECT_GE(inMemory.m_nPeak, std::int64_t(nCount));
    EXPECT_LT(onDisk.m_nPeak, std::int64_t(nCount * 3 / 4)) << "of " << nCount << " indexes";
    ::testing::Test::RecordProperty("peak_in_memory", std::to_string(inMemory.m_nPeak));
    ::testing::Test::RecordProperty("peak_on_disk", std::to_string(onDisk.m_nPeak));
    std::printf("%s: %llu indexes, peak %lld bytes in memory, %lld on disk\n", sType.c_str(),
                static_cast<unsigned long long>(nCount), static_cast<long long>(inMemory.m_nPeak),
                static_cast<long long>(onDisk.m_nPeak));

    // Two bytes a value (every mate counted as long): the same values, the flag
    // byte telling the width, and still no value held whole.
    TGeneratorRunControl control;
    control.m_nMostOneByteMoves = 0;
    const TRun wide = Generate(sType, nCount / 2, control);
    ASSERT_TRUE(wide.m_result.m_bOk) << wide.m_result.m_sError;
    ASSERT_EQ(wide.m_aData.size(), 2 * inMemory.m_aData.size());
    EXPECT_EQ(wide.m_aData[0], kFlagPawn48 | kFlagTwoBytes);
    std::uint64_t nWrong = 0;
    for (std::uint64_t i = 1; i < nCount; ++i)
        nWrong += (wide.m_aData[2 * i] | (wide.m_aData[2 * i + 1] << 8)) != inMemory.m_aData[i];
    EXPECT_EQ(nWrong, 0u);
    EXPECT_LT(wide.m_nPeak, std::int64_t(nCount * 3 / 4));
}

}  // namespace
}  // namespace tarnwick::tables
