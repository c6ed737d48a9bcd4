// The LZ4-style container: exact byte layouts the files depend on, round trips of both
// flavours, and the reader's refusals of damaged containers.
#include "tables/lz4_codec.h"
#include "tables/lz4_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tables/byte_order.h"

namespace tarnwick::tables {
namespace {

TByteBuffer Bytes(std::initializer_list<int> a) {
    TByteBuffer v;
    for (int x : a) v.push_back(std::uint8_t(x));
    return v;
}

// Mixed input: runs, repeats at short and long distances, noise.
TByteBuffer MixedInput(std::size_t n, std::uint32_t nSeed) {
    std::mt19937 rng(nSeed);
    TByteBuffer a;
    a.reserve(n);
    while (a.size() < n) {
        switch (rng() % 4) {
            case 0: a.insert(a.end(), rng() % 300, std::uint8_t(rng())); break;
            case 1:
                if (a.size() > 8) {
                    const std::size_t nFrom = rng() % a.size(), nLen = std::min<std::size_t>(rng() % 400, a.size() - nFrom);
                    for (std::size_t i = 0; i < nLen; ++i) a.push_back(a[nFrom + i]);
                }
                break;
            default:
                for (int i = rng() % 50; i > 0; --i) a.push_back(std::uint8_t(rng()));
        }
    }
    a.resize(n);
    return a;
}

TEST(Lz4Container, EmptyInputIsSeventeenBytes) {
    for (auto fn : {&PackLZ4, &PackLZ4e}) {
        TByteBuffer a;
        ASSERT_TRUE(fn({}, a));
        ASSERT_EQ(a.size(), 17u);
        EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + 4), 0u);
        EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + 8), 17u);
        EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + 12), 0u);
        EXPECT_EQ(a[16], 0x00);
        TByteBuffer aOut{1, 2, 3};
        ASSERT_TRUE(UnpackLZ4Container(a, aOut));
        EXPECT_TRUE(aOut.empty());
    }
    TByteBuffer a;
    ASSERT_TRUE(PackLZ4({}, a));
    EXPECT_EQ(std::memcmp(a.data(), "LZ4 ", 4), 0);
    ASSERT_TRUE(PackLZ4e({}, a));
    EXPECT_EQ(std::memcmp(a.data(), "LZ4e", 4), 0);
}

// A container of no bytes, into an output that never had a buffer: nothing is copied from or to
// a null pointer (the sanitizer build stops on such a copy even of length 0).
TEST(Lz4Container, NoBytesUnpackIntoAnOutputWithoutBuffer) {
    TByteBuffer aPacked;
    ASSERT_TRUE(PackLZ4({}, aPacked));
    TByteBuffer aHeaderOnly(aPacked.begin(), aPacked.begin() + 16);
    StoreLE<std::uint32_t>(aHeaderOnly.data() + 8, 16);
    for (const TByteBuffer& a : {aPacked, aHeaderOnly}) {
        TByteBuffer aOut;
        std::string sError;
        EXPECT_TRUE(UnpackLZ4Container(a, aOut, &sError)) << sError;
        EXPECT_TRUE(aOut.empty());
        EXPECT_TRUE(CompareLZ4Container(a, {}, sError)) << sError;
    }
}

TEST(Lz4Container, RunOfHundredEqualBytesHasTheDocumentedSequences) {
    const TByteBuffer aIn(100, 0x41);
    TByteBuffer a;
    ASSERT_TRUE(PackLZ4(aIn, a));
    // 4 literals + match 4 at offset 4; match 8 at offset 8; match 84 at offset 16; final 0x00.
    const TByteBuffer aStream(a.begin() + 16, a.end());
    const TByteBuffer aExpected = Bytes({0x40, 0x41, 0x41, 0x41, 0x41, 0x04, 0x00,  //
                                         0x04, 0x08, 0x00,                          //
                                         0x0F, 0x10, 0x00, 84 - 4 - 15,             //
                                         0x00});
    EXPECT_EQ(aStream, aExpected);
    TByteBuffer aOut;
    ASSERT_TRUE(UnpackLZ4Container(a, aOut));
    EXPECT_EQ(aOut, aIn);
}

TEST(Lz4Container, ShortInputsAreAllLiterals) {
    for (std::size_t n = 1; n <= 3; ++n) {
        const TByteBuffer aIn(n, 7);
        TByteBuffer a;
        ASSERT_TRUE(PackLZ4(aIn, a));
        ASSERT_EQ(a.size(), 16 + 1 + n);
        EXPECT_EQ(a[16], std::uint8_t(n << 4));
    }
}

