// Fuzz-style runs of every packed-file reader over mutated valid files: each input is
// refused or read in full, never read or written out of bounds (run under the asan-ubsan
// preset to catch what the plain build cannot see).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "tables/byte_order.h"
#include "tables/lz4_codec.h"
#include "tables/lz4_files.h"
#include "tables/generator.h"
#include "tables/table_copies.h"
#include "tables/longest_mate.h"
#include "tables/pos_type.h"
#include "tables/random_access_buffer.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

TByteBuffer Sample(std::size_t n, std::uint32_t nSeed) {
    std::mt19937 rng(nSeed);
    TByteBuffer a(n);
    std::uint8_t v = 0;
    for (auto& b : a) {
        if (rng() % 32 == 0) v = std::uint8_t(rng() % 12);
        b = rng() % 50 == 0 ? 255 : v;
    }
    return a;
}

// One mutation of a valid file: flipped bits, a byte set to an edge value, a header field
// replaced, truncation or extension.
TByteBuffer Mutate(TByteBuffer a, std::mt19937& rng) {
    const int nEdits = 1 + int(rng() % 4);
    for (int e = 0; e < nEdits && !a.empty(); ++e) {
        switch (rng() % 6) {
            case 0: a[rng() % a.size()] ^= std::uint8_t(1u << (rng() % 8)); break;
            case 1: a[rng() % a.size()] = std::uint8_t(std::array<int, 4>{0, 0x7F, 0x80, 0xFF}[rng() % 4]); break;
            case 2: {
                const std::size_t nAt = (rng() % std::min<std::size_t>(a.size(), 64)) & ~std::size_t(3);
                if (nAt + 4 <= a.size()) StoreLE<std::uint32_t>(a.data() + nAt, std::uint32_t(rng()) >> (rng() % 32));
                break;
            }
            case 3: a.resize(rng() % a.size()); break;
            case 4: a.resize(a.size() + rng() % 40, std::uint8_t(rng())); break;
            default: a[std::min(a.size() - 1, std::size_t(rng() % 48))] = std::uint8_t(rng()); break;
        }
    }
    return a;
}

void WriteAll(const std::filesystem::path& path, const TByteBuffer& a) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
}
TByteBuffer ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

constexpr int kRounds = 1500;

TEST(ReaderFuzz, Lz4Containers) {
    std::vector<TByteBuffer> aSeeds, aRaws;
    for (std::uint32_t s = 1; s <= 3; ++s) {
        TByteBuffer a;
        aRaws.push_back(Sample(300 * s, s));
        ASSERT_TRUE(PackLZ4(aRaws.back(), a));
        aSeeds.push_back(a);
        aRaws.push_back(Sample(500 * s, s + 10));
        ASSERT_TRUE(PackLZ4e(aRaws.back(), a));
        aSeeds.push_back(a);
        aRaws.push_back(Sample(700 * s, s + 20));
        ASSERT_TRUE(PackLZ4Chunked(aRaws.back(), a, 3));
        aSeeds.push_back(a);
    }
    std::mt19937 rng(1);
    int nRead = 0;
    for (int i = 0; i < kRounds; ++i) {
        const TByteBuffer aIn = Mutate(aSeeds[i % aSeeds.size()], rng);
        const TByteBuffer& aRaw = aRaws[i % aSeeds.size()];
        TByteBuffer aOut;
        std::string sError, sCompare;
        // The comparing reader (the copies' check) agrees with unpacking on every input.
        if (UnpackLZ4Container(aIn, aOut, &sError)) {
            ++nRead;
            ASSERT_GE(aIn.size(), 16u);
            ASSERT_TRUE(CompareLZ4Container(aIn, aOut, sCompare)) << sCompare;
            ASSERT_EQ(CompareLZ4Container(aIn, aRaw, sCompare), aOut == aRaw);
        } else {
            ASSERT_TRUE(aOut.empty());
            ASSERT_FALSE(sError.empty());
            ASSERT_FALSE(CompareLZ4Container(aIn, aRaw, sCompare));
        }
    }
    EXPECT_LT(nRead, kRounds);
}

