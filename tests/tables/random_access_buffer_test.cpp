// Random-access packed buffers and their files: every copy (memory, file-backed, chunked
// PackFile output) reads back the values packed; damaged files are refused at load.
#include "tables/random_access_buffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "tables/byte_order.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

std::vector<std::uint8_t> TableBytes(std::uint64_t nCount, std::uint32_t nWidth, std::uint32_t nSeed) {
    // Table-like values: mostly small counts in runs, some unknown, index 0 a flag byte.
    std::mt19937 rng(nSeed);
    std::vector<std::uint8_t> a(std::size_t(nCount * nWidth));
    std::uint16_t v = 0;
    for (std::uint64_t i = 0; i < nCount; ++i) {
        if (rng() % 16 == 0) v = std::uint16_t(rng() % 20);
        std::uint16_t w = v;
        if (rng() % 97 == 0) w = nWidth == 1 ? 255 : std::uint16_t(rng() % 1024);
        a[i * nWidth] = std::uint8_t(w);
        if (nWidth == 2) a[i * nWidth + 1] = std::uint8_t(w >> 8);
    }
    return a;
}

std::uint16_t ValueAt(const std::vector<std::uint8_t>& a, std::uint32_t nWidth, std::uint64_t i) {
    return nWidth == 1 ? a[i] : std::uint16_t(a[2 * i] | (a[2 * i + 1] << 8));
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& a) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
}

// Checks every value (or a sample of a large table) through GetValue, both ways of decoding.
void ExpectValues(CRandomAccessPackedBufferBase& buffer, const std::vector<std::uint8_t>& a, std::uint32_t nWidth) {
    const std::uint64_t nCount = a.size() / nWidth;
    ASSERT_EQ(buffer.GetValueCount(), nCount);
    const std::uint64_t nStep = nCount > 30000 ? 97 : 1;
    for (std::uint64_t i = 0; i < nCount; i += nStep) {
        ASSERT_EQ(buffer.GetValue(i, false), ValueAt(a, nWidth, i)) << i;
    }
    if (nCount > 0) {
        EXPECT_EQ(buffer.GetValue(nCount - 1, true), ValueAt(a, nWidth, nCount - 1));
        EXPECT_EQ(buffer.GetValue(nCount - 1, false), ValueAt(a, nWidth, nCount - 1));
    }
    EXPECT_FALSE(buffer.GetValue(nCount, false).has_value());
    const auto oAll = buffer.UnpackAll();
    ASSERT_TRUE(oAll.has_value());
    EXPECT_EQ(*oAll, a);
}

TEST(PackedBuffer, AllCopiesReadEqual) {
    TTempDir dir;
    struct TCase {
        std::uint64_t nCount;
        std::uint32_t nWidth;
    };
    for (const TCase& c : {TCase{0, 1}, TCase{1, 1}, TCase{8192 * 3 + 1, 1}, TCase{16384 * 3, 1},
                           TCase{16384 * 2 + 5, 2}, TCase{100000, 2}}) {
        SCOPED_TRACE(std::to_string(c.nCount) + " values of " + std::to_string(c.nWidth));
        const auto a = TableBytes(c.nCount, c.nWidth, std::uint32_t(c.nCount));
        const std::uint16_t nFlags = c.nWidth == 2 ? kPackedFlagTwoBytes : 0;
        auto pWriter = MakePackedWriter(c.nWidth);
        ASSERT_TRUE(pWriter->CompressFromArray(a, false, 0, 0, 1)) << pWriter->LastError();
        ExpectValues(*pWriter, a, c.nWidth);
        ASSERT_TRUE(pWriter->SaveToFile(dir / "saved.packed.lzw", false, nFlags));
        const auto aSaved = ReadAll(dir / "saved.packed.lzw");
        ASSERT_GE(aSaved.size(), 32u);
        EXPECT_EQ(LoadLE<std::uint64_t>(aSaved.data()), aSaved.size() | kPlainDictionaryBit);
        EXPECT_EQ(LoadLE<std::uint16_t>(aSaved.data() + 24), nFlags);

        // PackFile with small chunks: each chunk's blocks end with 8 zero bytes.
        TPackedWriter1 w1;
        TPackedWriter2 w2;
        CRandomAccessPackedBufferBase& packer = c.nWidth == 1 ? static_cast<CRandomAccessPackedBufferBase&>(w1) : w2;
        w1.SetPackFileChunkValues(16384);
        w2.SetPackFileChunkValues(16384);
        std::istringstream in(std::string(a.begin(), a.end()));
        ASSERT_TRUE(packer.PackFile(dir / "chunked.packed.lzw", in, c.nCount, nFlags)) << packer.LastError();
        const auto aChunked = ReadAll(dir / "chunked.packed.lzw");
        EXPECT_EQ(LoadLE<std::uint64_t>(aChunked.data()), aChunked.size() | kPlainDictionaryBit);
        const std::uint64_t nChunks = (c.nCount + 16383) / 16384;
        EXPECT_EQ(aChunked.size(), aSaved.size() + 8 * nChunks);

        for (const char* pName : {"saved.packed.lzw", "chunked.packed.lzw"})
            for (bool bFileBacked : {false, true}) {
                const auto oHeader = ReadPackedFileHeader(dir / pName);
                ASSERT_TRUE(oHeader.has_value());
                auto pReader = MakePackedReader(*oHeader);
                ASSERT_TRUE(pReader);
                ASSERT_TRUE(pReader->LoadFromFile(dir / pName, bFileBacked)) << pReader->LastError();
                EXPECT_EQ(pReader->IsFileBacked(), bFileBacked);
                EXPECT_EQ(pReader->GetBytesPerValue(), c.nWidth);
                ExpectValues(*pReader, a, c.nWidth);
            }
    }
}

