// The generator against the brute-force retrograde solver and the reference mate solver, the
// manifest that gates a table's use, and the verification that writes one.
#include "tables/generator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "core/perft.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reference_solver.h"
#include "tests/tables/generator_support.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;
using test::ExpectTableMatchesReference;
using test::Generate;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Generator, ThreeMenTablesMatchTheRetrogradeSolver) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    for (const char* pType : {"Q", "R", "B", "N"}) {
        const auto result = Generate(map, pType);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
        ExpectTableMatchesReference(map, pType);
    }
    // The longest mates of the two mating materials.
    EXPECT_EQ(map.GetOrLoad(*KeyFromPosType("Q"))->LongestMate(), 10);
    EXPECT_EQ(map.GetOrLoad(*KeyFromPosType("R"))->LongestMate(), 16);
    EXPECT_EQ(map.GetOrLoad(*KeyFromPosType("N"))->LongestMate(), 0);
}

// Positions drawn from the table are checked by the exhaustive reference solver: a value n
// is a mate in n and none in n - 1; a 0 (rare with a rook: Black must win it at once) is no
// mate within three moves.
TEST(Generator, ValuesAgreeWithTheReferenceSolver) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    ASSERT_TRUE(Generate(map, "R").m_bOk);
    const auto pRegister = map.GetOrLoad(*KeyFromPosType("R"));
    std::mt19937 rng(5);
    int nChecked[4] = {};
    for (int nTries = 0; nTries < 100000 && (nChecked[1] < 10 || nChecked[2] < 10 || nChecked[3] < 10); ++nTries) {
        const std::uint64_t i = rng() % pRegister->GetIndexCount();
        const std::uint8_t v = pRegister->StoredValue(i);
        if (v > 3 || i == 0) continue;
        TPlacement placement;
        if (!pRegister->Layout().Decode(i, placement)) continue;
        try {
            TFenPosition position(tarnwick::test::FenOfBoard(placement.m_aBoard, true), 4);
            TChessboard& node = position.Node();
            if (node.IsBlackInCheck()) continue;
            if (nChecked[v] >= (v == 0 ? 20 : 10)) continue;
            ++nChecked[v];
            if (v == 0) {
                EXPECT_FALSE(tarnwick::test::ReferenceWhiteMates(node, 3)) << i;
            } else {
                EXPECT_TRUE(tarnwick::test::ReferenceWhiteMates(node, v)) << i;
                EXPECT_FALSE(tarnwick::test::ReferenceWhiteMates(node, v - 1)) << i;
            }
        } catch (...) {
        }
    }
    for (int v = 1; v <= 3; ++v) EXPECT_GE(nChecked[v], 10) << v;
}

TEST(Generator, OneAndManyWorkersWriteEqualFiles) {
    TTempDir one, many;
    TGlobalRegisterMap mapOne({one.Path(), {}}), mapMany({many.Path(), {}});
    const auto r1 = Generate(mapOne, "Q", 1);
    const auto r8 = Generate(mapMany, "Q", 8);
    ASSERT_TRUE(r1.m_bOk && r8.m_bOk);
    EXPECT_EQ(ReadAll(r1.m_dataFile), ReadAll(r8.m_dataFile));
    EXPECT_EQ(ReadAll(r1.m_dataFile).size(), 40960u);
    TTempDir wide;
    TGlobalRegisterMap mapWide({wide.Path(), {}});
    const auto r32 = Generate(mapWide, "Q", 32);
    ASSERT_TRUE(r32.m_bOk);
    EXPECT_EQ(ReadAll(r1.m_dataFile), ReadAll(r32.m_dataFile));
    EXPECT_EQ(r1.m_dataFile, one / "Precalc" / "Q.precalc");
    EXPECT_TRUE(std::filesystem::exists(one / "Precalc" / "Q.precalc.manifest"));
}

TEST(Generator, RefusesWhatItCannotMake) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    for (const char* p : {"QQQQQQ", "Qx", "K", ""}) {
        const auto result = Generate(map, p);
        EXPECT_FALSE(result.m_bOk) << p;
        EXPECT_FALSE(result.m_sError.empty()) << p;
    }
    const std::atomic<bool> bStop{true};
    TGeneratorOptions options;
    options.m_pbStop = &bStop;
    const auto result = GeneratePrecalculatedData(map, "Q", options);
    EXPECT_FALSE(result.m_bOk);
    EXPECT_TRUE(result.m_bStopped);
    EXPECT_FALSE(std::filesystem::exists(dir / "Precalc" / "Q.precalc"));
}

// A table is used only while its manifest holds; verification recomputes every value and
// writes the manifest again, or refuses a table with a wrong value.
TEST(Generator, ManifestGatesUseAndVerificationRestoresIt) {
    TTempDir dir;
    {
        TGlobalRegisterMap map({dir.Path(), {}});
        ASSERT_TRUE(Generate(map, "R").m_bOk);
    }
    const auto data = dir / "Precalc" / "R.precalc";
    const auto manifest = dir / "Precalc" / "R.precalc.manifest";
    const std::uint64_t nKey = *KeyFromPosType("R");
    auto fnLoads = [&] {
        TGlobalRegisterMap map({dir.Path(), {}});
        return map.GetOrLoad(nKey) != nullptr;
    };
    ASSERT_TRUE(fnLoads());

    std::filesystem::remove(manifest);
    EXPECT_FALSE(fnLoads());
    {
        TGlobalRegisterMap map({dir.Path(), {}});
        const auto result = VerifyPrecalculatedData(map, "R", {});
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
        EXPECT_EQ(result.m_nMismatches, 0u);
    }
    EXPECT_TRUE(fnLoads());

    // One value changed: the manifest no longer matches, and verification finds the value.
    auto aBytes = ReadAll(data);
    std::uint64_t nChanged = 0;
    for (std::uint64_t i = 1; i < aBytes.size(); ++i)
        if (aBytes[i] == 5) {
            aBytes[i] = 4;
            nChanged = i;
            break;
        }
    ASSERT_NE(nChanged, 0u);
    std::ofstream(data, std::ios::binary).write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
    EXPECT_FALSE(fnLoads());
    {
        TGlobalRegisterMap map({dir.Path(), {}});
        const auto result = VerifyPrecalculatedData(map, "R", {});
        EXPECT_FALSE(result.m_bOk);
        EXPECT_GE(result.m_nMismatches, 1u);
    }
    EXPECT_FALSE(fnLoads());

    // A file of the wrong size is refused even with a manifest that matches it.
    std::ofstream(data, std::ios::binary) << "short";
    std::string sError;
    const auto oManifest = ManifestOfFile(data, "R", 40960, 1, 1);
    ASSERT_TRUE(oManifest && WriteManifest(data, *oManifest, sError));
    TGlobalRegisterMap map({dir.Path(), {}});
    EXPECT_EQ(map.GetOrLoad(nKey, &sError), nullptr);
    EXPECT_NE(sError.find("R.precalc"), std::string::npos) << sError;
}

TEST(Generator, ListShowsVerifiedAndUnverifiedTables) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    ASSERT_TRUE(Generate(map, "Q").m_bOk);
    std::filesystem::remove(dir / "Precalc" / "Q.precalc.manifest");
    const auto a = ListPrecalculatedData(map.Folders());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].m_sPosType, "Q");
    EXPECT_FALSE(a[0].m_bVerified);
}

}  // namespace
}  // namespace tarnwick::tables