TEST(ReaderFuzz, PackedLzwFiles) {
    TTempDir dir;
    std::vector<TByteBuffer> aSeeds;
    for (std::uint32_t s = 1; s <= 2; ++s) {
        TPackedWriter1 w;
        ASSERT_TRUE(w.CompressFromArray(Sample(16384 * 2 + 100 * s, s), false, 0, 0, 1));
        ASSERT_TRUE(w.SaveToFile(dir / "seed.packed.lzw", false, 0));
        aSeeds.push_back(ReadAll(dir / "seed.packed.lzw"));
    }
    std::mt19937 rng(2);
    for (int i = 0; i < kRounds / 3; ++i) {
        WriteAll(dir / "f.packed.lzw", Mutate(aSeeds[i % aSeeds.size()], rng));
        const auto oHeader = ReadPackedFileHeader(dir / "f.packed.lzw");
        if (!oHeader) continue;
        auto pReader = MakePackedReader(*oHeader);
        if (!pReader) continue;
        if (!pReader->LoadFromFile(dir / "f.packed.lzw", i % 2 == 1)) {
            ASSERT_FALSE(pReader->LastError().empty());
            continue;
        }
        const std::uint64_t nCount = pReader->GetValueCount();
        for (std::uint64_t n : {std::uint64_t(0), nCount / 2, nCount - 1, nCount}) (void)pReader->GetValue(n, false);
        const auto oAll = pReader->UnpackAll();
        if (oAll) {
            ASSERT_EQ(oAll->size(), nCount * pReader->GetBytesPerValue());
        }
        std::set<std::uint64_t> set;
        (void)pReader->FindMaxValueIndexes(set, 4);
    }
}

TEST(ReaderFuzz, PackedLz4Files) {
    TTempDir dir;
    std::vector<TByteBuffer> aSeeds;
    const TByteBuffer aRaw = Sample(3000, 7);
    {
        std::istringstream in(std::string(aRaw.begin(), aRaw.end()));
        ASSERT_TRUE(WriteBucketedPackedFile(dir / "seed.packed.lz4", in, aRaw.size(), 4));
        aSeeds.push_back(ReadAll(dir / "seed.packed.lz4"));
        ASSERT_TRUE(PackToLZ4eFile(aRaw, dir / "seed.lz4"));
        aSeeds.push_back(ReadAll(dir / "seed.lz4"));
    }
    std::mt19937 rng(3);
    for (int i = 0; i < kRounds / 3; ++i) {
        WriteAll(dir / "f.packed.lz4", Mutate(aSeeds[i % aSeeds.size()], rng));
        TByteBuffer aOut;
        std::string sError;
        if (!ReadPackedLZ4File(dir / "f.packed.lz4", aOut, sError)) {
            ASSERT_TRUE(aOut.empty());
            ASSERT_NE(sError.find("f.packed.lz4"), std::string::npos) << sError;
        }
    }
}