TEST(Lz4Container, LiteralLengthBytes) {
    struct TCase {
        std::size_t nLiterals;
        TByteBuffer aExpectedHead;  // token and length bytes
    };
    for (const TCase& c : {TCase{14, Bytes({0xE0})}, TCase{15, Bytes({0xF0, 0})}, TCase{269, Bytes({0xF0, 254})},
                           TCase{270, Bytes({0xF0, 255, 0})}, TCase{525, Bytes({0xF0, 255, 255, 0})}}) {
        TByteBuffer a;
        const TByteBuffer aLiterals(c.nLiterals, 9);
        WriteLZ4Sequence(a, aLiterals, 0, 0);
        ASSERT_EQ(a.size(), c.aExpectedHead.size() + c.nLiterals) << c.nLiterals;
        EXPECT_TRUE(std::equal(c.aExpectedHead.begin(), c.aExpectedHead.end(), a.begin())) << c.nLiterals;
    }
}

TEST(Lz4Container, ExtendedMatchEncodings) {
    struct TCase {
        std::size_t nMatch;
        std::uint32_t nOffset;
        TByteBuffer aExpected;  // after the token and its literal
    };
    for (const TCase& c : {TCase{18, 300, Bytes({0x2C, 0x01})},                   // M0 14: plain 2-byte offset
                           TCase{19, 300, Bytes({0x00, 0x2C, 0x01})},             // X 0, 2-byte offset
                           TCase{19, 70000, Bytes({0x80, 0x70, 0x11, 0x01})},     // far: bit 7 and 3 bytes
                           TCase{19 + 127, 5, Bytes({0x7F, 0x00, 0x05, 0x00})},   // 127: one more byte
                           TCase{19 + 127 + 300, 65536, Bytes({0xFF, 255, 45, 0x00, 0x00, 0x01})}}) {
        TByteBuffer a;
        const TByteBuffer aLit{1};
        WriteLZ4eSequence(a, aLit, c.nMatch, c.nOffset);
        ASSERT_GE(a.size(), 2u);
        EXPECT_EQ(a[0] & 0x0F, std::min<int>(15, int(c.nMatch) - 4)) << c.nMatch;
        EXPECT_EQ(TByteBuffer(a.begin() + 2, a.end()), c.aExpected) << c.nMatch << " " << c.nOffset;
    }
}

TEST(Lz4Container, RoundTripsBothFlavours) {
    for (std::size_t n : {1u, 4u, 15u, 16u, 17u, 100u, 4096u, 70000u, 300000u}) {
        const TByteBuffer aIn = MixedInput(n, std::uint32_t(n));
        for (auto fn : {&PackLZ4, &PackLZ4e}) {
            TByteBuffer a, aOut;
            ASSERT_TRUE(fn(aIn, a));
            EXPECT_EQ(LoadLE<std::uint32_t>(a.data() + 8), a.size());
            ASSERT_TRUE(UnpackLZ4Container(a, aOut)) << n;
            EXPECT_EQ(aOut, aIn) << n;
        }
    }
}

// The start of a stream, from its first bytes or the whole of it, unpacks to the start of the
// input: decoding ends where the output is full or the bytes given end, wherever that falls in
// a sequence. What was read must still keep to the layout.
TEST(Lz4Container, TheStartOfAStreamUnpacksToTheStartOfTheInput) {
    const TByteBuffer aIn = MixedInput(300000, 80);
    for (const auto& [fn, eFlavour] : {std::pair{&PackLZ4, TLz4Flavour::Standard}, std::pair{&PackLZ4e, TLz4Flavour::Extended}}) {
        TByteBuffer a;
        ASSERT_TRUE(fn(aIn, a));
        const std::span<const std::uint8_t> spStream = std::span<const std::uint8_t>(a).subspan(kContainerHeaderBytes);
        ASSERT_GT(spStream.size(), 20000u);
        for (const std::size_t nBytes : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{20000},
                                         spStream.size() - 1, spStream.size()}) {
            for (const std::size_t nOutBytes : {std::size_t{1}, std::size_t{68}, std::size_t{65536}, aIn.size()}) {
                TByteBuffer aOut(nOutBytes, 0);
                std::size_t nOut = 0;
                std::string sError;
                ASSERT_TRUE(DecodeLZ4StreamStart(spStream.first(nBytes), eFlavour, aOut, nOut, sError))
                    << nBytes << " " << nOutBytes << ": " << sError;
                EXPECT_LE(nOut, nOutBytes);
                // The whole stream fills the output; a part of it gives at most what it holds.
                if (nBytes == spStream.size()) {
                    EXPECT_EQ(nOut, nOutBytes) << nBytes << " " << nOutBytes;
                }
                if (nBytes >= 1000 && nOutBytes >= 68) {
                    EXPECT_GE(nOut, 68u) << nBytes << " " << nOutBytes;
                }
                EXPECT_TRUE(std::equal(aOut.begin(), aOut.begin() + std::ptrdiff_t(nOut), aIn.begin()))
                    << nBytes << " " << nOutBytes;
            }
        }
    }
    // A match that reaches before the output is a fault even in the start of a stream.
    const TByteBuffer aBad = Bytes({0x10, 'a', 0x40, 0x00});
    TByteBuffer aOut(100, 0);
    std::size_t nOut = 0;
    std::string sError;
    EXPECT_FALSE(DecodeLZ4StreamStart(aBad, TLz4Flavour::Standard, aOut, nOut, sError));
    EXPECT_EQ(sError, "match reaches before the start of the output");
}