TEST(PackedBuffer, EmptyTableIsAThirtyTwoByteImage) {
    TPackedWriter1 w;
    EXPECT_EQ(w.GetPackedSize(), 8u);  // no image yet
    ASSERT_TRUE(w.CompressFromArray({}, true, 0, 0, 1));
    EXPECT_EQ(w.GetPackedSize(), 40u);
}

TEST(PackedBuffer, SizesAndFixedAnswers) {
    TTempDir dir;
    const auto a = TableBytes(8192 * 1000, 1, 3);
    TPackedWriter1 w;
    ASSERT_TRUE(w.CompressFromArray(a, false, 0, 0, 1));
    ASSERT_TRUE(w.SaveToFile(dir / "t.packed.lzw", false, 0));
    TPackedReader8K1 r8(true);
    EXPECT_FALSE(r8.LoadFromFile(dir / "t.packed.lzw", true));  // packed with 16384-value blocks
    EXPECT_NE(r8.LastError().find("t.packed.lzw"), std::string::npos);
    TPackedReader16K1 r(true);
    ASSERT_TRUE(r.LoadFromFile(dir / "t.packed.lzw", true));
    EXPECT_EQ(r.GetStorageSize(), 8u * 500 + 40);
    EXPECT_EQ(r.GetBlockSize(), 16384u);
    EXPECT_EQ(TPackedWriter2().GetBytesPerValue(), 2u);
    EXPECT_THROW(r.Update(1, 1), std::logic_error);
    try {
        w.Update(0, 0);
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Call to Update for non-update'able instance of CRandomAccessLZWBuffer.");
    }
}

TEST(PackedBuffer, RepeatedArrayPacksOncePerRound) {
    const auto a = TableBytes(16384 * 2, 1, 8);
    TPackedWriter1 w;
    EXPECT_FALSE(w.CompressFromArray(std::span(a).first(100), false, 0, 0, 2));  // not whole blocks
    ASSERT_TRUE(w.CompressFromArray(a, false, 0, 0, 3));
    EXPECT_EQ(w.GetValueCount(), a.size() * 3);
    for (std::uint64_t i : {0ull, 16384ull * 2, 16384ull * 5 + 7}) EXPECT_EQ(w.GetValue(i, false), a[i % a.size()]);
}

TEST(PackedBuffer, FindMaxValueIndexes) {
    std::vector<std::uint8_t> a(20000, 3);
    a[0] = 200;        // the flag slot never counts
    a[17] = 255;       // unknown, passed over
    for (std::size_t i : {5u, 900u, 16384u, 16390u, 19999u}) a[i] = 9;
    TPackedWriter1 w;
    ASSERT_TRUE(w.CompressFromArray(a, false, 0, 0, 1));
    std::set<std::uint64_t> set;
    EXPECT_EQ(w.FindMaxValueIndexes(set, 3), 9);
    EXPECT_EQ(set, (std::set<std::uint64_t>{5, 900, 16384}));
    std::vector<std::uint8_t> aNone(100, 0);
    aNone[3] = 255;
    ASSERT_TRUE(w.CompressFromArray(aNone, false, 0, 0, 1));
    set.clear();
    EXPECT_EQ(w.FindMaxValueIndexes(set, 2), 0);
    EXPECT_EQ(set, (std::set<std::uint64_t>{1, 2}));
}