// Plain data files (one and two bytes a value) loaded without a manifest, as verification
// opens them, and the unfinished-run files a continued generation reads: each is refused or
// read whole, and a continued run that accepts its input still ends with a table that agrees
// with its recomputation, or refuses.
TEST(ReaderFuzz, PlainDataFilesAndLongestMateCaches) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    TGeneratorOptions options;
    options.m_nThreads = 4;
    ASSERT_TRUE(GeneratePrecalculatedData(map, "N", options).m_bOk);
    const auto plain = dir / "Precalc" / "N.precalc";
    const TByteBuffer aSeed = ReadAll(plain);
    TByteBuffer aTwo(2 * aSeed.size());
    for (std::size_t i = 0; i < aSeed.size(); ++i) aTwo[2 * i] = aSeed[i];
    aTwo[0] = kFlagPawn48 | kFlagTwoBytes;
    std::mt19937 rng(4);
    const std::uint64_t nKey = *KeyFromPosType("N");
    for (int i = 0; i < kRounds / 5; ++i) {
        WriteAll(plain, Mutate(i % 2 ? aTwo : aSeed, rng));
        TGlobalRegister reg(nKey);
        std::string sError;
        // Every other pair of rounds the file is read in place rather than into memory.
        TLoadPolicy policy;
        policy.m_bForceDisk = i % 4 >= 2;
        if (!reg.Load({dir.Path(), {}}, false, policy, sError)) {
            ASSERT_NE(sError.find("N.precalc"), std::string::npos) << sError;
            continue;
        }
        for (std::uint64_t n : {std::uint64_t(0), reg.GetIndexCount() / 2, reg.GetIndexCount() - 1, reg.GetIndexCount()})
            (void)reg.ValueAtIndex(n);
    }

    // The packed copy loaded as a table, kept in memory or read from its file, with the plain
    // file gone: refused, or every value read without harm.
    {
        std::string sError;
        WriteAll(plain, aSeed);
        ASSERT_TRUE(WriteRandomAccessCopies(plain, "N", aSeed, 1, kFlagPawn48, false, TTableCopies::Lz4AndPackedLzw,
                                            sError))
            << sError;
        std::filesystem::remove(plain);
        std::filesystem::remove(Lz4CopyOf(plain));
        const auto packed = PackedLzwCopyOf(plain);
        const TByteBuffer aPacked = ReadAll(packed);
        for (int i = 0; i < kRounds / 5; ++i) {
            WriteAll(packed, Mutate(aPacked, rng));
            TGlobalRegister reg(nKey);
            TLoadPolicy policy;
            policy.m_bForceDisk = i % 2 == 1;
            if (!reg.Load({dir.Path(), {}}, false, policy, sError)) {
                ASSERT_NE(sError.find("N.precalc.packed.lzw"), std::string::npos) << sError;
                continue;
            }
            for (std::uint64_t n = 0; n <= reg.GetIndexCount(); n += 97) (void)reg.ValueAtIndex(n);
        }
    }

    // .idx caches of a small table of two knights (mates exist).
    TGlobalRegister reg(*KeyFromPosType("NN"));
    std::vector<std::uint8_t> aValues(std::size_t(reg.GetIndexCount()), 0);
    aValues[0] = kFlagPawn48;
    for (std::size_t i = 1000; i < aValues.size(); i += 977) aValues[i] = 3;
    reg.AttachValues(std::move(aValues));
    const auto cache = dir / "MaxMateIndexesCache" / "NN.idx";
    std::filesystem::create_directories(cache.parent_path());
    const auto good = FindLongestMate(reg, 0, cache);
    const TByteBuffer aCache = ReadAll(cache);
    ASSERT_GT(aCache.size(), 64u);
    for (int i = 0; i < kRounds / 3; ++i) {
        WriteAll(cache, Mutate(aCache, rng));
        std::string sError;
        const auto o = ReadMaxMateIndexes(reg, cache, sError);
        if (o) {
            ASSERT_EQ(o->m_nMoves, 3);
            for (std::uint64_t n : o->m_setIndexes) ASSERT_EQ(reg.StoredValue(n), 3);
        } else {
            ASSERT_NE(sError.find("NN.idx"), std::string::npos) << sError;
        }
    }
}

// The files of a stopped generation, mutated: a continued run refuses them or ends with the
// table an unbroken run makes.
TEST(ReaderFuzz, UnfinishedGenerationFiles) {
    TTempDir fresh;
    TGlobalRegisterMap freshMap({fresh.Path(), {}});
    TGeneratorOptions options;
    options.m_nThreads = 4;
    ASSERT_TRUE(GeneratePrecalculatedData(freshMap, "R", options).m_bOk);
    const TByteBuffer aFresh = ReadAll(fresh / "Precalc" / "R.precalc");
    std::mt19937 rng(5);
    int nContinued = 0;
    for (int i = 0; i < 24; ++i) {
        TTempDir dir;
        TGlobalRegisterMap map({dir.Path(), {}});
        TGeneratorRunControl kill;
        kill.m_bForceStateMap = i % 2 == 1;
        kill.m_fnSaveStep = [](int nLevel, TSaveStep eStep) { return !(nLevel == 6 && eStep == TSaveStep::Done); };
        ASSERT_FALSE(GeneratePrecalculatedData(map, "R", options, kill).m_bOk);
        const TRunFiles files = RunFilesOf(map.Folders(), "R");
        const auto& path = i % 3 == 2 ? files.m_levelFile : i % 2 ? files.m_valuesFile : files.m_dataFile;
        WriteAll(path, Mutate(ReadAll(path), rng));
        TGeneratorRunControl resume;
        resume.m_eContinuation = TContinuation::Resume;
        TGlobalRegisterMap again({dir.Path(), {}});
        const auto result = GeneratePrecalculatedData(again, "R", options, resume);
        if (result.m_bOk) {
            ++nContinued;
            ASSERT_EQ(ReadAll(files.m_dataFile), aFresh);
        } else {
            ASSERT_FALSE(result.m_sError.empty());
        }
    }
    RecordProperty("continued", nContinued);
}

}  // namespace
}  // namespace tarnwick::tables
