// Chunked packing, ".lz4" files and bucketed ".packed.lz4" files.
#include "tables/lz4_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "tables/byte_order.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

// Gives bytes that pack well but not trivially: a value from 0 to 15 is held for about 64 bytes on
// average, and about one byte in 200 is noise. The same size and seed give the same bytes, so a
// failure can be repeated.
TByteBuffer Pattern(std::size_t n, std::uint32_t nSeed) {
    std::mt19937 rng(nSeed);
    TByteBuffer a(n);
    std::uint8_t v = 0;
    for (auto& b : a) {
        if (rng() % 64 == 0) v = std::uint8_t(rng() % 16);
        b = (rng() % 200 == 0) ? std::uint8_t(rng()) : v;
    }
    return a;
}

// Reads the raw bytes of the file. One that can't be opened gives an empty vector, not an error,
// so the checks on size or content have to catch it.
TByteBuffer ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ChunkedPacking, FrontEndChoosesByMachineAndSize) {
    // A chunk count of 0 stands for a single container, which has no chunk table to check. The
    // first two rows sit on either side of the limit: 2,097,151 bytes stay whole on four cores,
    // 2,097,152 are split. The third row shows that one core never splits that size.
    struct TCase {
        std::size_t nSize;
        std::uint32_t nCores;
        const char* pTag;
        std::uint32_t nChunks;
    };
    for (const TCase& c : {TCase{2097151, 4, "LZ4 ", 0}, TCase{2097152, 4, "lz4 ", 4}, TCase{2097152, 1, "LZ4 ", 0},
                           TCase{2097152 + 5, 3, "lz4 ", 3}}) {
        const TByteBuffer aIn = Pattern(c.nSize, std::uint32_t(c.nSize));
        TByteBuffer a, aOut;
        ASSERT_TRUE(PackLZ4Buffer(aIn, a, c.nCores));
        EXPECT_EQ(std::memcmp(a.data(), c.pTag, 4), 0) << c.nSize << " on " << c.nCores;
        if (c.nChunks) {
            EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + 12), c.nChunks);
            // In a chunked container the size field leaves out the 32-byte header, hence the 32
            // added here. In a single container the same field counts its own header too.
            EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + 8) + 32, a.size());
        }
        ASSERT_TRUE(UnpackLZ4Container(a, aOut));
        EXPECT_EQ(aOut, aIn);
    }
    // 2 MiB on four cores: chunks of 524,288 bytes each.
    const TByteBuffer aIn = Pattern(2097152, 1);
    TByteBuffer a;
    ASSERT_TRUE(PackLZ4Chunked(aIn, a, 4));
    // The chunks follow the 32-byte header without gaps. Each is a container of its own whose
    // field at 8 holds its full size, so adding that field leads to the next chunk, and after the
    // fourth to the end of the buffer.
    std::size_t nAt = 32;
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + nAt + 4), 524288u);
        nAt += LoadLE<std::uint32_t>(a.data() + nAt + 8);
    }
    EXPECT_EQ(nAt, a.size());
    // More threads than 16-byte chunks: the trailing chunks are empty 17-byte containers.
    const TByteBuffer aSmall = Pattern(40, 2);
    ASSERT_TRUE(PackLZ4Chunked(aSmall, a, 5));
    TByteBuffer aOut;
    ASSERT_TRUE(UnpackLZ4Container(a, aOut));
    EXPECT_EQ(aOut, aSmall);
}