// Repeats far apart: the standard flavour never reaches beyond 65,535, the extended one only
// with long matches, and then always with bit 7 of the length byte.
TEST(Lz4Container, FarMatchesOnlyInTheExtendedFlavour) {
    TByteBuffer aIn = MixedInput(100000, 5);
    std::mt19937 rng(11);
    for (auto& b : aIn) b = std::uint8_t(rng());  // incompressible...
    TByteBuffer aCopy(aIn.begin(), aIn.begin() + 40);
    aIn.insert(aIn.end(), aCopy.begin(), aCopy.end());  // ...except this repeat 100,000 back
    TByteBuffer aStd, aExt, aOut;
    ASSERT_TRUE(PackLZ4(aIn, aStd));
    ASSERT_TRUE(PackLZ4e(aIn, aExt));
    EXPECT_LT(aExt.size(), aStd.size());
    ASSERT_TRUE(UnpackLZ4Container(aExt, aOut));
    EXPECT_EQ(aOut, aIn);
    ASSERT_TRUE(UnpackLZ4Container(aStd, aOut));
    EXPECT_EQ(aOut, aIn);
}

TEST(Lz4Container, ChunkedContainerIsRead) {
    const TByteBuffer aA = MixedInput(1000, 1), aB = MixedInput(50, 2);
    TByteBuffer aChunkA, aChunkB;
    ASSERT_TRUE(PackLZ4(aA, aChunkA));
    ASSERT_TRUE(PackLZ4e(aB, aChunkB));
    TByteBuffer a{'l', 'z', '4', ' '};
    AppendLE<std::uint32_t>(a, 1050);
    AppendLE<std::uint32_t>(a, std::uint32_t(aChunkA.size() + aChunkB.size()));
    AppendLE<std::uint32_t>(a, 2);
    a.resize(32, 0);
    a.insert(a.end(), aChunkA.begin(), aChunkA.end());
    a.insert(a.end(), aChunkB.begin(), aChunkB.end());
    TByteBuffer aOut, aExpected = aA;
    aExpected.insert(aExpected.end(), aB.begin(), aB.end());
    ASSERT_TRUE(UnpackLZ4Container(a, aOut));
    EXPECT_EQ(aOut, aExpected);
    std::memcpy(a.data(), "lz4e", 4);
    ASSERT_TRUE(UnpackLZ4Container(a, aOut));
    EXPECT_EQ(aOut, aExpected);
}

