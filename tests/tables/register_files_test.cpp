// A register finds its values in any of its packed copies (each with its own manifest), refuses
// copies whose count or flag byte disagree, and stays usable by its holders after the map has
// dropped it.
#include "tables/global_register.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tables/lz4_files.h"
#include "tables/random_access_buffer.h"
#include "tests/platform/temp_dir.h"
#include "tests/tables/generator_support.h"

namespace tarnwick::tables {
namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool WriteVerifiedManifest(const std::filesystem::path& path, std::uint64_t nCount) {
    std::string sError;
    const auto o = ManifestOfFile(path, "R", nCount, 1, kFlagPawn48);
    return o && WriteManifest(path, *o, sError);
}

TEST(RegisterFiles, PackedCopiesReadLikeThePlainFile) {
    platform::test::TTempDir dir;
    std::vector<std::uint8_t> aPlain;
    {
        TGlobalRegisterMap map({dir.Path(), {}});
        ASSERT_TRUE(test::Generate(map, "R").m_bOk);
        aPlain = ReadAll(dir / "Precalc" / "R.precalc");
    }
    const std::uint64_t nKey = *KeyFromPosType("R");
    const auto plain = dir / "Precalc" / "R.precalc";
    const auto lz4 = dir / "Precalc" / "R.precalc.lz4";
    const auto lzw = dir / "Precalc" / "R.precalc.packed.lzw";
    ASSERT_TRUE(PackToLZ4eFile(aPlain, lz4));
    TPackedWriter1 writer;
    ASSERT_TRUE(writer.CompressFromArray(aPlain, false, 0, 0, 1));
    ASSERT_TRUE(writer.SaveToFile(lzw, false, 0));
    std::filesystem::remove(plain);
    std::filesystem::remove(dir / "Precalc" / "R.precalc.manifest");

    // Without manifests the copies are not used; with them each one serves every value.
    EXPECT_EQ(TGlobalRegisterMap({dir.Path(), {}}).GetOrLoad(nKey), nullptr);
    for (const auto& [copy, other] : {std::pair{lz4, lzw}, std::pair{lzw, lz4}}) {
        ASSERT_TRUE(WriteVerifiedManifest(copy, aPlain.size()));
        std::filesystem::remove(ManifestPathOf(other));
        TGlobalRegisterMap map({dir.Path(), {}});
        const auto p = map.GetOrLoad(nKey);
        ASSERT_TRUE(p) << copy;
        EXPECT_EQ(p->DataFile(), copy);
        EXPECT_EQ(p->LongestMate(), 16);
        for (std::uint64_t i = 1; i < aPlain.size(); i += 13) ASSERT_EQ(p->StoredValue(i), aPlain[i]) << copy << " " << i;
    }

    // A packed copy of another length is refused even with a manifest of its own.
    std::filesystem::remove(lzw);
    std::filesystem::remove(ManifestPathOf(lzw));
    std::vector<std::uint8_t> aShort(aPlain.begin(), aPlain.end() - 10);
    ASSERT_TRUE(PackToLZ4eFile(aShort, lz4));
    ASSERT_TRUE(WriteVerifiedManifest(lz4, aPlain.size()));
    std::string sError;
    EXPECT_EQ(TGlobalRegisterMap({dir.Path(), {}}).GetOrLoad(nKey, &sError), nullptr);
    EXPECT_NE(sError.find("R.precalc.lz4"), std::string::npos) << sError;
}

TEST(RegisterFiles, HoldersKeepARegisterTheMapDropped) {
    platform::test::TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    ASSERT_TRUE(test::Generate(map, "Q").m_bOk);
    const std::uint64_t nKey = *KeyFromPosType("Q");
    const auto pHeld = map.GetOrLoad(nKey);
    ASSERT_TRUE(pHeld);
    map.RemoveRegister(nKey);
    EXPECT_EQ(pHeld->LongestMate(), 10);  // still readable
    const auto pAgain = map.GetOrLoad(nKey);
    ASSERT_TRUE(pAgain);
    EXPECT_NE(pAgain.get(), pHeld.get());
}

// An unknown value (255) in a table is never confirmed by verification.
TEST(RegisterFiles, VerificationRefusesUnknownValues) {
    platform::test::TTempDir dir;
    {
        TGlobalRegisterMap map({dir.Path(), {}});
        ASSERT_TRUE(test::Generate(map, "Q").m_bOk);
    }
    const auto plain = dir / "Precalc" / "Q.precalc";
    auto a = ReadAll(plain);
    std::size_t nAt = 0;
    for (std::size_t i = 1; i < a.size() && !nAt; ++i)
        if (a[i] == 3) nAt = i;
    ASSERT_NE(nAt, 0u);
    a[nAt] = kUnknownValue;
    std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
    TGlobalRegisterMap map({dir.Path(), {}});
    const auto result = VerifyPrecalculatedData(map, "Q", {});
    EXPECT_FALSE(result.m_bOk);
    EXPECT_GE(result.m_nMismatches, 1u);
    EXPECT_LE(result.m_nFirstMismatch, nAt);
    EXPECT_EQ(map.GetOrLoad(*KeyFromPosType("Q")), nullptr);
}

}  // namespace
}  // namespace tarnwick::tables