// Packing in blocks: one container below 2 MiB, a chunk per block from there (the last holding the
// rest), each chunk the very container the block alone packs to, whatever the thread count; the
// whole unpacks to the input, and the progress ends at the input's size.
TEST(BlockPacking, ChunksAreTheBlocksAndUnpackToTheInput) {
    // Blocks of 1 MiB put both forms within reach of small inputs. 3 * kBlock + 5 bytes make four
    // chunks, the last of 5 bytes; 2,097,151 bytes would fill two blocks but stay one container,
    // being below the limit.
    constexpr std::uint64_t kBlock = 1 << 20;
    struct TCase {
        std::size_t nSize;
        std::uint32_t nThreads;
        const char* pTag;
        std::uint32_t nChunks;
    };
    for (const TCase& c : {TCase{0, 2, "LZ4 ", 0}, TCase{2097151, 3, "LZ4 ", 0}, TCase{2097152, 1, "lz4 ", 2},
                           TCase{3 * kBlock + 5, 3, "lz4 ", 4}, TCase{3 * kBlock + 5, 8, "lz4 ", 4}}) {
        SCOPED_TRACE(std::to_string(c.nSize) + " bytes, " + std::to_string(c.nThreads) + " threads");
        const TByteBuffer aIn = Pattern(c.nSize, std::uint32_t(c.nSize) + 7);
        TByteBuffer a, aOut;
        std::uint64_t nLastProgress = 0;
        ASSERT_EQ(PackLZ4Blocks(aIn, a, c.nThreads, [] { return false; },
                                [&](std::uint64_t n) {
                                    // Equal values in a row are allowed, a step back is not. For
                                    // the empty input the final check also holds when no progress
                                    // is reported at all.
                                    EXPECT_GE(n, nLastProgress);
                                    nLastProgress = n;
                                },
                                kBlock),
                  TPackEnd::Packed);
        EXPECT_EQ(nLastProgress, c.nSize);
        EXPECT_EQ(std::memcmp(a.data(), c.pTag, 4), 0);
        if (c.nChunks == 0) {
            TByteBuffer aAlone;
            // Below the limit the block size and thread count must leave no trace: the result is
            // byte for byte what the plain packer gives.
            ASSERT_TRUE(PackLZ4(aIn, aAlone));
            EXPECT_EQ(a, aAlone);
        } else {
            EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + 4), c.nSize);
            EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + 8) + 32, a.size());
            EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + 12), c.nChunks);
            std::size_t nAt = 32;
            for (std::uint32_t j = 0; j < c.nChunks; ++j) {
                const std::size_t nBegin = std::size_t(j * kBlock);
                // Shortens the last block to what is left: with 3 MiB + 5 bytes, chunk 3 begins at
                // 3,145,728 and has min(1,048,576, 5) = 5 bytes.
                const std::size_t nLength = std::min<std::size_t>(std::size_t(kBlock), c.nSize - nBegin);
                TByteBuffer aAlone;
                ASSERT_TRUE(PackLZ4(std::span(aIn).subspan(nBegin, nLength), aAlone));
                const std::size_t nChunk = LoadLE<std::uint32_t>(a.data() + nAt + 8);
                // Both ranges are given with their ends, so a chunk of another length fails the
                // comparison instead of being read past its end.
                EXPECT_TRUE(std::equal(aAlone.begin(), aAlone.end(), a.begin() + std::ptrdiff_t(nAt),
                                       a.begin() + std::ptrdiff_t(nAt + nChunk)))
                    << "chunk " << j;
                nAt += nChunk;
            }
            EXPECT_EQ(nAt, a.size());
        }
        ASSERT_TRUE(UnpackLZ4Container(a, aOut));
        EXPECT_TRUE(aOut == aIn);
    }
}

// A stop asked while the blocks are packed ends the packing within moments: what was packed by
// then is a small part of the input, and nothing is given out. A watched single packing stopped
// before it starts gives nothing either; watched to its end it packs as the plain one does and
// counts every byte.
TEST(BlockPacking, AStopEndsThePackingAtOnce) {
    const TByteBuffer aIn = Pattern(std::size_t{24} << 20, 11);
    // Filled beforehand, so that finding it empty later proves the stopped packing cleared it.
    TByteBuffer a{1, 2, 3};
    std::uint64_t nPacked = 0;
    int nAsked = 0;
    // Says yes to the first question alone. A packer that asked again would be told to go on, and
    // nAsked would show it.
    EXPECT_EQ(PackLZ4Blocks(aIn, a, 1, [&] { return ++nAsked == 1; }, [&](std::uint64_t n) { nPacked = n; }),
              TPackEnd::Stopped);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(nAsked, 1);
    // A quarter is 6 MiB of the 24. The count stays 0 if the stop comes before any progress is
    // reported.
    EXPECT_LT(nPacked, aIn.size() / 4);

    const TByteBuffer aSmall = Pattern(300000, 12);
    std::atomic<bool> bStop{true};
    std::atomic<std::uint64_t> nCount{0};
    EXPECT_FALSE(PackLZ4Watched(aSmall, a, TPackWatch{&bStop, &nCount}));
    EXPECT_TRUE(a.empty());
    // The flag is not reset by the packer's caller elsewhere, so it is cleared here before the
    // full run; the count is zeroed so that it can be compared with the input's size.
    bStop = false;
    nCount = 0;
    TByteBuffer aPlain;
    ASSERT_TRUE(PackLZ4Watched(aSmall, a, TPackWatch{&bStop, &nCount}));
    ASSERT_TRUE(PackLZ4(aSmall, aPlain));
    EXPECT_EQ(a, aPlain);
    EXPECT_EQ(nCount.load(), aSmall.size());
    // The extended container of a table's copy stops the same way, its file left out.
    TTempDir dir;
    bStop = true;
    EXPECT_FALSE(PackToLZ4eFile(aIn, dir / "stopped.lz4", &bStop));
    // The error number tells a stop from a failed write. It is read right after the call, before
    // another library call can change it.
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_FALSE(std::filesystem::exists(dir / "stopped.lz4"));
}