TEST(PackedBuffer, DamagedFilesAreRefusedNamingTheFile) {
    TTempDir dir;
    const auto a = TableBytes(16384 * 4 + 3, 1, 4);
    TPackedWriter1 w;
    ASSERT_TRUE(w.CompressFromArray(a, false, 0, 0, 1));
    ASSERT_TRUE(w.SaveToFile(dir / "good.packed.lzw", false, 0));
    const auto aGood = ReadAll(dir / "good.packed.lzw");
    struct TCase {
        const char* pName;
        std::function<void(std::vector<std::uint8_t>&)> fnDamage;
        bool bFileBackedOnly = false;
    };
    const TCase aCases[] = {
        {"short header", [](auto& f) { f.resize(20); }},
        {"truncated", [](auto& f) { f.resize(f.size() - 5); }},
        {"size field too large", [](auto& f) { StoreLE<std::uint64_t>(f.data(), (f.size() + 100) | kPlainDictionaryBit); }},
        {"count beyond the table", [](auto& f) { StoreLE<std::uint64_t>(f.data() + 8, 1ull << 60); }},
        {"block size", [](auto& f) { StoreLE<std::uint32_t>(f.data() + 16, 8192); }},
        {"offsets descending", [](auto& f) {
             const auto n = LoadLE<std::uint64_t>(f.data() + 40);
             StoreLE<std::uint64_t>(f.data() + 48, n - 1);
         }},
        {"offset inside the header", [](auto& f) { StoreLE<std::uint64_t>(f.data() + 32, 8); }},
        {"offset past the file", [](auto& f) { StoreLE<std::uint64_t>(f.data() + 64, f.size() + 10); }},
        {"block longer than the read buffer", [](auto& f) {
             // Grow the last block beyond 18022 bytes with trailing zeros (valid for memory use).
             f.resize(f.size() + 20000, 0);
             StoreLE<std::uint64_t>(f.data(), f.size() | kPlainDictionaryBit);
         }, true},
    };
    for (const TCase& c : aCases) {
        auto aFile = aGood;
        c.fnDamage(aFile);
        WriteAll(dir / "bad.packed.lzw", aFile);
        for (bool bFileBacked : {false, true}) {
            TPackedReader16K1 r(true);
            const bool bLoaded = r.LoadFromFile(dir / "bad.packed.lzw", bFileBacked);
            if (c.bFileBackedOnly && !bFileBacked) {
                EXPECT_TRUE(bLoaded) << c.pName;
                continue;
            }
            EXPECT_FALSE(bLoaded) << c.pName << (bFileBacked ? " (file-backed)" : "");
            EXPECT_NE(r.LastError().find("bad.packed.lzw"), std::string::npos) << c.pName;
            EXPECT_FALSE(r.GetValue(1, false).has_value()) << c.pName;
        }
    }
    // Damaged codes load (the offsets are sound) but give no value, never a wrong one.
    auto aFile = aGood;
    const auto nSecond = LoadLE<std::uint64_t>(aFile.data() + 40);
    for (std::size_t i = 0; i < 6; ++i) aFile[std::size_t(nSecond) + i] = 0xFF;
    WriteAll(dir / "codes.packed.lzw", aFile);
    TPackedReader16K1 r(true);
    ASSERT_TRUE(r.LoadFromFile(dir / "codes.packed.lzw", true));
    EXPECT_FALSE(r.GetValue(16384 + 100, false).has_value());
    EXPECT_EQ(r.GetValue(100, false), a[100]);
    EXPECT_FALSE(r.UnpackAll().has_value());
    // Block by block: the first block is handed over whole, the damaged second one stops the walk.
    std::vector<std::uint64_t> anFirsts;
    EXPECT_FALSE(r.ForEachBlock([&](std::uint64_t nFirst, std::span<const std::uint8_t> sp) {
        anFirsts.push_back(nFirst);
        return std::equal(sp.begin(), sp.end(), a.begin() + std::ptrdiff_t(nFirst)) && sp.size() == 16384;
    }));
    EXPECT_EQ(anFirsts, std::vector<std::uint64_t>{0});
}

// Nine threads read one file-backed buffer with eight decode slots: all get their values.
TEST(PackedBuffer, NineReadersShareEightSlots) {
    TTempDir dir;
    const auto a = TableBytes(16384 * 6, 2, 12);
    TPackedWriter2 w;
    ASSERT_TRUE(w.CompressFromArray(a, false, 0, 0, 1));
    ASSERT_TRUE(w.SaveToFile(dir / "t.packed.lzw", false, kPackedFlagTwoBytes));
    for (bool bFileBacked : {false, true}) {
        TPackedReader16K2 r(true);
        ASSERT_TRUE(r.LoadFromFile(dir / "t.packed.lzw", bFileBacked));
        std::atomic<int> nWrong{0};
        std::vector<std::thread> aThreads;
        for (int t = 0; t < 9; ++t)
            aThreads.emplace_back([&, t] {
                std::mt19937 rng{std::uint32_t(t)};
                for (int i = 0; i < 300; ++i) {
                    const std::uint64_t n = rng() % (a.size() / 2);
                    if (r.GetValue(n, false) != ValueAt(a, 2, n)) ++nWrong;
                }
            });
        for (auto& t : aThreads) t.join();
        EXPECT_EQ(nWrong.load(), 0);
    }
}

}  // namespace
}  // namespace tarnwick::tables
