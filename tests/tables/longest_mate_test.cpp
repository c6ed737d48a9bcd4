// The longest mate of a table and its positions: the cache file round trip, the refusal of a
// cache that is damaged or stale (the table was made anew), and one index per board for
// equal men.
#include "tables/longest_mate.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tables/byte_order.h"
#include "tests/platform/temp_dir.h"
#include "tests/tables/generator_support.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& a) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
}

TEST(LongestMate, CacheRoundTripAndLimits) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    ASSERT_TRUE(test::Generate(map, "R").m_bOk);
    const auto p = map.GetOrLoad(*KeyFromPosType("R"));
    const auto cache = GetMaxMateIndexesPath(map.Folders(), "R");

    // The value alone, then a few positions; every one a mate in 16 that decodes.
    EXPECT_EQ(FindLongestMate(*p, 0).m_nMoves, 16);
    EXPECT_TRUE(FindLongestMate(*p, 0).m_setIndexes.empty());
    const auto few = FindLongestMate(*p, 3);
    ASSERT_EQ(few.m_setIndexes.size(), 3u);
    for (std::uint64_t i : few.m_setIndexes) EXPECT_EQ(p->ValueAtIndex(i), TTableValue::MateInMoves(16));

    // Without the cache folder nothing is written; with it, the first search writes every
    // position and the next one reads them back whatever limit it asks for.
    const auto all = FindLongestMate(*p, 3, cache);
    EXPECT_FALSE(all.m_bFromCache);
    EXPECT_GT(all.m_setIndexes.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(cache));
    std::filesystem::create_directories(cache.parent_path());
    ASSERT_FALSE(FindLongestMate(*p, 1, cache).m_bFromCache);
    ASSERT_TRUE(std::filesystem::exists(cache));
    EXPECT_EQ(ReadAll(cache).size(), 8 * (1 + all.m_setIndexes.size()));
    const auto cached = FindLongestMate(*p, 1, cache);
    EXPECT_TRUE(cached.m_bFromCache);
    EXPECT_EQ(cached.m_nMoves, 16);
    EXPECT_EQ(cached.m_setIndexes, all.m_setIndexes);
}

// Every damaged or stale cache is refused with the file named; the search then runs again and
// writes a good cache over it.
TEST(LongestMate, BadCachesAreRefusedAndRewritten) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    ASSERT_TRUE(test::Generate(map, "R").m_bOk);
    const auto p = map.GetOrLoad(*KeyFromPosType("R"));
    const auto cache = GetMaxMateIndexesPath(map.Folders(), "R");
    std::filesystem::create_directories(cache.parent_path());
    const auto good = FindLongestMate(*p, 0, cache);
    const auto aGood = ReadAll(cache);
    ASSERT_GE(aGood.size(), 24u);
    // An index of the table that holds a shorter mate.
    std::uint64_t nShorter = 1;
    while (p->StoredValue(nShorter) != 15) ++nShorter;

    using TPatch = std::function<void(std::vector<std::uint8_t>&)>;
    const std::vector<std::pair<const char*, TPatch>> aCases = {
        {"cut inside an index", [](auto& a) { a.resize(a.size() - 3); }},
        {"value only", [](auto& a) { a.resize(8); }},
        {"shorter than the value", [](auto& a) { a.resize(5); }},
        {"another longest mate", [](auto& a) { StoreLE<std::uint64_t>(a.data(), 17); }},
        {"a negative value", [](auto& a) { StoreLE<std::uint64_t>(a.data(), ~0ull); }},
        {"an index beyond the table",
         [&](auto& a) { StoreLE<std::uint64_t>(a.data() + a.size() - 8, p->GetIndexCount()); }},
        {"indexes out of order", [](auto& a) { std::swap_ranges(a.begin() + 8, a.begin() + 16, a.begin() + 16); }},
        {"an index of a shorter mate", [&](auto& a) { StoreLE<std::uint64_t>(a.data() + 8, nShorter); }},
    };
    for (const auto& [pWhat, fnPatch] : aCases) {
        SCOPED_TRACE(pWhat);
        auto a = aGood;
        fnPatch(a);
        WriteAll(cache, a);
        std::string sError;
        EXPECT_FALSE(ReadMaxMateIndexes(*p, cache, sError));
        EXPECT_NE(sError.find("R.idx"), std::string::npos) << sError;
        const auto found = FindLongestMate(*p, 0, cache);
        EXPECT_FALSE(found.m_bFromCache);
        EXPECT_EQ(found.m_nMoves, 16);
        EXPECT_EQ(found.m_setIndexes, good.m_setIndexes);
        EXPECT_EQ(ReadAll(cache), aGood);
    }
}

// Two rooks: the indexes of a board with the rooks swapped count once.
TEST(LongestMate, EqualMenCountEachBoardOnce) {
    TGlobalRegister reg(*KeyFromPosType("RR"));
    // Two indexes holding the same board (the rooks' digits, above the kings' 10 x 64,
    // swapped) and one other board.
    TPlacement first, second, other;
    std::uint64_t nFirst = 1;
    while (!reg.Layout().Decode(nFirst, first)) ++nFirst;
    const std::uint64_t nKings = nFirst % 640, nLow = nFirst / 640 % 64, nHigh = nFirst / 640 / 64;
    const std::uint64_t nSecond = nKings + 640 * (nHigh + 64 * nLow);
    ASSERT_NE(nSecond, nFirst);
    ASSERT_TRUE(reg.Layout().Decode(nSecond, second));
    ASSERT_EQ(first.m_aBoard, second.m_aBoard);
    std::uint64_t nThird = std::max(nFirst, nSecond) + 1;
    while (!reg.Layout().Decode(nThird, other)) ++nThird;
    std::vector<std::uint8_t> aValues(std::size_t(reg.GetIndexCount()), 0);
    aValues[0] = kFlagPawn48;
    for (std::uint64_t i : {nFirst, nSecond, nThird}) aValues[std::size_t(i)] = 9;
    reg.AttachValues(std::move(aValues));
    const auto found = FindLongestMate(reg, 10);
    EXPECT_EQ(found.m_nMoves, 9);
    EXPECT_EQ(found.m_setIndexes, (std::set<std::uint64_t>{std::min(nFirst, nSecond), nThird}));
}

}  // namespace
}  // namespace tarnwick::tables