TEST(Lz4Files, ExtendedFileRoundTrip) {
    TTempDir dir;
    const TByteBuffer aIn = Pattern(100000, 3);
    ASSERT_TRUE(PackToLZ4eFile(aIn, dir / "t.lz4"));
    EXPECT_EQ(std::memcmp(ReadAll(dir / "t.lz4").data(), "LZ4e", 4), 0);
    TByteBuffer aOut;
    std::string sError;
    ASSERT_TRUE(ReadPackedLZ4File(dir / "t.lz4", aOut, sError)) << sError;
    EXPECT_EQ(aOut, aIn);
    // The missing folder is not created on the way: the packing fails and leaves no file.
    EXPECT_FALSE(PackToLZ4eFile(aIn, dir / "missing" / "t.lz4"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing" / "t.lz4"));
}

TEST(Lz4Files, BucketedFileLayout) {
    TTempDir dir;
    {
        // No input means no buckets and so no offset table: the file is the 32-byte header alone.
        // The last argument, 6, comes back as the 16-bit field at 24.
        std::istringstream in;
        ASSERT_TRUE(WriteBucketedPackedFile(dir / "empty.packed.lz4", in, 0, 6));
        const TByteBuffer a = ReadAll(dir / "empty.packed.lz4");
        ASSERT_EQ(a.size(), 32u);
        EXPECT_EQ(LoadLE<std::uint64_t>(a.data()), 32u);
        EXPECT_EQ(LoadLE<std::uint64_t>(a.data() + 8), 0u);
        EXPECT_EQ(LoadLE<std::uint64_t>(a.data() + 16), kBucketBytes);
        EXPECT_EQ(LoadLE<std::uint16_t>(a.data() + 24), 6u);
        EXPECT_EQ(std::memcmp(a.data() + 28, "LZ4e", 4), 0);
        TByteBuffer aOut{1};
        std::string sError;
        ASSERT_TRUE(ReadPackedLZ4File(dir / "empty.packed.lz4", aOut, sError)) << sError;
        EXPECT_TRUE(aOut.empty());
    }
    // One byte past a bucket: a second bucket whose stream is token 0x10 and the byte.
    TByteBuffer aIn = Pattern(std::size_t(kBucketBytes) + 1, 4);
    std::istringstream in(std::string(aIn.begin(), aIn.end()));
    ASSERT_TRUE(WriteBucketedPackedFile(dir / "t.packed.lz4", in, aIn.size(), 2));
    const TByteBuffer a = ReadAll(dir / "t.packed.lz4");
    // The first field counts the header and the streams but not the offset table, which takes 8
    // bytes a bucket: 16 for two. In the empty file above there is no table, so the field equals
    // the file size.
    EXPECT_EQ(LoadLE<std::uint64_t>(a.data()) + 16, a.size());
    // The first stream begins after the header and the table: 32 + 2 * 8 = 48. The second offset,
    // at 40, leads to the last two bytes of the file.
    EXPECT_EQ(LoadLE<std::uint64_t>(a.data() + 32), 48u);
    const auto nSecond = LoadLE<std::uint64_t>(a.data() + 40);
    EXPECT_EQ(a.size() - nSecond, 2u);
    EXPECT_EQ(a[std::size_t(nSecond)], 0x10);
    EXPECT_EQ(a[std::size_t(nSecond) + 1], aIn.back());
    TBucketedPackedFile file;
    ASSERT_TRUE(file.Open(dir / "t.packed.lz4")) << file.LastError();
    EXPECT_EQ(file.BucketCount(), 2u);
    TByteBuffer aBucket;
    // Buckets are numbered from 0, so 1 is the second, holding the single byte past the full
    // bucket.
    ASSERT_TRUE(file.UnpackBucket(1, aBucket));
    EXPECT_EQ(aBucket, TByteBuffer{aIn.back()});
    TByteBuffer aOut;
    std::string sError;
    ASSERT_TRUE(ReadPackedLZ4File(dir / "t.packed.lz4", aOut, sError)) << sError;
    EXPECT_TRUE(aOut == aIn);
    std::ifstream log(dir / "t.packed.lz4.log");
    std::string sLine;
    std::getline(log, sLine);
    // Tests that the line starts with this text; the ratio after it is left open. The first line
    // already counts all 16,777,217 bytes.
    EXPECT_EQ(sLine.rfind("Compressed bucket 1. Packed 16777217 of 16777217 (100%). Compression ratio ", 0), 0u)
        << sLine;
    // A source shorter than announced fails.
    std::istringstream shortIn(std::string(100, 'x'));
    EXPECT_FALSE(WriteBucketedPackedFile(dir / "short.packed.lz4", shortIn, 101, 0));
}

TEST(Lz4Files, DamagedBucketedFilesAreRefused) {
    TTempDir dir;
    // 5,000 bytes make one bucket, so its offset is at 32 and its stream starts at 40; the damage
    // below relies on these positions.
    const TByteBuffer aIn = Pattern(5000, 5);
    std::istringstream in(std::string(aIn.begin(), aIn.end()));
    ASSERT_TRUE(WriteBucketedPackedFile(dir / "good.packed.lz4", in, aIn.size(), 0));
    const TByteBuffer aGood = ReadAll(dir / "good.packed.lz4");
    struct TCase {
        const char* pName;
        std::function<void(TByteBuffer&)> fnDamage;
    };
    // A raw size of 6,000 still fits one bucket, so the table looks right and the stream falls
    // short. A raw size of 2^50 would call for 2^26 buckets of 16 MiB, whose offsets alone would
    // take 512 MiB.
    const TCase aCases[] = {
        {"truncated", [](TByteBuffer& f) { f.resize(f.size() - 1); }},
        {"raw size larger", [](TByteBuffer& f) { StoreLE<std::uint64_t>(f.data() + 8, 6000); }},
        {"raw size huge", [](TByteBuffer& f) { StoreLE<std::uint64_t>(f.data() + 8, 1ull << 50); }},
        {"bucket size", [](TByteBuffer& f) { StoreLE<std::uint64_t>(f.data() + 16, 4096); }},
        {"offset outside", [](TByteBuffer& f) { StoreLE<std::uint64_t>(f.data() + 32, 1000000); }},
        {"stream damaged", [](TByteBuffer& f) { std::fill(f.begin() + 40, f.end(), 0xFF); }},
    };
    for (const TCase& c : aCases) {
        TByteBuffer aFile = aGood;
        c.fnDamage(aFile);
        // The stream is a temporary, closed at the end of the statement, so the whole file is
        // written before it is read back.
        std::ofstream(dir / "bad.packed.lz4", std::ios::binary)
            .write(reinterpret_cast<const char*>(aFile.data()), std::streamsize(aFile.size()));
        TByteBuffer aOut;
        std::string sError;
        EXPECT_FALSE(ReadPackedLZ4File(dir / "bad.packed.lz4", aOut, sError)) << c.pName;
        EXPECT_TRUE(aOut.empty()) << c.pName;
        EXPECT_NE(sError.find("bad.packed.lz4"), std::string::npos) << c.pName << ": " << sError;
    }
}

}  // namespace
}  // namespace tarnwick::tables