// Each damaged container is refused with an empty output, never read or written out of bounds.
TEST(Lz4Container, DamagedContainersAreRefused) {
    TByteBuffer aGood;
    ASSERT_TRUE(PackLZ4(TByteBuffer(100, 0x41), aGood));
    auto fnWithStream = [&](TByteBuffer aStream, const char* pTag = "LZ4 ", std::uint32_t nUnpacked = 100) {
        TByteBuffer a(pTag, pTag + 4);
        AppendLE<std::uint32_t>(a, nUnpacked);
        AppendLE<std::uint32_t>(a, std::uint32_t(16 + aStream.size()));
        AppendLE<std::uint32_t>(a, 0);
        a.insert(a.end(), aStream.begin(), aStream.end());
        return a;
    };
    struct TCase {
        const char* pName;
        TByteBuffer aContainer;
    };
    TByteBuffer aTruncated = aGood;
    aTruncated.resize(aGood.size() - 3);
    TByteBuffer aLongerField = aGood;
    StoreLE<std::uint32_t>(aLongerField.data() + 8, std::uint32_t(aGood.size() + 1));
    TByteBuffer aBigger = aGood;
    StoreLE<std::uint32_t>(aBigger.data() + 4, 101);
    TByteBuffer aSmaller = aGood;
    StoreLE<std::uint32_t>(aSmaller.data() + 4, 99);
    TByteBuffer aNoChunks{'l', 'z', '4', ' '};
    AppendLE<std::uint32_t>(aNoChunks, 10);
    aNoChunks.resize(32, 0);
    TByteBuffer aHugeClaim = fnWithStream(Bytes({0x00}), "LZ4 ", 0xFFFFFFF0u);
    const TCase aCases[] = {
        {"unknown tag", fnWithStream(Bytes({0x00}), "XZ4 ", 0)},
        {"shorter than a header", TByteBuffer(aGood.begin(), aGood.begin() + 10)},
        {"truncated stream", aTruncated},
        {"size field longer than the container", aLongerField},
        {"offset before the output", fnWithStream(Bytes({0x10, 0x41, 0x08, 0x00, 0x00}), "LZ4 ", 5)},
        {"offset zero", fnWithStream(Bytes({0x40, 1, 2, 3, 4, 0x00, 0x00, 0x00}), "LZ4 ", 8)},
        {"match longer than a short offset", fnWithStream(Bytes({0x41, 1, 2, 3, 4, 0x04, 0x00, 0x00}), "LZ4 ", 9)},
        {"output beyond the unpacked size", aSmaller},
        {"output short of the unpacked size", aBigger},
        {"unpacked size impossible for the length", aHugeClaim},
        {"literal length bytes run out", fnWithStream(Bytes({0xF0, 255, 255}), "LZ4 ", 600)},
        {"extended offset bytes run out", fnWithStream(Bytes({0x4F, 1, 2, 3, 4, 0x80, 0x10}), "LZ4e", 30)},
        {"multi-chunk without chunks", aNoChunks},
    };
    for (const TCase& c : aCases) {
        TByteBuffer aOut{1};
        std::string sError;
        EXPECT_FALSE(UnpackLZ4Container(c.aContainer, aOut, &sError)) << c.pName;
        EXPECT_TRUE(aOut.empty()) << c.pName;
        EXPECT_FALSE(sError.empty()) << c.pName;
        // The comparing reader refuses the same containers, whatever it is told to expect.
        std::string sCompare;
        EXPECT_FALSE(CompareLZ4Container(c.aContainer, TByteBuffer(100, 0x41), sCompare)) << c.pName;
        EXPECT_FALSE(sCompare.empty()) << c.pName;
    }
}

// Comparing a container with the bytes expected, without unpacking it: equal bytes pass in
// every container form; one byte changed in a literal or in a match's span, one byte more or
// less, fail.
TEST(Lz4Container, ComparedWithoutUnpacking) {
    TByteBuffer aRaw;
    for (std::uint32_t i = 0; i < 3000000; ++i) aRaw.push_back(std::uint8_t(i % 251 < 200 ? (i / 1000) % 7 : i * 31));
    TByteBuffer aStandard, aExtended, aChunked;
    ASSERT_TRUE(PackLZ4(aRaw, aStandard));
    ASSERT_TRUE(PackLZ4e(aRaw, aExtended));
    ASSERT_TRUE(PackLZ4Chunked(aRaw, aChunked, 3));
    for (const TByteBuffer* pContainer : {&aStandard, &aExtended, &aChunked}) {
        std::string sError;
        EXPECT_TRUE(CompareLZ4Container(*pContainer, aRaw, sError)) << sError;
        for (const std::size_t nAt : {std::size_t(0), std::size_t(1000), aRaw.size() / 2, aRaw.size() - 1}) {
            TByteBuffer aOther = aRaw;
            aOther[nAt] ^= 0x01;
            EXPECT_FALSE(CompareLZ4Container(*pContainer, aOther, sError)) << nAt;
            EXPECT_FALSE(sError.empty());
        }
        TByteBuffer aLonger = aRaw;
        aLonger.push_back(0);
        EXPECT_FALSE(CompareLZ4Container(*pContainer, aLonger, sError));
        EXPECT_FALSE(CompareLZ4Container(*pContainer, std::span(aRaw).first(aRaw.size() - 1), sError));
    }
}

}  // namespace
}  // namespace tarnwick::tables
