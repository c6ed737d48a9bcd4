// The LZW block codec: the documented code streams, dictionary growth up to its limits, and
// the decoder's refusal of damaged blocks.
#include "tables/lzw_codec.h"

#include <gtest/gtest.h>

#include <random>

namespace tarnwick::tables {
namespace {

template <class T, std::uint32_t B>
struct TCodec {
    TLzwDictionary<T, B> initial, work;
    explicit TCodec(bool bPlain) {
        if (bPlain)
            initial.InitPlainDictionary();
        else
            initial.InitSeededDictionary();
    }
    std::vector<std::uint8_t> Encode(const std::vector<T>& a, std::size_t nRoom = 4 * B * sizeof(T)) {
        std::vector<std::uint8_t> aOut(nRoom, 0);
        const std::size_t n = EncodeBlock<T, B>(work, initial, aOut, a);
        aOut.resize(n);
        return aOut;
    }
    std::vector<T> Decode(const std::vector<std::uint8_t>& aPacked, std::size_t nValues, std::size_t nWanted) {
        std::vector<T> aOut(nValues);
        aOut.resize(DecodeBlock<T, B>(work, initial, aPacked, aOut, nWanted));
        return aOut;
    }
};

TEST(LzwCodec, InitialDictionariesHaveTheDocumentedSizes) {
    struct TRow {
        std::uint32_t nCount, nPool, nWidth;
    };
    auto fnRow = [](const auto& d) { return TRow{d.Count(), d.PoolUnits(), d.Width()}; };
    TLzwDictionary<std::uint8_t, 8192> a1, s1;
    TLzwDictionary<std::uint16_t, 16384> a2, s2;
    a1.InitPlainDictionary();
    s1.InitSeededDictionary();
    a2.InitPlainDictionary();
    s2.InitSeededDictionary();
    for (auto [row, expected] : {std::pair{fnRow(a1), TRow{256, 1024, 9}}, std::pair{fnRow(s1), TRow{403, 9760, 9}},
                                 std::pair{fnRow(a2), TRow{1024, 3072, 11}},
                                 std::pair{fnRow(s2), TRow{1172, 11664, 11}}}) {
        EXPECT_EQ(row.nCount, expected.nCount);
        EXPECT_EQ(row.nPool, expected.nPool);
        EXPECT_EQ(row.nWidth, expected.nWidth);
    }
    // Codes are positions in string order: spot checks of the seeded numbering.
    auto fnCodeOf = [](const auto& d, std::vector<std::uint16_t> s) -> std::int64_t {
        for (std::uint32_t c = 0; c < d.Count(); ++c)
            if (d.EntryLength(c) == s.size() && std::equal(s.begin(), s.end(), d.EntryValues(c))) return c;
        return -1;
    };
    EXPECT_EQ(fnCodeOf(s1, {5}), 9);
    EXPECT_EQ(fnCodeOf(s1, {5, 255}), 10);
    EXPECT_EQ(fnCodeOf(s1, {21}), 41);
    EXPECT_EQ(fnCodeOf(s1, std::vector<std::uint16_t>(128, 255)), 402);
    EXPECT_EQ(fnCodeOf(s2, {0xFFFF}), 0);
    EXPECT_EQ(fnCodeOf(s2, {0}), 128);
    EXPECT_EQ(fnCodeOf(s2, {3, 0xFFFF}), 134);
    EXPECT_EQ(fnCodeOf(s2, {1023}), 1171);
}

TEST(LzwCodec, AbcPacksIntoFourBytes) {
    TCodec<std::uint8_t, 8192> c(true);
    const auto aPacked = c.Encode({0x61, 0x62, 0x63});
    EXPECT_EQ(aPacked, (std::vector<std::uint8_t>{0x61, 0xC4, 0x8C, 0x01}));
    EXPECT_EQ(c.Decode(aPacked, 3, 3), (std::vector<std::uint8_t>{0x61, 0x62, 0x63}));
}

TEST(LzwCodec, DocumentedBlockSizes) {
    {
        TCodec<std::uint8_t, 8192> c(true);
        const std::vector<std::uint8_t> aZeros(8192, 0);
        const auto aPacked = c.Encode(aZeros);
        EXPECT_EQ(aPacked.size(), 144u);  // 128 codes of 9 bits
        EXPECT_EQ(c.Decode(aPacked, 8192, 8192), aZeros);
    }
    {
        TCodec<std::uint8_t, 8192> c(false);
        const std::vector<std::uint8_t> aUnknown(8192, 255);
        const auto aPacked = c.Encode(aUnknown);
        EXPECT_EQ(aPacked.size(), 61u);  // 54 codes, the first the run of 128 (code 402)
        EXPECT_EQ(aPacked[0] | ((aPacked[1] & 1) << 8), 402);
        EXPECT_EQ(c.Decode(aPacked, 8192, 8192), aUnknown);
    }
}

// Random blocks fill the dictionary (entries or pool) and widen the codes; every prefix
// decodes, for each of the four value/block shapes and both initial dictionaries.
template <class T, std::uint32_t B>
void RoundTrips(bool bPlain, std::uint32_t nSeed) {
    TCodec<T, B> c(bPlain);
    std::mt19937 rng(nSeed);
    const std::uint32_t nValues = sizeof(T) == 1 ? 256 : 1024;
    for (int nShape = 0; nShape < 4; ++nShape) {
        std::vector<T> a(B - (nShape == 3 ? 77 : 0));
        for (auto& v : a) {
            switch (nShape) {
                case 0: v = T(rng() % nValues); break;          // noise: the entries run out
                case 1: v = T(rng() % 3); break;                // long strings: the pool runs out first
                case 2: v = T((rng() % 8 == 0) ? (bPlain ? rng() % nValues : T(~T(0))) : 1); break;
                default: v = T(rng() % 40); break;
            }
        }
        const auto aPacked = c.Encode(a);
        ASSERT_FALSE(aPacked.empty());
        EXPECT_EQ(c.Decode(aPacked, a.size(), a.size()), a) << nShape;
        for (std::size_t nWanted : {std::size_t(1), std::size_t(2), a.size() / 2, a.size() - 1}) {
            const auto aPart = c.Decode(aPacked, a.size(), nWanted);
            ASSERT_GE(aPart.size(), nWanted);
            EXPECT_TRUE(std::equal(aPart.begin(), aPart.end(), a.begin())) << nShape << " " << nWanted;
        }
    }
}

TEST(LzwCodec, RoundTripsEveryShape) {
    RoundTrips<std::uint8_t, 8192>(true, 1);
    RoundTrips<std::uint8_t, 16384>(true, 2);
    RoundTrips<std::uint16_t, 8192>(true, 3);
    RoundTrips<std::uint16_t, 16384>(true, 4);
    RoundTrips<std::uint8_t, 8192>(false, 5);
    RoundTrips<std::uint16_t, 16384>(false, 6);
}

TEST(LzwCodec, FullDictionaryWidensToTheWidestCode) {
    // Noise of 8192 bytes adds far more than 2048 - 256 entries: the dictionary fills and
    // the last codes are 12 bits wide.
    TCodec<std::uint8_t, 8192> c(true);
    std::mt19937 rng(9);
    std::vector<std::uint8_t> a(8192);
    for (auto& v : a) v = std::uint8_t(rng());
    const auto aPacked = c.Encode(a);
    EXPECT_EQ(c.work.Count(), 2048u);
    EXPECT_EQ(c.work.Width(), 12u);
    EXPECT_EQ(c.Decode(aPacked, a.size(), a.size()), a);
}

TEST(LzwCodec, TooLittleRoomAndForeignValuesFail) {
    TCodec<std::uint8_t, 8192> c8(true);
    EXPECT_TRUE(c8.Encode({0x61, 0x62, 0x63}, 3).empty());  // needs 4 bytes
    TCodec<std::uint16_t, 8192> c16(true);
    EXPECT_TRUE(c16.Encode({1, 2, 1024}).empty());          // no single entry for 1024
    EXPECT_TRUE(c16.Encode({0xFFFF}).empty());
    TCodec<std::uint16_t, 8192> s16(false);
    EXPECT_FALSE(s16.Encode({0xFFFF, 0xFFFF, 7}).empty());  // the seeded one holds it
}

TEST(LzwCodec, DamagedBlocksAreRefused) {
    TCodec<std::uint8_t, 8192> c(true);
    // First code 300 is above the entry count (256).
    EXPECT_TRUE(c.Decode({0x2C, 0x01}, 10, 1).empty());
    // First code equal to the count refers to an entry not yet made.
    EXPECT_TRUE(c.Decode({0x00, 0x01}, 10, 1).empty());
    // The stream ends in the middle of the second code.
    EXPECT_TRUE(c.Decode({0x61, 0x00}, 10, 2).empty());
    // A code equal to the count decodes to the previous string plus its own first value.
    TCodec<std::uint8_t, 8192> d(true);
    std::vector<std::uint8_t> aRun{7, 7, 7};  // codes 7, 256 ("7 7")
    const auto aPacked = d.Encode(aRun);
    EXPECT_EQ(d.Decode(aPacked, 3, 3), aRun);
    // The same block read as a block of two values: its second string runs past the end.
    EXPECT_TRUE(d.Decode(aPacked, 2, 2).empty());
}

}  // namespace
}  // namespace tarnwick::tables
